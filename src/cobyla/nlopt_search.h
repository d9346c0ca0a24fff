// The local search engine: NLopt's COBYLA, which takes the constraints as
// they are and needs no derivatives. NLopt is a shared library only, so the
// program never links this: the helper program lensdesign-cobyla runs it for
// the program, and the optimiser's tests run it in-process.
#pragma once

#include "optimize/local_search.h"

namespace cobyla {

// One search in the unit box, to xtol 1e-10 and ftol 1e-12 (absolute), at
// most 2000 points. A stop asked for by `evaluate`, or a run NLopt cuts short
// (rounding), ends it quietly: the optimiser has kept the best point.
void search(const optimize::LocalProblem& problem, const optimize::LocalEvaluate& evaluate);

}  // namespace cobyla
