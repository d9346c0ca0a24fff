/*
 * Locates the STEP helper program, reports whether STEP output can be written, and turns a solid
 * request into STEP file bytes through that helper. stepThroughHelper sends the request as text,
 * closes the helper's input, reads everything the helper writes, and waits for it to end.
 * problemOf then turns that ending into a message, and the bytes are kept only when no problem is
 * found. readsAsStepSolid decides whether the output counts as a STEP file holding a solid.
 */
#include "app/step_client.h"

#include <unistd.h>

#include "app/helper_process.h"
#include "files/exit_status.h"
#include "files/messages.h"
#include "files/output_files.h"

namespace app {
namespace {

#ifdef LENS_HAVE_STEP
constexpr bool BUILT_WITH_STEP = true;
#else
constexpr bool BUILT_WITH_STEP = false;
#endif

HelperLocation stepHelper() { return findHelper("lensdesign-step"); }

// Where the STEP helper was looked for and not found.
std::string helperMissing(const HelperLocation& helper) {
  // An empty path means the helper was not located at all, and `problem` says why. A non-empty
  // path means a location was found.
  if (helper.path.empty()) return "this build's STEP helper lensdesign-step cannot be found: " + helper.problem;
  return "this build's STEP helper " + text::quoted(helper.path) + " is missing";
}

// substr clamps its length, so a text shorter than `start` simply fails the comparison.
bool startsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

// The bytes without the line ends and spaces that close them.
std::string_view trimmedEnd(std::string_view text) {
  // For example, "END;\r\n  " becomes "END;", and text made only of spaces and line ends becomes
  // empty.
  const auto last = text.find_last_not_of(" \t\r\n");
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

// What went wrong, from how the helper ended and what it wrote.
std::string problemOf(const HelperProcess::Ending& ending, bool delivered, const std::string& bytes,
                      std::chrono::milliseconds timeLimit) {
  using Cut = HelperProcess::Cut;
  // The cut limits are checked before the exit status. The limit is shown in whole seconds,
  // truncated, so 65,500 ms reads as "65 s".
  if (ending.cut == Cut::TimeLimit) {
    return "the STEP helper did not finish within " + std::to_string(timeLimit.count() / 1000) + " s and was ended";
  }
  if (ending.cut == Cut::OutputLimit) {
    return "the STEP helper wrote more than " + files::sizeText(STEP_OUTPUT_LIMIT) + " and was ended";
  }
  // On a non-zero exit, the helper's own error line is preferred, and how it ended is reported
  // only when that line is empty.
  if (!ending.exitedWithZero) return ending.errorLine.empty() ? "the STEP helper " + ending.how : ending.errorLine;
  if (!delivered || bytes.empty()) return "the STEP helper did not take the solid or wrote no file";
  if (!readsAsStepSolid(bytes)) {
    return "the STEP helper wrote " + std::to_string(bytes.size()) + " bytes that are not a STEP file with a solid, "
           "starting " + text::quoted(std::string_view(bytes).substr(0, 40));
  }
  return "";
}

}  // namespace

bool stepAvailable() {
  const HelperLocation helper = stepHelper();
  // Both conditions must hold: the build includes STEP support, and the located helper is
  // executable.
  return BUILT_WITH_STEP && !helper.path.empty() && ::access(helper.path.c_str(), X_OK) == 0;
}

std::string stepUnavailableReason() {
  if (BUILT_WITH_STEP) return helperMissing(stepHelper());
  return "this build cannot write STEP files: it was built without OpenCASCADE "
         "(Debian package libocct-data-exchange-dev; then build again)";
}

std::chrono::milliseconds stepTimeLimit(const lens::SolidRequest& request) {
  const auto points = request.profile.feedFace.size() + request.profile.radiationFace.size();
  // The limit is 60 s plus 10 ms for each point of the two faces, so 2000 points give 80,000 ms.
  return std::chrono::milliseconds(60'000 + 10 * static_cast<long long>(points));
}

bool readsAsStepSolid(std::string_view bytes) {
  const std::string_view file = trimmedEnd(bytes);
  // The markers must appear in this order: the magic line first, HEADER and DATA each at the start
  // of a line with HEADER before DATA, a MANIFOLD_SOLID_BREP after DATA, and the end line last
  // once trailing whitespace is trimmed.
  const auto header = file.find("\nHEADER;");
  const auto data = file.find("\nDATA;");
  return startsWith(file, "ISO-10303-21;") && header != std::string_view::npos && data != std::string_view::npos &&
         header < data && file.find("MANIFOLD_SOLID_BREP", data) != std::string_view::npos &&
         file.ends_with("\nEND-ISO-10303-21;");
}

// The helper reads its whole input before it writes; its output and error are
// read together all the same, whatever it does.
StepBytes stepThroughHelper(const lens::SolidRequest& request) {
  const HelperLocation location = stepHelper();
  if (location.path.empty()) return {"", helperMissing(location)};
  const auto timeLimit = stepTimeLimit(request);
  HelperProcess helper(location.path, {timeLimit, true, STEP_OUTPUT_LIMIT});
  if (!helper.started()) return {"", "the STEP helper: " + helper.problem()};
  // A failed send is only remembered here. The input is still closed and the output read, so how
  // the helper ended can explain the failure.
  const bool delivered = helper.send(lens::solidRequestText(request));
  helper.closeInput();
  StepBytes result{helper.readRest(), ""};
  const auto ending = helper.finish();
  // A stop signal is turned into a stopped run only when the helper did not exit with zero.
  // Otherwise its output is judged as usual.
  if (ending.stopSignal != 0 && !ending.exitedWithZero) {
    throw files::StopRun(files::exitStatusAfterSignal(ending.stopSignal), files::stoppedWithoutChange(ending.stopSignal));
  }
  result.problem = problemOf(ending, delivered, result.bytes, timeLimit);
  // Bytes are cleared whenever there is a problem, so a caller never gets partial or unrecognised
  // output.
  if (!result.problem.empty()) result.bytes.clear();
  return result;
}

}  // namespace app
