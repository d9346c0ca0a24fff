// Aperture distribution, aperture taper and amplitude taper loss of a design
// for a feed of given beamwidth.
#pragma once

#include <cstdint>

#include "dialogue_design/design_result.h"
#include "dialogue_design/lens_profile.h"
#include "graph/plot_dialogue.h"
#include "records/dialogue_io.h"

namespace dialogue {

// Whether the design table can carry the analysis: it needs five samples for
// the axis extrapolation and a radius that increases from the axis to the edge.
enum class ApertureData { Usable, TooFewSamples, Unusable };

// Work arrays kept from one design to the next (entries 1..N used, each
// written before it is read).
struct ApertureWork {
  dialogue_design::Entries theta;  // feed angle of each ray, radians
  dialogue_design::Entries rho;    // radius where the ray leaves the radiation-side face
  dialogue_design::Entries B, C, D;  // spline of theta over rho
  dialogue_design::Entries dens;   // aperture power density, later in dB below the maximum
  dialogue_design::Entries work;   // integrand samples
  int32_t N = 0;          // samples the spline was fitted to
  int32_t side = 1;       // the design's given face: 1 inner, 2 outer
  ApertureData data = ApertureData::TooFewSamples;
};

// The figures of one feed.
struct TaperFigures {
  float loss = 0.0f;     // amplitude taper loss, dB
  float taper = 0.0f;    // aperture taper (strongest over weakest density), dB
  float maximum = 0.0f;  // strongest density
  bool densitiesValid = false;  // no density negative or undefined (zero is a density)
  bool valid = false;           // valid densities and a finite taper loss
};

// After every successful design: the spline of feed angle over aperture radius.
void apertureSetUp(const dialogue_design::DesignResult& design, ApertureWork& work);

// The analysis dialogue: subtended angle, then one taper-loss record per feed
// beamwidth, to the output file and the console, with an optional graph.
void apertureAnalysis(records::DialogueIo& io, const dialogue_design::DesignResult& design,
                      ApertureWork& work, graph::PlotDialogue& plots);

// Full angle in degrees that the lens rim subtends at the feed: from the lens
// radius and edge distance, which place the rim of the given face.
float subtendedAngle(float R, float D);
// The same for a design: for a given inner face as above; for a given outer
// face twice the feed angle of the synthesised inner face's rim sample.
float subtendedAngle(const dialogue_design::DesignResult& design);

// Exponent n of the feed power pattern cos^n(theta/2) that lies |LEVEL| dB
// below its peak at theta = BW/2 (BW > 0, in degrees).
float feedExponent(float BW, float LEVEL);

// Densities dens(1..N) for a feed of beamwidth BW (isotropic when BW <= 0)
// and exponent n, from the spline of apertureSetUp, and the figures they give.
// Leaves dens in absolute units. The taper loss integrates over the sample
// index for a given outer face (evenly spaced aperture radii) and over the
// aperture radius itself for a given inner face.
TaperFigures apertureFigures(ApertureWork& work, float BW, float n);

}  // namespace dialogue
