#include "dialogue/aperture.h"

#include <cmath>
#include <limits>
#include <span>

#include "dialogue/spline.h"
#include "records/format.h"

namespace dialogue {
namespace {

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
void readFeed(records::Channels& channels, records::ReplyReader& replies, float& BW,
              float& LEVEL, float& n) {
  while (true) {
    channels.prompt(CONSOLE_OUT, " Enter Feed Beamwidth (0 for isol), Level dB ");
    replies.values(BW, LEVEL);
    if (!(BW < 360.0f)) {
      channels.write(CONSOLE_OUT, " Feed Beamwidth must be less than 360 degrees");
      continue;
    }
    if (BW <= 0.0f) return;  // isotropic: the exponent is not used
    const float exponent = feedExponent(BW, LEVEL);
    if (std::isfinite(exponent)) {
      n = exponent;
      return;
    }
    channels.write(CONSOLE_OUT, " No feed pattern for this beamwidth and level");
  }
}

bool askYes(records::Channels& channels, records::ReplyReader& replies, const char* question) {
  channels.prompt(CONSOLE_OUT, question);
  int32_t answer = 0;
  return records::NYES(replies, answer) == 1;
}

}  // namespace

void apertureSetUp(const design::LensProfile& profile, ApertureWork& work) {
  const int32_t N = profile.N;
  work.N = N;
  if (N < 5) {
    work.data = ApertureData::TooFewSamples;
    return;
  }
  if (N > design::MAX_SAMPLES) {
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
  const auto compare = [&](float value) {
    if (value > maximum) maximum = value;
    if (value < minimum) minimum = value;
  };
  for (int32_t i = 2; i <= N; ++i) {
    float t = 0.0f, dt = 0.0f, curvature = 0.0f;
    SPEVL(work.rho.data(), work.theta.data(), work.B.data(), work.C.data(), work.D.data(), N,
          work.rho(i), t, dt, curvature);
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

  // Integrals over the normalised radius u = (i-1)h, which follows the sample index.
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
  figures.loss = 10.0f * std::log10(P / I2);

  figures.valid = minimum > 0.0f && std::isfinite(maximum) && std::isfinite(figures.taper) &&
                  std::isfinite(figures.loss);
  return figures;
}

void apertureAnalysis(records::Channels& channels, records::ReplyReader& replies,
                      const design::LensProfile& profile, ApertureWork& work,
                      graph::PlotDialogue& plots) {
  channels.prompt(CONSOLE_OUT, " Lens Subtended Angle at Feed: ",
                  F(7, 2, subtendedAngle(profile.R, profile.D)), NL, " Aperture Distribution? ");
  int32_t answer = 0;
  if (records::NYES(replies, answer) != 1) return;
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
    readFeed(channels, replies, BW, LEVEL, n);
    const TaperFigures figures = apertureFigures(work, BW, n);
    if (!figures.valid) {
      channels.write(CONSOLE_OUT,
                     " Aperture density not positive everywhere: no taper loss for this feed");
      continue;
    }
    writeTaperRecord(channels, OUTPUT_FILE, figures, BW, LEVEL);
    channels.flush(OUTPUT_FILE);  // the file holds the record before the console shows it
    writeTaperRecord(channels, CONSOLE_OUT, figures, BW, LEVEL);

    for (int32_t i = 1; i <= work.N; ++i) {
      work.dens(i) = 10.0f * std::log10(work.dens(i) / figures.maximum);
    }
    if (askYes(channels, replies, " Plot? ")) {
      const auto N = static_cast<size_t>(work.N);
      plots.RCPLT(std::span(work.rho.data(), N), std::span(work.dens.data(), N));
    }
  } while (askYes(channels, replies, " Another feed beamwidth? "));
}

float ALGIP(float X, const float* XAp, const float* YAp, int32_t NP) {
  records::View1<const float> XA{XAp}, YA{YAp};
  float sum = 0.0f;
  for (int32_t k = 1; k <= NP; ++k) {
    float p = 1.0f;
    for (int32_t j = 1; j <= NP; ++j) {
      if (j != k) p = ((X - XA(j)) * p) / (XA(k) - XA(j));
    }
    sum = p * YA(k) + sum;
  }
  return sum;
}

}  // namespace dialogue
