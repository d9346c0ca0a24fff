// Aperture distribution, aperture taper and amplitude taper loss of a design
// for a feed of given beamwidth.
#pragma once

#include <cstdint>

#include "design/lens_profile.h"
#include "graph/plot_dialogue.h"
#include "records/channels.h"
#include "numeric/one_based.h"
#include "records/replies.h"

namespace dialogue {

// Whether the design table can carry the analysis: it needs five samples for
// the axis extrapolation and a radius that increases from the axis to the edge.
enum class ApertureData { Usable, TooFewSamples, Unusable };

// Work arrays kept from one design to the next (entries 1..N used).
struct ApertureWork {
  design::Entries theta;  // feed angle of each ray, radians
  design::Entries rho;    // radius where the ray leaves the radiation-side face
  design::Entries B, C, D;  // spline of theta over rho
  design::Entries dens;   // aperture power density, later in dB below the maximum
  design::Entries work;   // integrand samples
  int32_t N = 0;          // samples the spline was fitted to
  ApertureData data = ApertureData::TooFewSamples;
};

// The figures of one feed.
struct TaperFigures {
  float loss = 0.0f;     // amplitude taper loss, dB
  float taper = 0.0f;    // aperture taper (strongest over weakest density), dB
  float maximum = 0.0f;  // strongest density
  bool valid = false;    // every density positive and both figures finite
};

// After every successful design: the spline of feed angle over aperture radius.
void apertureSetUp(const design::LensProfile& profile, ApertureWork& work);

// The analysis dialogue: subtended angle, then one taper-loss record per feed
// beamwidth, to the output file and the console, with an optional graph.
void apertureAnalysis(records::Channels& channels, records::ReplyReader& replies,
                      const design::LensProfile& profile, ApertureWork& work,
                      graph::PlotDialogue& plots);

// Full angle in degrees that the lens rim subtends at the feed.
float subtendedAngle(float R, float D);

// Exponent n of the feed power pattern cos^n(theta/2) that lies |LEVEL| dB
// below its peak at theta = BW/2 (BW > 0, in degrees).
float feedExponent(float BW, float LEVEL);

// Densities dens(1..N) for a feed of beamwidth BW (isotropic when BW <= 0)
// and exponent n, from the spline of apertureSetUp, and the figures they give.
// Leaves dens in absolute units.
TaperFigures apertureFigures(ApertureWork& work, float BW, float n);

}  // namespace dialogue
