// lensdesign-3mf: the part's meshes on standard input (the lens, then any
// matching layers) (see lens/solid_mesh.h),
// its 3MF package on standard output. The design command runs it for --3mf,
// so that only this program loads lib3mf.
// Statuses: 0 written, 64 the input is not a part's mesh, 70 no package.
#include <iostream>
#include <iterator>
#include <string>

#include "lens/solid_mesh.h"
#include "threemf/package_3mf.h"

int main() {
  std::ios::sync_with_stdio(false);
  const std::string text{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
  const auto parts = lens::readPartMeshes(text);
  if (!parts) {
    std::cerr << "lensdesign-3mf: a part's mesh from lensdesign is expected on standard input\n";
    return 64;
  }
  const threemf::ThreeMfFile file = threemf::partsFile(*parts);
  if (!file.problem.empty()) {
    std::cerr << file.problem << '\n';
    return 70;
  }
  std::cout.write(file.bytes.data(), static_cast<std::streamsize>(file.bytes.size()));
  std::cout.flush();
  return std::cout ? 0 : 2;
}
