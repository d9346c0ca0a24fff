/*
 * Renders a plot file to SVG in two passes. PlotFile opens the file, refuses folders and oversized
 * regular files, and opens an unnamed temporary spool for anything else. plan reads the file
 * through a Source into a measuring SvgDocument, which counts rather than writes, and so finds the
 * box, a bound on the output size and the warnings. write rewinds the file or the spool, reads
 * again and draws onto the stream with that box. plan must come before write, since for a pipe
 * only plan fills the spool.
 */
#include "svg/render.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

#include "svg/hpgl.h"
#include "svg/svg_writer.h"

namespace svg {
namespace {

std::string reasonFor(const std::filesystem::path& path, int errorNumber) {
  return "cannot read plot file '" + path.string() + "': " + std::strerror(errorNumber);
}

std::string tooLarge(const std::filesystem::path& path) {
  // The limit shifted right by 20 gives the MiB count, 64.
  return "cannot read plot file '" + path.string() + "': larger than the " +
         std::to_string(MAX_PLOT_FILE_BYTES >> 20) + " MiB a plot file may take";
}

}  // namespace

// The plot file's bytes from its start; on the first pass of a file that
// cannot be read twice, copied to the spool as they go by.
class PlotFile::Source : public ByteSource {
 public:
  Source(const std::filesystem::path& path, int descriptor, int copyTo, const std::function<void()>& beforeEachRead)
      : path_(path), descriptor_(descriptor), copyTo_(copyTo), beforeEachRead_(beforeEachRead) {}
  // An EINTR retries the read and calls beforeEachRead again. The limit is counted per Source, so
  // per pass, and it stops a pipe or device that has no size.
  std::size_t read(char* to, std::size_t size) override {
    for (;;) {
      if (beforeEachRead_) beforeEachRead_();
      const ssize_t n = ::read(descriptor_, to, size);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw RenderError(reasonFor(path_, errno));
      bytesRead_ += static_cast<std::uint64_t>(n);
      if (bytesRead_ > MAX_PLOT_FILE_BYTES) throw RenderError(tooLarge(path_));
      // Only the bytes actually read are copied, so the spool holds exactly what the first pass
      // saw.
      if (copyTo_ >= 0 && n > 0) copy(to, static_cast<std::size_t>(n));
      return static_cast<std::size_t>(n);
    }
  }

 private:
  void copy(const char* bytes, std::size_t n) {
    while (n > 0) {
      const ssize_t done = ::write(copyTo_, bytes, n);
      if (done < 0 && errno == EINTR) continue;
      // write may write only part of the bytes, so the loop goes on; a write of zero is reported
      // as ENOSPC.
      if (done <= 0) throw RenderError(reasonFor(path_, done < 0 ? errno : ENOSPC));
      bytes += done;
      n -= static_cast<std::size_t>(done);
    }
  }
  // path_ and beforeEachRead_ are references into PlotFile, so a Source must not outlive the
  // PlotFile that made it.
  const std::filesystem::path& path_;
  int descriptor_;
  int copyTo_;
  const std::function<void()>& beforeEachRead_;
  std::uint64_t bytesRead_ = 0;
};

PlotFile::PlotFile(const std::filesystem::path& path, std::function<void()> beforeEachRead)
    : path_(path), beforeEachRead_(std::move(beforeEachRead)) {
  descriptor_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor_ < 0) throw RenderError(reasonFor(path, errno));
  struct stat status {};
  if (::fstat(descriptor_, &status) != 0) throw RenderError(reasonFor(path, errno));
  if (S_ISDIR(status.st_mode)) {
    ::close(descriptor_);
    descriptor_ = -1;
    throw RenderError(reasonFor(path, EISDIR));
  }
  // Only regular files have a size to check up front; others are stopped by Source while they are
  // read.
  if (S_ISREG(status.st_mode) && static_cast<std::uint64_t>(status.st_size) > MAX_PLOT_FILE_BYTES) {
    ::close(descriptor_);
    descriptor_ = -1;
    throw RenderError(tooLarge(path));
  }
  if (!S_ISREG(status.st_mode)) {
    const std::string folder = std::filesystem::temp_directory_path().string();
    // O_TMPFILE makes a file with no name in the temporary folder; it disappears when closed.
    spool_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (spool_ < 0) throw RenderError(reasonFor(path, errno));
  }
}

PlotFile::~PlotFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
  if (spool_ >= 0) ::close(spool_);
}

PagePlan PlotFile::plan() {
  Source source(path_, descriptor_, spool_, beforeEachRead_);
  HpglReader reader(source);
  SvgDocument measure;
  Drawing drawing = drawPage(reader, measure);
  // finish comes before bytesAtMost so that the closing tags are counted.
  measure.finish();
  const std::string title = path_.filename().string();
  return {drawing.box, measure.bytesAtMost(drawing.box, title), std::move(drawing.warnings)};
}

void PlotFile::write(const PagePlan& plan, std::ostream& out) {
  const int from = spool_ >= 0 ? spool_ : descriptor_;
  // A pipe cannot seek, which is why it was copied to the spool.
  if (::lseek(from, 0, SEEK_SET) != 0) throw RenderError(reasonFor(path_, errno));
  // A copy target of -1 keeps the second pass from copying again.
  Source source(path_, from, -1, beforeEachRead_);
  HpglReader reader(source);
  SvgDocument document(out, plan.box, path_.filename().string());
  drawPage(reader, document);
  document.finish();
}

std::string svgOfHpgl(std::string_view hpgl, std::string_view title,
                      std::vector<std::string>& warnings) {
  const Page page = drawPage(readHpgl(hpgl));
  warnings.insert(warnings.end(), page.warnings.begin(), page.warnings.end());
  return writeSvg(page, title);
}

std::filesystem::path svgNameFor(const std::filesystem::path& plotFile) {
  std::filesystem::path name = plotFile;
  // "a.svg" gives "a.svg.svg", and "plot" with no extension gives "plot.svg".
  if (name.extension() == ".svg") return name += ".svg";
  return name.replace_extension(".svg");
}

std::vector<std::string> renderPlotFile(const std::filesystem::path& plotFile, std::ostream& out) {
  PlotFile file(plotFile);
  PagePlan plan = file.plan();
  file.write(plan, out);
  // The warnings come from the first pass; write returns none.
  return std::move(plan.warnings);
}

}  // namespace svg
