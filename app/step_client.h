// STEP files through the helper program lensdesign-step, which lies beside
// the program where the build found OpenCASCADE: the solid request goes to its
// standard input, the file's bytes come back from its standard output.
#pragma once

#include <string>

#include "lens/profile_text.h"

namespace app {

// Whether this build writes STEP files, and if not the line saying why and
// which package brings what it lacks.
bool stepAvailable();
std::string stepUnavailableReason();

struct StepBytes {
  std::string bytes;
  std::string problem;  // empty when the helper wrote the file
};

StepBytes stepThroughHelper(const lens::SolidRequest& request);

}  // namespace app
