#include "app/step_client.h"

#include <unistd.h>

#include "app/helper_process.h"

namespace app {
namespace {

#ifdef LENS_HAVE_STEP
constexpr bool BUILT_WITH_STEP = true;
#else
constexpr bool BUILT_WITH_STEP = false;
#endif

std::string helperPath() { return helperBeside("lensdesign-step"); }

}  // namespace

bool stepAvailable() { return BUILT_WITH_STEP && ::access(helperPath().c_str(), X_OK) == 0; }

std::string stepUnavailableReason() {
  if (BUILT_WITH_STEP) return "this build's STEP helper '" + helperPath() + "' is missing";
  return "this build cannot write STEP files: it was built without OpenCASCADE "
         "(Debian package libocct-data-exchange-dev; then build again)";
}

// The helper reads its whole input before it writes: the input is written
// first, then its output and error read to their ends.
StepBytes stepThroughHelper(const lens::SolidRequest& request) {
  HelperProcess helper(helperPath());
  if (!helper.started()) return {"", "the STEP helper: " + helper.problem()};
  const bool delivered = helper.send(lens::solidRequestText(request));
  helper.closeInput();
  StepBytes result{helper.readRest(), ""};
  const auto ending = helper.finish();
  if (!ending.exitedWithZero) {
    result.problem = ending.errorLine.empty() ? "the STEP helper " + ending.how : ending.errorLine;
  } else if (!delivered || result.bytes.empty()) {
    result.problem = "the STEP helper did not take the solid or wrote no file";
  }
  if (!result.problem.empty()) result.bytes.clear();
  return result;
}

}  // namespace app
