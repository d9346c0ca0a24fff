// How a long computation learns that it should end: a check the caller
// passes in (the program looks at its noted stop signal), asked between
// steps of a fraction of a second each. No global state in the kernels.
#pragma once

#include <functional>
#include <stdexcept>

namespace radiation {

// True when the computation should end; empty: it never ends early.
using StopCheck = std::function<bool()>;

// Thrown by a computation whose stop check said true; nothing it computed is kept.
class Stopped : public std::runtime_error {
 public:
  Stopped() : std::runtime_error("the computation was stopped") {}
};

inline void throwIfStopRequested(const StopCheck& stopRequested) {
  if (stopRequested && stopRequested()) throw Stopped();
}

}  // namespace radiation
