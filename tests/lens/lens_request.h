// A lens request from its figures, in the order the dialogue asks for them.
#pragma once

#include "lens/lens_synthesis.h"

namespace lenstest {

inline lens::LensRequest lensOf(lens::Side side, lens::Surface surface, double epsilon, double R,
                                double D, double T, double C = 0.0) {
  lens::LensRequest request;
  request.side = side;
  request.surface = surface;
  request.epsilon = epsilon;
  request.radius = R;
  request.edgeDistance = D;
  request.edgeThickness = T;
  request.center = C;
  return request;
}

}  // namespace lenstest
