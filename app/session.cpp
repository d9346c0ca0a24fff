#include "app/session.h"

#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/prefixed_input.h"
#include "app/svg_pages.h"
#include "dialogue/main_loop.h"
#include "files/exit_status.h"
#include "files/output_files.h"
#include "files/stop_signals.h"
#include "plot/plot_device.h"
#include "records/dialogue_io.h"
#include "records/session.h"
#include "svg/render.h"

namespace app {
namespace {

// Writes the SVG page of each plot file as it is closed, whole or not at
// all; a page that cannot be written is reported and remembered, and the
// session goes on. An interrupted session writes no more pages (its own
// line says why it stopped).
class SvgPages {
 public:
  SvgPages(std::ostream& errors, const records::Channels& channels, std::optional<std::string> replyFile)
      : errors_(errors), channels_(channels), replyFile_(std::move(replyFile)) {}

  void plotFileClosed(const std::string& plotFile) {
    if (files::pendingStopSignal() != 0) return;
    try {
      files::OutputFiles files(errors_, errors_);
      claimReplyFiles(files);
      files.claimInput(PLOT_FILE_ROLE, plotFile);
      files.claim(pageRole(plotFile), svg::svgNameFor(plotFile).string(), files::Content::Text);
      if (writePage(files, plotFile, errors_)) {
        files.commit();
      } else {
        failed_ = true;
      }
    } catch (const files::StopRun& stop) {
      if (stop.status() < 128) errors_ << "lensdesign: " << stop.what() << '\n';
      failed_ = true;
    }
  }
  bool failed() const { return failed_; }

 private:
  // The reply files read, named by --replies or at the console: no page may be one.
  void claimReplyFiles(files::OutputFiles& files) const {
    if (replyFile_) files.claimInput(REPLY_FILE_ROLE, *replyFile_);
    const std::string open = channels_.inputName(records::REPLY_FILE);
    if (!open.empty()) files.claimInput(REPLY_FILE_ROLE, open);
  }

  static constexpr const char* REPLY_FILE_ROLE = "the reply file";
  std::ostream& errors_;
  const records::Channels& channels_;
  std::optional<std::string> replyFile_;
  bool failed_ = false;
};

}  // namespace

int runSession(const SessionOptions& options, std::istream& console, std::ostream& out,
               std::ostream& errors) {
  files::installStopSignals();
  PrefixedInput input(options.replyFile ? "1\n" + *options.replyFile + "\n" : "", console);
  records::Channels channels(input, out);
  records::noteStandardConsole(channels);
  records::ReplyReader replies(channels);
  plot::PlotDevice plot(channels);
  records::DialogueIo io(channels, replies);
  graph::PlotDialogue plots(io, plot);
  auto state = std::make_unique<dialogue::DesignState>();
  SvgPages pages(errors, channels, options.replyFile);
  if (options.svgPages) {
    // Every plot file closed, also on the way out of a run that stops early.
    channels.onOutputClosed([&pages](int32_t channel, const std::string& name) {
      if (channel == records::PLOT_FILE) pages.plotFileClosed(name);
    });
  }
  const int status = records::runSession(
      channels, errors, [&] { dialogue::runLensDesign(io, plot, plots, *state); });
  return status == files::EXIT_DONE && pages.failed() ? files::EXIT_IO_ERROR : status;
}

}  // namespace app
