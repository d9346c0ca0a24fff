#include "app/session.h"

#include <iostream>
#include <memory>

#include "app/exit_status.h"
#include "app/prefixed_input.h"
#include "dialogue/main_loop.h"
#include "svg/render.h"

namespace app {
namespace {

// Writes the SVG page of each plot file as it is closed; a page that cannot be
// written is reported and remembered, and the session goes on.
class SvgPages {
 public:
  explicit SvgPages(std::ostream& errors) : errors_(errors) {}

  void plotFileClosed(const std::string& plotFile) {
    try {
      for (const std::string& warning : svg::renderPlotFile(plotFile, svg::svgNameFor(plotFile))) {
        errors_ << "lensdesign: " << plotFile << ": " << warning << '\n';
      }
    } catch (const std::exception& error) {
      errors_ << "lensdesign: " << error.what() << '\n';
      failed_ = true;
    }
  }
  bool failed() const { return failed_; }

 private:
  std::ostream& errors_;
  bool failed_ = false;
};

}  // namespace

int runSession(const SessionOptions& options, std::istream& console, std::ostream& out,
               std::ostream& errors) {
  PrefixedInput input(options.replyFile ? "1\n" + *options.replyFile + "\n" : "", console);
  records::Channels channels(input, out);
  records::ReplyReader replies(channels);
  plot::PlotDevice plot(channels);
  graph::PlotDialogue plots(channels, replies, plot);
  auto state = std::make_unique<dialogue::DesignState>();
  SvgPages pages(errors);
  if (options.svgPages) {
    channels.onOutputClosed([&pages](int32_t channel, const std::string& name) {
      if (channel == records::PLOT_FILE) pages.plotFileClosed(name);
    });
  }
  // A run that stops early still gets the page of its open plot file.
  const auto closePlotFile = [&channels] {
    try {
      channels.close(records::PLOT_FILE);
    } catch (const records::IoError&) {
    }
  };
  try {
    dialogue::runLensDesign(channels, replies, plot, plots, *state);
    return pages.failed() ? EXIT_IO_ERROR : EXIT_DONE;
  } catch (const records::IoError& error) {
    out.flush();
    errors << "lensdesign: input/output error: " << error.what() << '\n';
    closePlotFile();
    return EXIT_IO_ERROR;
  } catch (const records::StopRun& stop) {
    out.flush();
    errors << "lensdesign: " << stop.what() << '\n';
    closePlotFile();
    return stop.status();
  }
}

}  // namespace app
