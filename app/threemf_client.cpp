/*
 * Runs the 3MF helper as a supervised child process. The mesh text goes to its input, the input is
 * closed, the whole output is read, and then its ending is checked. A stop signal on a failed
 * helper becomes a StopRun. Any other ending is judged by threeMfProblem, and the bytes are kept
 * only when it finds nothing.
 */
#include "app/threemf_client.h"

#include <unistd.h>

#include <chrono>

#include "app/helper_process.h"
#include "files/exit_status.h"
#include "files/messages.h"
#include "files/output_files.h"

namespace app {
namespace {

#ifdef LENS_HAVE_3MF
constexpr bool BUILT_WITH_3MF = true;
#else
constexpr bool BUILT_WITH_3MF = false;
#endif

HelperLocation threeMfHelper() { return findHelper("lensdesign-3mf"); }

std::string threeMfHelperMissing(const HelperLocation& helper) {
  if (helper.path.empty()) return "this build's 3MF helper lensdesign-3mf cannot be found: " + helper.problem;
  return "this build's 3MF helper " + text::quoted(helper.path) + " is missing";
}

// A minute, and a second per 20000 triangles, for a slow, busy machine.
std::chrono::milliseconds threeMfTimeLimit(const std::vector<lens::PartMesh>& parts) {
  uint64_t triangles = 0;
  for (const lens::PartMesh& part : parts) triangles += lens::triangleCount(part.plan);
  // For example, 400000 triangles give 60000 + 20000 = 80000 ms.
  return std::chrono::milliseconds(60'000 + static_cast<long long>(triangles / 20));
}

std::string threeMfProblem(const HelperProcess::Ending& ending, bool delivered, const std::string& bytes) {
  using Cut = HelperProcess::Cut;
  // Order matters: a cut by a limit outranks the exit status, and the bytes are examined only
  // after a zero exit.
  if (ending.cut == Cut::TimeLimit) return "the 3MF helper did not finish in time and was ended";
  if (ending.cut == Cut::OutputLimit) {
    return "the 3MF helper wrote more than " + files::sizeText(THREE_MF_OUTPUT_LIMIT) + " and was ended";
  }
  if (!ending.exitedWithZero) return ending.errorLine.empty() ? "the 3MF helper " + ending.how : ending.errorLine;
  if (!delivered || bytes.empty()) return "the 3MF helper did not take the mesh or wrote no file";
  if (!readsAsThreeMf(bytes)) {
    return "the 3MF helper wrote " + std::to_string(bytes.size()) + " bytes that are not a 3MF package";
  }
  return "";
}

}  // namespace

bool threeMfAvailable() {
  const HelperLocation helper = threeMfHelper();
  // Both are needed: the build flag, and a helper path that is executable now.
  return BUILT_WITH_3MF && !helper.path.empty() && ::access(helper.path.c_str(), X_OK) == 0;
}

std::string threeMfUnavailableReason() {
  if (BUILT_WITH_3MF) return threeMfHelperMissing(threeMfHelper());
  return "this build cannot write 3MF files: it was built without lib3mf (Debian package lib3mf-dev; then build again)";
}

bool readsAsThreeMf(std::string_view bytes) {
  // Only the ZIP signature in the first four bytes and the part name appearing anywhere are
  // checked; the archive is not opened.
  return bytes.substr(0, 4) == std::string_view("PK\x03\x04", 4) &&
         bytes.find("3D/3dmodel.model") != std::string_view::npos;
}

ThreeMfBytes threeMfThroughHelper(const lens::PartMesh& part) {
  return threeMfThroughHelper(std::vector<lens::PartMesh>{part});
}

ThreeMfBytes threeMfThroughHelper(const std::vector<lens::PartMesh>& parts) {
  const HelperLocation location = threeMfHelper();
  if (location.path.empty()) return {"", threeMfHelperMissing(location)};
  HelperProcess helper(location.path, {threeMfTimeLimit(parts), true, THREE_MF_OUTPUT_LIMIT});
  if (!helper.started()) return {"", "the 3MF helper: " + helper.problem()};
  const bool delivered = helper.send(lens::partMeshesText(parts));
  // The helper reads its input to the end before writing, so the input must close before readRest.
  helper.closeInput();
  ThreeMfBytes result{helper.readRest(), ""};
  const auto ending = helper.finish();
  // If the helper exited with zero despite a pending stop, its file is judged as usual.
  if (ending.stopSignal != 0 && !ending.exitedWithZero) {
    throw files::StopRun(files::exitStatusAfterSignal(ending.stopSignal), files::stoppedWithoutChange(ending.stopSignal));
  }
  result.problem = threeMfProblem(ending, delivered, result.bytes);
  // With any problem, no bytes are returned.
  if (!result.problem.empty()) result.bytes.clear();
  return result;
}

}  // namespace app
