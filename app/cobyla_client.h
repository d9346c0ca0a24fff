// The optimiser's local search through the helper program lensdesign-cobyla,
// which lies beside the program where the build found NLopt: the program
// sends the problem, the helper asks for each point's values and the program
// answers (optimize/local_search.h has the lines), so the program itself
// never loads NLopt's shared library.
#pragma once

#include <string>

#include "optimize/local_search.h"

namespace app {

// The helper beside the running program, and whether it can be run.
std::string cobylaHelperPath();
bool cobylaAvailable();

// A local search run by the helper at path, one helper process per search.
// A helper that fails or ends early throws std::runtime_error naming it;
// a stop asked for ends the helper quietly.
optimize::LocalSearch cobylaThroughHelper(const std::string& path);

}  // namespace app
