// J0 and J2 at many arguments from 0 to a bound, fast: a table of cubic
// Hermite pieces built once from the C library's j0 and j1 (J0' = -J1,
// J2 = 2 J1/x - J0, J2' = J1 - 2 J2/x). At a spacing of 1/16 the cubic's
// error is below h^4/384 = 4e-8 of the functions' unit scale, far under what
// a pattern 60 dB down needs; a look-up costs two cubics, where each j0 or
// j1 call costs tens of nanoseconds and an evaluation of J2 by its own
// series or asymptotics more.
#pragma once

#include <cstddef>
#include <vector>

namespace radiation {

struct BesselPair {
  double j0 = 0.0, j2 = 0.0;
};

class BesselTable {
 public:
  // A table valid for 0 <= x <= xMax.
  explicit BesselTable(double xMax);

  BesselPair operator()(double x) const {
    const double scaled = x * INVERSE_SPACING;
    const auto index = static_cast<std::size_t>(scaled);
    const double t = scaled - static_cast<double>(index);
    const Piece& p = pieces_[index];
    return {p.j0[0] + t * (p.j0[1] + t * (p.j0[2] + t * p.j0[3])),
            p.j2[0] + t * (p.j2[1] + t * (p.j2[2] + t * p.j2[3]))};
  }

  static constexpr double SPACING = 1.0 / 16.0;

 private:
  static constexpr double INVERSE_SPACING = 16.0;
  struct alignas(64) Piece {
    double j0[4], j2[4];  // cubic in t = (x - x_i) / SPACING, lowest power first
  };
  std::vector<Piece> pieces_;
};

}  // namespace radiation
