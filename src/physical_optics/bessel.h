// Bessel functions of the first kind J_0(x) .. J_M(x) at once, by Miller's
// downward recurrence normalised with J_0 + 2 sum J_2k = 1: stable for every
// order, and the whole row for the price of one value. Double precision.
#pragma once

namespace physical_optics {

// J_0(x) .. J_maxOrder(x) into values[0 .. maxOrder], for x >= 0.
void besselRow(double x, int maxOrder, double* values);

}  // namespace physical_optics
