// The lens as a 3MF part (a mesh object in millimetres, named, with its
// material as a base material when one is given), written with lib3mf. Built
// only where the build finds lib3mf, into the helper program lensdesign-3mf:
// the main program is linked statically and lib3mf comes as a shared library.
#pragma once

#include <string>
#include <vector>

#include "lens/solid_mesh.h"

namespace threemf {

struct ThreeMfFile {
  std::string bytes;    // the package; empty on failure
  std::string problem;  // why there is none; empty on success
};

ThreeMfFile partFile(const lens::PartMesh& part);
// Each part an object of its own (the lens, then its matching layers).
ThreeMfFile partsFile(const std::vector<lens::PartMesh>& parts);

}  // namespace threemf
