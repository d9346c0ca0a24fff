#include "dialogue/aperture.h"

#include <cmath>
#include <limits>
#include <span>

#include "numeric/integration.h"
#include "numeric/interpolation.h"
#include "numeric/spline.h"
#include "records/format.h"

namespace dialogue {
namespace {

using numeric::ALGIP;
using numeric::SIMP;
using numeric::SPLIN;
using records::CONSOLE_OUT;
using records::F;
using records::NL;
using records::OUTPUT_FILE;

constexpr float DEGREE = 0.01745329f;  // radians per degree
constexpr int32_t AXIS_POINTS = 4;     // samples 2..5 carry the density to the axis

// The feed angles and exit radii must be numbers, and the radii must rise from
// the axis to the edge, or the spline of angle over radius is not defined.
bool samplesUsable(const ApertureWork& work, int32_t N) {
  for (int32_t i = 1; i <= N; ++i) {
    if (!std::isfinite(work.theta(i)) || !std::isfinite(work.rho(i))) return false;
    if (i > 1 && !(work.rho(i) > work.rho(i - 1))) return false;
  }
  return true;
}

void writeTaperRecord(records::Channels& channels, int32_t channel, const TaperFigures& figures,
                      float BW, float LEVEL) {
  channels.write(channel, NL, " Amplitude Taper Loss = ", F(7, 2, figures.loss), NL,
                 " Feed Beamwidth =       ", F(7, 2, BW), NL,
                 " Beamwidth Level dB =   ", F(7, 2, LEVEL), NL,
                 " Aperture Taper dB =    ", F(7, 2, figures.taper));
}

// Asks for beamwidth and level until they make a feed pattern: a beamwidth
// below 360 degrees and, for a shaped feed, a finite exponent.
void readFeed(records::DialogueIo& io, float& BW, float& LEVEL, float& n) {
  io.askUntilAccepted(
      [&] {
        io.channels().prompt(CONSOLE_OUT, " Enter Feed Beamwidth (0 for isol), Level dB ");
        io.replies().values(BW, LEVEL);
      },
      [&] {
        if (!(BW < 360.0f)) {
          return records::askAgain(" Feed Beamwidth must be less than 360 degrees");
        }
        if (BW <= 0.0f) return records::accepted();  // isotropic: the exponent is not used
        const float exponent = feedExponent(BW, LEVEL);
        if (!std::isfinite(exponent)) {
          return records::askAgain(" No feed pattern for this beamwidth and level");
        }
        n = exponent;
        return records::accepted();
      });
}

// The integrals over the normalised radius u = (i-1)h, which follows the
// sample index: right where the aperture samples are evenly spaced, as for a
// given outer face.
float outerFaceTaperLoss(ApertureWork& work) {
  const int32_t N = work.N;
  const auto& dens = work.dens;
  const float h = 1.0f / static_cast<float>(N - 1);
  for (int32_t i = 1; i <= N; ++i) {
    work.work(i) = (static_cast<float>(i - 1) * std::sqrt(dens(i))) * h;
  }
  const float I1 = SIMP(work.work.data(), N, h);
  const float P = I1 * I1 * 2.0f;
  for (int32_t i = 1; i <= N; ++i) {
    work.work(i) = (static_cast<float>(i - 1) * dens(i)) * h;
  }
  const float I2 = SIMP(work.work.data(), N, h);
  return 10.0f * std::log10(P / I2);
}

// For a given inner face the aperture radius is unevenly spaced: the
// integrals run over u(i) = rho(i) / rho(N) by the trapezoid rule.
float innerFaceTaperLoss(ApertureWork& work) {
  const int32_t N = work.N;
  const auto& dens = work.dens;
  auto& u = work.work;
  for (int32_t i = 1; i <= N; ++i) u(i) = work.rho(i) / work.rho(N);
  float I1 = 0.0f;
  float I2 = 0.0f;
  for (int32_t i = 1; i <= N - 1; ++i) {
    const float du = u(i + 1) - u(i);
    float a = u(i) * std::sqrt(dens(i));
    float b = u(i + 1) * std::sqrt(dens(i + 1));
    I1 = (du * (a + b)) * 0.5f + I1;
    a = u(i) * dens(i);
    b = u(i + 1) * dens(i + 1);
    I2 = (du * (a + b)) * 0.5f + I2;
  }
  const float P = I1 * I1 * 2.0f;
  return 10.0f * std::log10(P / I2);
}

}  // namespace

void apertureSetUp(const dialogue_design::DesignResult& design, ApertureWork& work) {
  const dialogue_design::LensProfile& profile = design.profile;
  const int32_t N = profile.N;
  work.N = N;
  work.side = design.lens.side;
  if (N < 5) {
    work.data = ApertureData::TooFewSamples;
    return;
  }
  if (N > dialogue_design::MAX_SAMPLES) {
    work.data = ApertureData::Unusable;
    return;
  }
  for (int32_t i = 1; i <= N; ++i) {
    work.theta(i) = std::atan2(profile.R1(N + i - 1), profile.Z1(N + i - 1));
    work.rho(i) = profile.R2(N + i - 1);
  }
  if (!samplesUsable(work, N)) {
    work.data = ApertureData::Unusable;
    return;
  }
  SPLIN(work.rho.data(), work.theta.data(), N, work.B.data(), work.C.data(), work.D.data());
  work.data = ApertureData::Usable;
}

float subtendedAngle(float R, float D) {
  if (R == 0.0f) return 0.0f;  // also for D = 0, where R / D has no value
  return 2.0f * std::atan(R / D) / DEGREE;
}

float subtendedAngle(const dialogue_design::DesignResult& design) {
  const dialogue_design::LensProfile& profile = design.profile;
  if (design.lens.side != 2 || profile.N < 1) return subtendedAngle(profile.R, profile.D);
  // The rim the feed sees is the synthesised inner face's: its feed angle theta(N).
  const int32_t rim = 2 * profile.N - 1;
  const float theta = std::atan2(profile.R1(rim), profile.Z1(rim));
  return 2.0f * theta / DEGREE;
}

float feedExponent(float BW, float LEVEL) {
  return -std::fabs(LEVEL) / (10.0f * std::log10(std::cos(BW * DEGREE / 4.0f)));
}

TaperFigures apertureFigures(ApertureWork& work, float BW, float n) {
  const int32_t N = work.N;
  auto& dens = work.dens;
  // The strongest and weakest density start from the widest bounds, so any
  // scale of density (any length unit) gives the true extremes.
  float maximum = -std::numeric_limits<float>::infinity();
  float minimum = std::numeric_limits<float>::infinity();
  bool undefined = false;
  const auto compare = [&](float value) {
    if (std::isnan(value)) undefined = true;
    if (value > maximum) maximum = value;
    if (value < minimum) minimum = value;
  };
  numeric::SplineCursor spline(work.rho.data(), work.theta.data(), work.B.data(), work.C.data(),
                               work.D.data(), N);
  for (int32_t i = 2; i <= N; ++i) {
    float t = 0.0f, dt = 0.0f;
    spline.at(work.rho(i), t, dt);
    // Power balance of the ray tube: feed power sin(theta) dtheta = dens rho drho.
    dens(i) = (std::fabs(dt) * std::sin(t)) / work.rho(i);
    if (BW > 0.0f) dens(i) = std::pow(std::cos(t / 2.0f), n) * dens(i);
    compare(dens(i));
  }
  // On the axis the balance is 0/0: extrapolate the cubic through samples 2..5.
  dens(1) = ALGIP(0.0f, &work.rho(2), &dens(2), AXIS_POINTS);
  compare(dens(1));

  TaperFigures figures;
  figures.maximum = maximum;
  figures.taper = 10.0f * std::log10(maximum / minimum);

  figures.loss = work.side == 1 ? innerFaceTaperLoss(work) : outerFaceTaperLoss(work);

  // A density that underflows to zero is a real (unlit) edge: the taper is then
  // infinite, but the loss still means something.
  figures.densitiesValid = !(minimum < 0.0f) && !undefined;
  figures.valid = figures.densitiesValid && std::isfinite(figures.loss);
  return figures;
}

void apertureAnalysis(records::DialogueIo& io, const dialogue_design::DesignResult& design,
                      ApertureWork& work, graph::PlotDialogue& plots) {
  records::Channels& channels = io.channels();
  if (!io.askYes(" Lens Subtended Angle at Feed: " + F(7, 2, subtendedAngle(design)) +
                 "\n Aperture Distribution? ")) {
    return;
  }
  if (work.data == ApertureData::TooFewSamples) {
    channels.write(CONSOLE_OUT, " Aperture analysis needs at least 5 samples");
    return;
  }
  if (work.data == ApertureData::Unusable) {
    channels.write(CONSOLE_OUT,
                   " Aperture radius does not increase from axis to edge: no analysis");
    return;
  }

  float BW = 0.0f, LEVEL = 0.0f, n = 0.0f;
  do {
    readFeed(io, BW, LEVEL, n);
    const TaperFigures figures = apertureFigures(work, BW, n);
    if (!figures.valid) {
      channels.write(CONSOLE_OUT, figures.densitiesValid
                                      ? " Taper loss not finite: no record for this feed"
                                      : " Aperture density negative or undefined: no record for"
                                        " this feed");
      continue;
    }
    writeTaperRecord(channels, OUTPUT_FILE, figures, BW, LEVEL);
    channels.flush(OUTPUT_FILE);  // the file holds the record before the console shows it
    writeTaperRecord(channels, CONSOLE_OUT, figures, BW, LEVEL);

    for (int32_t i = 1; i <= work.N; ++i) {
      work.dens(i) = 10.0f * std::log10(work.dens(i) / figures.maximum);
    }
    if (io.askYes(" Plot? ")) {
      const auto N = static_cast<size_t>(work.N);
      plots.RCPLT(std::span(work.rho.data(), N), std::span(work.dens.data(), N));
    }
  } while (io.askYes(" Another feed beamwidth? "));
}

}  // namespace dialogue
