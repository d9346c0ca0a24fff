// Aperture distribution, aperture taper and amplitude taper loss of a design
// for a feed of given beamwidth.
#pragma once

#include <cstdint>

#include "design/lens_profile.h"
#include "graph/plot_dialogue.h"
#include "records/channels.h"
#include "records/one_based.h"
#include "records/replies.h"

namespace dialogue {

// Work arrays kept from one design to the next (entries 1..N used).
struct ApertureWork {
  design::Entries theta;  // feed angle of each ray, radians
  design::Entries rho;    // radius where the ray leaves the radiation-side face
  design::Entries B, C, D;  // spline of theta over rho
  design::Entries dens;   // aperture power density, later in dB below the maximum
  design::Entries work;   // integrand samples
};

// After every successful design: the spline of feed angle over aperture radius.
void apertureSetUp(const design::LensProfile& profile, ApertureWork& work);

// The analysis dialogue: subtended angle, then one taper-loss record per feed
// beamwidth, to the output file and the console, with an optional graph.
void apertureAnalysis(records::Channels& channels, records::ReplyReader& replies,
                      const design::LensProfile& profile, ApertureWork& work,
                      graph::PlotDialogue& plots);

// Value at X of the polynomial of degree NP-1 through (XA(k), YA(k)).
float ALGIP(float X, const float* XA, const float* YA, int32_t NP);

}  // namespace dialogue
