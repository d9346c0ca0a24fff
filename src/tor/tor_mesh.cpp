/*
 * Writes the tor file in one pass. BeginTorFile writes the ZLOFF variable and the mesh header and
 * resets every count. AddNode writes each node row at once and numbers it. Segments wait in
 * vectors because their tables follow the node table. FinishTorFile writes both segment tables,
 * numbering their rows from 1, then the unit, and closes the channel. The calls must come in that
 * order: Begin, then nodes and segments, then Finish.
 */
#include "tor/tor_mesh.h"

#include <string>

#include "records/format.h"

namespace tor {

using records::A;
using records::E;
using records::FieldE;
using records::FieldI;
using records::FieldX;
using records::I;
using records::NL;
using records::TOR_FILE;
using records::X;

namespace {

// Every segment carries the same four trailing values.
constexpr std::string_view SEGMENT_TAIL = "  0   1   -1.0   0.0";
// A node's z: the axis offset's name and the value, quoted.
constexpr std::string_view Z_HEAD = "  \"ref(ZLOFF)+";
// Closes the quoted z expression that Z_HEAD opens.
constexpr std::string_view QUOTE = "\"";

}  // namespace

TorMesh::TorMesh(records::Channels& channels) : channels_(channels) {
  // Reserving room spares reallocation up to SEGMENT_TABLE_ROOM entries; past that the vectors
  // still grow.
  linear_.reserve(SEGMENT_TABLE_ROOM);
  cubic_.reserve(SEGMENT_TABLE_ROOM);
}

void TorMesh::BeginTorFile(float axisOffset, float epsilon) {
  // The counts reset here, so one TorMesh can write a second file after a first.
  nodeCount_ = 0;
  linear_.clear();
  cubic_.clear();
  channels_.write(TOR_FILE, "ZLOFF  real_variable", NL, "(", NL, "  value", X(11), " : ",
                  E(12, 4, axisOffset), NL, ")", NL);
  channels_.write(TOR_FILE, "horn_bor_mesh_lens   bor_mesh", NL, "(", NL, "  regions", X(9),
                  " : table", NL, "    (", NL, X(5), I(4, 1), E(15, 5, epsilon),
                  E(15, 5, 1.0f), E(15, 5, 0.0f), NL, X(5), "),", NL, "  nodes", X(13),
                  ": table", NL, X(3), " (");
}

int32_t TorMesh::AddNode(float z, float r) {
  nodeCount_ = nodeCount_ + 1;
  // The z value sits inside the quoted expression after "ref(ZLOFF)+", so the file reads it
  // relative to the axis offset.
  channels_.write(TOR_FILE, FieldX{4}, FieldI{5, nodeCount_}, Z_HEAD,
                  FieldE{12, 4, z}, QUOTE, FieldX{3}, FieldE{12, 4, r});
  return nodeCount_;
}

void TorMesh::AddLinearSegment(int32_t startNode, int32_t endNode) {
  linear_.push_back({startNode, endNode});
}

void TorMesh::AddCubicSegment(int32_t first, int32_t second, int32_t third, int32_t fourth) {
  cubic_.push_back({first, second, third, fourth});
}

void TorMesh::FinishTorFile(std::string_view unitText) {
  channels_.write(TOR_FILE, "  ),", NL, "  linear_segments  : table", NL, X(4), "(");
  int32_t k = 0;
  // A row's number k is the segment's place in the order of adding, while its node numbers are
  // those AddNode returned.
  for (const auto& segment : linear_) {
    k = k + 1;
    channels_.write(TOR_FILE, FieldX{5}, FieldI{6, k}, FieldI{6, segment[0]},
                    FieldI{6, segment[1]}, SEGMENT_TAIL);
  }
  channels_.write(TOR_FILE, "  ),", NL, "  cubic_segments   : table", NL, X(3), " (");
  k = 0;
  for (const auto& segment : cubic_) {
    k = k + 1;
    channels_.write(TOR_FILE, FieldX{5}, FieldI{6, k}, FieldI{6, segment[0]},
                    FieldI{6, segment[1]}, FieldI{6, segment[2]}, FieldI{6, segment[3]},
                    SEGMENT_TAIL);
  }
  channels_.write(TOR_FILE, X(4), "),", NL, "  length_unit", X(5), " : ", A(2, unitText), NL,
                  "  )");
  // After this the mesh writes nothing more until the channel is opened again and BeginTorFile is
  // called.
  channels_.close(TOR_FILE);
}

}  // namespace tor
