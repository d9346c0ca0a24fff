#include "tor/face_mesh.h"

#include <array>
#include <cstdint>
#include <memory>

#include "numeric/spline.h"

namespace tor {

namespace {

// The tables hold at most MAX_SAMPLES samples; a count outside 1..MAX_SAMPLES
// is held to that range so that nothing is read or written beyond them.
int32_t sampleCount(int32_t N) {
  if (N < 1) return 1;
  if (N > dialogue_design::MAX_SAMPLES) return dialogue_design::MAX_SAMPLES;
  return N;
}

// The radial step of a face: its rim radius over 2n or 6n steps, the step
// count formed as an integer product before it divides.
float radialStep(float rimRadius, int32_t stepsPerPeriod, int32_t n) {
  const int64_t steps = static_cast<int64_t>(stepsPerPeriod) * n;
  return rimRadius / static_cast<float>(steps);
}

// The spline of z over r of one face, rebuilt for every curved face. The
// spline needs strictly increasing radii: a sample whose radius does not
// exceed the last one kept is left out, which changes nothing for a regular
// face and keeps a degenerate one finite.
class FaceSpline {
 public:
  FaceSpline(const dialogue_design::Samples& z, const dialogue_design::Samples& r, int32_t N) {
    Knots& k = *knots_;
    for (int32_t i = 1; i <= N; ++i) {
      if (count_ > 0 && !(r(i) > k.X[static_cast<size_t>(count_ - 1)])) continue;
      k.X[static_cast<size_t>(count_)] = r(i);
      k.Y[static_cast<size_t>(count_)] = z(i);
      count_ = count_ + 1;
    }
    numeric::SPLIN(k.X.data(), k.Y.data(), count_, k.B.data(), k.C.data(), k.D.data());
    cursor_ = numeric::SplineCursor(k.X.data(), k.Y.data(), k.B.data(), k.C.data(), k.D.data(),
                                    count_);
  }
  FaceSpline(const FaceSpline&) = delete;  // the cursor points into this spline's arrays
  FaceSpline& operator=(const FaceSpline&) = delete;

  // The walk asks at rising radii: the cursor steps from one interval to the next.
  float valueAt(float u) const { return cursor_.valueAt(u); }

 private:
  using Storage = std::array<float, dialogue_design::MAX_SAMPLES>;
  struct Knots {
    Storage X, Y, B, C, D;
  };
  // On the heap, not the stack: 70 KB of fresh stack would cost a page
  // fault for every 4 KiB of it.
  std::unique_ptr<Knots> knots_ = std::make_unique<Knots>();
  int32_t count_ = 0;
  // Made over no knots until the knots are in.
  mutable numeric::SplineCursor cursor_{knots_->X.data(), knots_->Y.data(), knots_->B.data(),
                                        knots_->C.data(),  knots_->D.data(), 0};
};

// Walks one curved face outwards, adding nodes at equal radial steps.
class CurvedWalk {
 public:
  CurvedWalk(TorMesh& mesh, const FaceSpline& spline, float S, float r, float W, float delta)
      : mesh_(mesh), spline_(spline), S_(S), r_(r), W_(W), delta_(delta) {}

  // Three steps outward at the level offset, closed by a cubic segment that
  // starts at the last node added.
  void cubicRun(float offset) {
    const int32_t start = mesh_.nodeCount();
    for (int step = 1; step <= 3; ++step) {
      r_ = r_ + W_;
      u_ = u_ + delta_;
      Zs_ = S_ * spline_.valueAt(u_);
      mesh_.AddNode(Zs_ + offset, r_);
    }
    mesh_.AddCubicSegment(start, start + 1, start + 2, start + 3);
  }

  // A step in z at the current radius to the level offset.
  void wall(float offset) {
    const int32_t node = mesh_.AddNode(Zs_ + offset, r_);
    mesh_.AddLinearSegment(node - 1, node);
  }

 private:
  TorMesh& mesh_;
  const FaceSpline& spline_;
  float S_;
  float r_;
  float W_;
  float delta_;
  float u_ = 0.0f;
  float Zs_ = 0.0f;
};

}  // namespace

GrooveSet makeGrooveSet(FaceSide side, float d, int32_t n, float g) {
  GrooveSet grooves;
  grooves.d = d;
  grooves.n = n;
  grooves.g = g;
  if (side == FaceSide::Feed) {
    grooves.o = -(((g + 1.0f) * d) / 2.0f);
    grooves.q = ((1.0f - g) * d) / 2.0f;
  } else {
    grooves.o = ((g + 1.0f) * d) / 2.0f;
    grooves.q = -(((1.0f - g) * d) / 2.0f);
  }
  return grooves;
}

int32_t MeshFlatFace(TorMesh& mesh, const dialogue_design::Samples& z, const dialogue_design::Samples& r,
                     int32_t samples, float S, const GrooveSet& grooves) {
  const int32_t N = sampleCount(samples);
  const float Z = S * z(1);
  float zNode = Z + grooves.o;
  float rNode = S * r(1);
  int32_t last = mesh.AddNode(zNode, rNode);
  if (grooves.n <= 0) return last;
  const float W = radialStep(S * r(N), 2, grooves.n);
  // Adds the next node of the chain and the linear segment that reaches it.
  auto extend = [&]() {
    last = mesh.AddNode(zNode, rNode);
    mesh.AddLinearSegment(last - 1, last);
  };
  for (int32_t k = 1; k <= grooves.n; ++k) {
    rNode = rNode + W;
    extend();
    if (grooves.d > 0.0f) {
      zNode = Z + grooves.q;
      extend();
      rNode = rNode + W;
      extend();
      if (k < grooves.n) {
        zNode = Z + grooves.o;
        extend();
      }
    } else {
      rNode = rNode + W;
      extend();
    }
  }
  return last;
}

int32_t MeshCurvedFace(TorMesh& mesh, const dialogue_design::Samples& z, const dialogue_design::Samples& r,
                       int32_t samples, float S, const GrooveSet& grooves) {
  const int32_t N = sampleCount(samples);
  const FaceSpline spline(z, r, N);
  // The axis node takes the table's first value, not a spline value.
  const int32_t axisNode = mesh.AddNode(S * z(1) + grooves.o, S * r(1));
  if (grooves.n <= 0) return axisNode;
  const float W = radialStep(S * r(N), 6, grooves.n);
  const float delta = radialStep(r(N), 6, grooves.n);
  CurvedWalk walk(mesh, spline, S, S * r(1), W, delta);
  for (int32_t k = 1; k <= grooves.n; ++k) {
    walk.cubicRun(grooves.o);
    if (grooves.d > 0.0f) {
      walk.wall(grooves.q);
      walk.cubicRun(grooves.q);
      if (k < grooves.n) walk.wall(grooves.o);
    } else {
      walk.cubicRun(grooves.o);
    }
  }
  return mesh.nodeCount();
}

}  // namespace tor
