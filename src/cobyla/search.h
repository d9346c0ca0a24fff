// The local search engine: Powell's COBYLA, which takes the constraints as
// they are and needs no derivatives, as NLopt 2.7.1 has it (third_party/cobyla,
// MIT), called as NLopt's own LN_COBYLA would call it, so that a search goes
// exactly, bit for bit, as it would through NLopt (the tests compare the two
// where NLopt is installed).
#pragma once

#include "optimize/local_search.h"

namespace cobyla {

// One search in the unit box, to xtol 1e-10 and ftol 1e-12 (absolute), at
// most 2000 points. A stop asked for by `evaluate`, or a run cut short
// (rounding), ends it quietly: the optimiser has kept the best point.
void search(const optimize::LocalProblem& problem, const optimize::LocalEvaluate& evaluate);

}  // namespace cobyla
