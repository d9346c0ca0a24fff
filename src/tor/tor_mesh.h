// The tor file writer: the axis-offset variable, then the body-of-revolution
// mesh of the lens profile with its node table and its linear and cubic
// segment tables, written on channel 43.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "records/channels.h"

namespace tor {

// Segments are written after the node table, so they wait here until the
// file is finished. The tables start with room for 15001 entries and grow
// beyond that, so no segment is ever lost.
inline constexpr int32_t SEGMENT_TABLE_ROOM = 15001;

class TorMesh {
 public:
  // The tor file must already be open on channel 43.
  explicit TorMesh(records::Channels& channels);

  // Writes the ZLOFF variable and the mesh header up to the opening of the
  // node table; every count starts from zero.
  void BeginTorFile(float axisOffset, float epsilon);
  // Writes the node's row at once and returns its number (1, 2, 3, ...).
  // z is relative to ZLOFF; both coordinates are in file units.
  int32_t AddNode(float z, float r);
  void AddLinearSegment(int32_t startNode, int32_t endNode);
  void AddCubicSegment(int32_t first, int32_t second, int32_t third, int32_t fourth);
  // Writes both segment tables and the length unit ("in", "ft", "mm", "m "),
  // then closes the file.
  void FinishTorFile(std::string_view unitText);

  int32_t nodeCount() const { return nodeCount_; }
  int32_t linearCount() const { return static_cast<int32_t>(linear_.size()); }
  int32_t cubicCount() const { return static_cast<int32_t>(cubic_.size()); }

 private:
  records::Channels& channels_;
  int32_t nodeCount_ = 0;
  std::vector<std::array<int32_t, 2>> linear_;
  std::vector<std::array<int32_t, 4>> cubic_;
};

}  // namespace tor
