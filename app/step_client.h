// STEP files through the helper program lensdesign-step, which lies beside
// the program where the build found OpenCASCADE: the solid request goes to its
// standard input, the file's bytes come back from its standard output.
//
// The helper is supervised: a stop signal ends it and the run (128 + the
// signal, no file changed), and so does its end while a stop is pending; it
// has stepTimeLimit() to finish and STEP_OUTPUT_LIMIT bytes to write. What it
// writes is kept only when it reads as a STEP file holding a solid.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "lens/profile_text.h"

namespace app {

// Whether this build writes STEP files, and if not the line saying why and
// which package brings what it lacks (or where the helper was looked for).
// A missing helper is a command-line refusal (status 64), like a build without.
bool stepAvailable();
std::string stepUnavailableReason();

// The helper writes a solid of the largest lens in about a second; a minute
// and 10 ms per point of the faces leaves room for a slow, busy machine.
std::chrono::milliseconds stepTimeLimit(const lens::SolidRequest& request);
// Far above the largest STEP file of a lens (a few hundred KiB).
inline constexpr std::size_t STEP_OUTPUT_LIMIT = std::size_t{256} << 20;

// True when the bytes read as a STEP exchange file (ISO 10303-21: its first
// line, a header section, a data section and the closing line) whose data
// holds a solid (a MANIFOLD_SOLID_BREP entity).
bool readsAsStepSolid(std::string_view bytes);

struct StepBytes {
  std::string bytes;
  std::string problem;  // empty when the helper wrote the file
};

// Throws files::StopRun for a stop signal; every other failure is the problem.
StepBytes stepThroughHelper(const lens::SolidRequest& request);

}  // namespace app
