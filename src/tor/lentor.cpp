#include "tor/lentor.h"

#include <array>
#include <string>
#include <string_view>

#include "records/format.h"
#include "tor/face_mesh.h"
#include "tor/tor_mesh.h"

namespace tor {

using records::CONSOLE_OUT;

namespace {

// Node numbers have five columns in the file, so at most 99999 nodes fit.
// Two grooved curved faces take 8 nodes per groove each: 16 * 6000 = 96000.
constexpr int32_t MAX_GROOVES = 6000;

constexpr std::array<std::string_view, 4> UNIT_TEXTS = {"in", "ft", "mm", "m "};

constexpr std::string_view GROOVE_GEOMETRY_PROMPT =
    " Enter groove geo (+1 outward, 0 balanced, -1 inward) (+1) ";

// The unit code, asked again until it names one of the four units.
int32_t readUnitCode(records::DialogueIo& io) {
  int32_t code = 0;
  io.askUntilAccepted(
      [&] {
        io.channels().prompt(CONSOLE_OUT, " Enter units: 1 in., 2 ft., 3 mm, 4 m ");
        io.replies().values(code);
      },
      [&] {
        return code >= 1 && code <= 4 ? records::accepted()
                                      : records::askAgain(" Units must be 1, 2, 3 or 4");
      });
  return code;
}

// The groove count, asked again while it would make the file too large to use.
int32_t readGrooveCount(records::DialogueIo& io) {
  int32_t count = 0;
  io.askUntilAccepted(
      [&] {
        io.channels().prompt(CONSOLE_OUT, " Enter number of grooves ");
        io.replies().values(count);
      },
      [&] {
        return count <= MAX_GROOVES
                   ? records::accepted()
                   : records::askAgain(" Too many grooves; at most " +
                                       std::to_string(MAX_GROOVES) + " per face");
      });
  return count;
}

// Depth, count and geometry of one face's grooves, with the face's offsets.
GrooveSet readGrooveSet(records::DialogueIo& io, FaceSide side, std::string_view depthPrompt) {
  float depth = 0.0f;
  float geometry = 0.0f;
  io.channels().prompt(CONSOLE_OUT, depthPrompt);
  io.replies().values(depth);
  const int32_t count = readGrooveCount(io);
  io.channels().prompt(CONSOLE_OUT, GROOVE_GEOMETRY_PROMPT);
  io.replies().values(geometry);
  return makeGrooveSet(side, depth, count, geometry);
}

// Opens the tor file under the name the user gives, before any other question.
void openTorFile(records::DialogueIo& io) {
  records::Channels& channels = io.channels();
  records::ReplyReader& replies = io.replies();
  channels.prompt(CONSOLE_OUT, " CHAMP tor file of lens design; Enter plot file ");
  const std::string field = replies.text(records::FILE_NAME_WIDTH);
  if (replies.fromReplyFile()) channels.write(CONSOLE_OUT, records::NL, field);
  channels.openWrite(records::TOR_FILE, records::trimmedName(field));
}

// Scale from design units to file units; a design of radius 0 cannot be
// scaled, and its coordinates are written as they are.
float readScale(records::DialogueIo& io, float R) {
  float radius = 0.0f;
  io.channels().prompt(CONSOLE_OUT, " Enter lens radius ");
  io.replies().values(radius);
  if (R == 0.0f) {
    io.channels().write(CONSOLE_OUT, " Design lens radius is 0; coordinates are not scaled");
    return 1.0f;
  }
  return radius / R;
}

}  // namespace

void LENTOR(records::DialogueIo& io, const dialogue_design::DesignResult& design) {
  LENTOR(io, design.half, design.N, design.lens.epsilon, design.lens.R);
}

void LENTOR(records::DialogueIo& io, const dialogue_design::HalfTables& half, int32_t N, float epsilon,
            float R) {
  if (N < 1 || N > dialogue_design::MAX_SAMPLES) {
    io.channels().write(CONSOLE_OUT, " No design samples to export");
    return;
  }
  openTorFile(io);
  const float S = readScale(io, R);
  const int32_t unitCode = readUnitCode(io);
  float axisOffset = 0.0f;
  io.channels().prompt(CONSOLE_OUT, " Enter Lens axis offset ");
  io.replies().values(axisOffset);
  const GrooveSet feedGrooves =
      readGrooveSet(io, FaceSide::Feed, " Enter focus side matching groove depth ");
  const GrooveSet radiationGrooves =
      readGrooveSet(io, FaceSide::Radiation, " Enter radiation side matching groove depth ");

  TorMesh mesh(io.channels());
  mesh.BeginTorFile(axisOffset, epsilon);
  // The specified face of a flat-face design is the flat one, and it is
  // meshed first; every other face is curved.
  const bool flatDesign = half.surfaceType == 1;
  const bool feedFlat = flatDesign && half.side == 1;
  const bool radiationFlat = flatDesign && half.side == 2;
  auto meshFeed = [&] {
    return feedFlat ? MeshFlatFace(mesh, half.z1, half.r1, N, S, feedGrooves)
                    : MeshCurvedFace(mesh, half.z1, half.r1, N, S, feedGrooves);
  };
  auto meshRadiation = [&] {
    return radiationFlat ? MeshFlatFace(mesh, half.z2, half.r2, N, S, radiationGrooves)
                         : MeshCurvedFace(mesh, half.z2, half.r2, N, S, radiationGrooves);
  };
  int32_t feedLast = 0;
  int32_t radiationLast = 0;
  if (radiationFlat) {
    radiationLast = meshRadiation();
    feedLast = meshFeed();
  } else {
    feedLast = meshFeed();
    radiationLast = meshRadiation();
  }
  // The rim closes the outline only where the two faces end at different z.
  if (half.z1(N) != half.z2(N)) mesh.AddLinearSegment(feedLast, radiationLast);
  mesh.FinishTorFile(UNIT_TEXTS[static_cast<size_t>(unitCode - 1)]);
}

}  // namespace tor
