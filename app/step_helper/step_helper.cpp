// lensdesign-step: the lens's solid request on standard input (see
// lens/profile_text.h), its STEP file on standard output. The design command
// runs it for --step-file, so that only this program loads OpenCASCADE.
// Statuses: 0 written, 64 the input is not a solid request, 70 no solid.
#include <iostream>
#include <iterator>
#include <string>

#include "lens/profile_text.h"
#include "step/step_solid.h"

// OpenCASCADE keeps allocations for the life of the process and never frees
// them; under the leak checker of a sanitizer build they would fail every run.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

int main() {
  std::ios::sync_with_stdio(false);
  const std::string text{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
  const auto request = lens::readSolidRequest(text);
  if (!request) {
    std::cerr << "lensdesign-step: a solid request from lensdesign is expected on standard input\n";
    return 64;
  }
  const step::StepFile file = step::stepSolid(*request);
  if (!file.problem.empty()) {
    std::cerr << file.problem << '\n';
    return 70;
  }
  std::cout.write(file.bytes.data(), static_cast<std::streamsize>(file.bytes.size()));
  std::cout.flush();
  return std::cout ? 0 : 2;
}
