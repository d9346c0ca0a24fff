// 3MF files through the helper program lensdesign-3mf, which lies beside the
// program where the build found lib3mf: the part's mesh goes to its standard
// input (lens::partMeshText), the file's bytes come back from its standard
// output. Supervised as the STEP helper is: a stop signal ends it and the run
// (128 + the signal, no file changed); it has a time and an output limit.
// What it writes is kept only when it reads as a 3MF package (a ZIP archive
// holding 3D/3dmodel.model).
#pragma once

#include <cstddef>
#include <string>
#include <vector>
#include <string_view>

#include "lens/solid_mesh.h"

namespace app {

// Whether this build writes 3MF files, and if not the line saying why.
bool threeMfAvailable();
std::string threeMfUnavailableReason();

// Far above the 3MF of the largest mesh the STL's cap allows, zipped.
inline constexpr std::size_t THREE_MF_OUTPUT_LIMIT = std::size_t{4} << 30;

// A ZIP archive (its local header signature) naming the 3MF model part.
bool readsAsThreeMf(std::string_view bytes);

struct ThreeMfBytes {
  std::string bytes;
  std::string problem;  // empty when the helper wrote the file
};

// Throws files::StopRun for a stop signal; every other failure is the problem.
ThreeMfBytes threeMfThroughHelper(const lens::PartMesh& part);
// The lens and its matching layers, each an object of the file.
ThreeMfBytes threeMfThroughHelper(const std::vector<lens::PartMesh>& parts);

}  // namespace app
