#include "dialogue_design/lendes.h"

#include "dialogue_design/design_table.h"
#include "records/format.h"

namespace dialogue_design {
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
int32_t askSide(records::DialogueIo& io) {
  io.channels().write(CONSOLE_OUT, " Spherical or Flat Surface Lens Design");
  int32_t side = 0;
  io.askUntilAccepted(
      [&] {
        io.channels().prompt(CONSOLE_OUT, " Enter specify 1 inner, 2 outer surface ");
        io.replies().values(side);
      },
      [&] { return side == 1 || side == 2 ? records::accepted() : records::askAgain(); });
  return side;
}

// Surface types other than 1 and 2 are asked again.
int32_t askSurfaceType(records::DialogueIo& io) {
  int32_t type = 0;
  io.askUntilAccepted(
      [&] {
        io.channels().prompt(CONSOLE_OUT, " Enter Specified Surface: 1)Flat, 2)Spherical ");
        io.replies().values(type);
      },
      [&] { return type == 1 || type == 2 ? records::accepted() : records::askAgain(); });
  return type;
}

// Asks the questions up to the surface type and sphere centre, writing the
// dielectric constant and the given side to the output file on the way.
DesignParameters askLens(records::DialogueIo& io) {
  records::Channels& channels = io.channels();
  records::ReplyReader& replies = io.replies();
  DesignParameters lens;
  lens.side = askSide(io);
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
  lens.surfaceType = askSurfaceType(io);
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
int32_t askStep(records::DialogueIo& io, float R, float Tc, float& h) {
  int32_t N = 0;
  io.askUntilAccepted(
      [&] {
        io.channels().prompt(CONSOLE_OUT, " Center Thickness:                    ", F(8, 3, Tc),
                             NL, " Enter Design Radial Step Size ");
        io.replies().values(h);
        N = sampleCount(R, h);
      },
      [&] { return N >= 1 && N <= MAX_SAMPLES ? records::accepted() : records::askAgain(); });
  return N;
}

void writeRows(records::Channels& channels, const DesignResult& result) {
  for (int32_t i = 1; i <= result.traced; ++i) {
    writeTableRow(channels, CONSOLE_OUT, OUTPUT_FILE, result.half, result.pathLength, i);
  }
}

// One console line naming why the design did not converge, where it can be told.
void explainFailure(records::Channels& channels, const DesignResult& result) {
  const DesignFailure& failure = *result.failure;
  switch (failure.cause) {
    case FailureCause::DielectricDiverges:
      channels.write(CONSOLE_OUT, " The design iteration cannot converge for dielectric constant ",
                     records::freeValue(result.lens.epsilon));
      break;
    case FailureCause::DielectricTooSlow:
      channels.write(CONSOLE_OUT, " The design iteration converges too slowly for dielectric"
                     " constant ", records::freeValue(result.lens.epsilon));
      break;
    case FailureCause::IterationDiverges:
      channels.write(CONSOLE_OUT, " The design iteration cannot converge at sample radius",
                     F(8, 3, failure.radius));
      break;
    case FailureCause::IterationTooSlow:
      channels.write(CONSOLE_OUT, " The design iteration converges too slowly at sample radius",
                     F(8, 3, failure.radius));
      break;
    case FailureCause::BeyondSphere:
      channels.write(CONSOLE_OUT, " Sample radius", F(8, 3, failure.radius),
                     " lies beyond the sphere radius", F(8, 3, result.derived.Rs));
      break;
    case FailureCause::Unknown:
      break;
  }
}

}  // namespace

void LENDES(records::DialogueIo& io, DesignResult& result) {
  records::Channels& channels = io.channels();
  LensProfile& profile = result.profile;
  profile.FAIL = 0;
  result.exportWanted = false;
  result.lens = askLens(io);
  result.derived = deriveQuantities(result.lens);
  profile.epsilon = result.lens.epsilon;
  profile.R = result.lens.R;
  profile.D = result.lens.D;
  writeParameters(channels, result.lens, result.derived);

  result.N = askStep(io, result.lens.R, result.derived.Tc, result.h);
  writeTableHeader(channels, OUTPUT_FILE);
  writeTableHeader(channels, CONSOLE_OUT);

  traceDesign(result);
  writeRows(channels, result);
  if (result.hidden) {
    channels.write(CONSOLE_OUT, " Feed-side face is hidden from the feed beyond radius",
                   F(8, 3, result.hidden->radius));
  }
  if (!result.converged()) {
    toConsoleAndFile(channels, " Design Does not Converge");
    explainFailure(channels, result);
    profile.FAIL = 1;
    return;
  }

  const auto askExport = [&] { channels.write(CONSOLE_OUT, " Write CHAMP tor file of design? "); };
  askExport();
  int32_t answer = 0;
  result.exportWanted = records::NYES(io.replies(), answer, askExport) == 1;
}

}  // namespace dialogue_design
