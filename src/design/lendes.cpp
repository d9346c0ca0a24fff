#include "design/lendes.h"

#include "design/design_table.h"
#include "design/synthesis.h"
#include "tor/lentor.h"
#include "records/format.h"

namespace design {
namespace {

using records::CONSOLE_OUT;
using records::F;
using records::NL;
using records::OUTPUT_FILE;

// One record to the console, then the same record to the output file.
template <class... Parts>
void toConsoleAndFile(records::Channels& channels, const Parts&... parts) {
  channels.write(CONSOLE_OUT, parts...);
  channels.write(OUTPUT_FILE, parts...);
}

// Sides other than 1 and 2 describe no lens: the question is asked again.
int32_t askSide(records::Channels& channels, records::ReplyReader& replies) {
  channels.write(CONSOLE_OUT, " Spherical or Flat Surface Lens Design");
  int32_t side = 0;
  for (;;) {
    channels.prompt(CONSOLE_OUT, " Enter specify 1 inner, 2 outer surface ");
    replies.values(side);
    if (side == 1 || side == 2) return side;
  }
}

// Surface types other than 1 and 2 are asked again.
int32_t askSurfaceType(records::Channels& channels, records::ReplyReader& replies) {
  int32_t type = 0;
  for (;;) {
    channels.prompt(CONSOLE_OUT, " Enter Specified Surface: 1)Flat, 2)Spherical ");
    replies.values(type);
    if (type == 1 || type == 2) return type;
  }
}

// Asks the questions up to the surface type and sphere centre, writing the
// dielectric constant and the given side to the output file on the way.
DesignParameters askLens(records::Channels& channels, records::ReplyReader& replies) {
  DesignParameters lens;
  lens.side = askSide(channels, replies);
  channels.prompt(CONSOLE_OUT, " Enter Lens Dielectric Constant ");
  replies.values(lens.epsilon);
  channels.write(OUTPUT_FILE, NL, " Spherical or Flat Surface Lens Design", NL,
                 " Lens Dielectric Constant:      ", F(8, 3, lens.epsilon), NL);
  channels.write(OUTPUT_FILE, lens.side == 1 ? " Inner (Feed) Side Specified"
                                             : " Outer (Radiation) Side Specified");
  channels.prompt(CONSOLE_OUT, " Enter Lens Radius, Edge Dist. from Feed ");
  replies.values(lens.R, lens.D);
  channels.prompt(CONSOLE_OUT, " Enter edge thickness along ray ");
  replies.values(lens.T);
  lens.surfaceType = askSurfaceType(channels, replies);
  if (lens.surfaceType == 2) {
    channels.prompt(CONSOLE_OUT, " Enter Distance from Feed to Sphere Center ");
    replies.values(lens.C);
    if (lens.C > lens.D) lens.surfaceType = 3;
  }
  return lens;
}

// The sphere as seen from the side it faces: an inner face curving away from
// the feed (type 2) is concave, one curving towards it (type 3) convex; an
// outer face is convex with the centre inside the lens (type 2) and concave
// with the centre beyond the rim (type 3).
const char* sphereRadiusLabel(const DesignParameters& lens) {
  const bool concave = (lens.side == 1) == (lens.surfaceType == 2);
  return concave ? " Concave Sphere Radius:         " : " Convex Sphere Radius:          ";
}

void writeParameters(records::Channels& channels, const DesignParameters& lens,
                     const DerivedQuantities& derived) {
  channels.write(OUTPUT_FILE, NL, " Lens Radius:                         ", F(8, 3, lens.R), NL,
                 " Edge Distance from Feed:             ", F(8, 3, lens.D), NL,
                 " Edge thickness along ray:            ", F(8, 3, lens.T));
  if (lens.surfaceType == 1) {
    channels.write(OUTPUT_FILE, " Flat Surface");
  } else {
    channels.write(OUTPUT_FILE, " Distance from Feed to Sphere Center: ", F(8, 3, lens.C));
    toConsoleAndFile(channels, sphereRadiusLabel(lens), F(8, 3, derived.Rs));
  }
  channels.write(OUTPUT_FILE, " Center Thickness:                    ", F(8, 3, derived.Tc));
}

// Asks for the radial step until it gives between 1 and MAX_SAMPLES samples.
int32_t askStep(records::Channels& channels, records::ReplyReader& replies, float R, float Tc,
                float& h) {
  for (;;) {
    channels.prompt(CONSOLE_OUT, " Center Thickness:                    ", F(8, 3, Tc), NL,
                    " Enter Design Radial Step Size ");
    replies.values(h);
    const int32_t N = sampleCount(R, h);
    if (N >= 1 && N <= MAX_SAMPLES) return N;
  }
}

void writeRows(records::Channels& channels, const HalfTables& half, const Samples& pathLength,
               int32_t samples) {
  for (int32_t i = 1; i <= samples; ++i) {
    writeTableRow(channels, CONSOLE_OUT, half, pathLength, i);
    writeTableRow(channels, OUTPUT_FILE, half, pathLength, i);
  }
}

}  // namespace

void LENDES(records::Channels& channels, records::ReplyReader& replies, LensProfile& profile,
            HalfTables& half) {
  profile.FAIL = 0;
  const DesignParameters lens = askLens(channels, replies);
  const DerivedQuantities derived = deriveQuantities(lens);
  profile.epsilon = lens.epsilon;
  profile.R = lens.R;
  profile.D = lens.D;
  writeParameters(channels, lens, derived);

  float h = 0.0f;
  const int32_t N = askStep(channels, replies, lens.R, derived.Tc, h);
  writeTableHeader(channels, OUTPUT_FILE);
  writeTableHeader(channels, CONSOLE_OUT);

  Samples pathLength;
  const SynthesisResult result = synthesize(lens, derived, h, N, profile, half, pathLength);
  writeRows(channels, half, pathLength, result.samples);
  if (!result.converged) {
    toConsoleAndFile(channels, " Design Does not Converge");
    profile.FAIL = 1;
    return;
  }

  channels.write(CONSOLE_OUT, " Write CHAMP tor file of design? ");
  int32_t answer = 0;
  if (records::NYES(replies, answer) == 1) {
    tor::LENTOR(channels, replies, half, N, lens.epsilon, lens.R);
  }
}

}  // namespace design
