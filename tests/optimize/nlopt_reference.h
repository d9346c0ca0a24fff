// NLopt's own LN_COBYLA, through its C++ interface, for the tests where
// NLopt is installed: what cobyla::search must match bit for bit.
#pragma once

#include "optimize/local_search.h"

namespace lenstest {

void nloptSearch(const optimize::LocalProblem& problem, const optimize::LocalEvaluate& evaluate);

}  // namespace lenstest
