// Records of the design table: its header and one row per sample.
#pragma once

#include <cstdint>

#include "dialogue_design/lens_profile.h"
#include "records/channels.h"

namespace dialogue_design {

void writeTableHeader(records::Channels& channels, int32_t channel);

// Sample i: feed-side z and radius, radiation-side z and radius, path length.
void writeTableRow(records::Channels& channels, int32_t channel, const HalfTables& half,
                   const Samples& pathLength, int32_t i);
// The same row on two channels (the console and the output file), built once.
void writeTableRow(records::Channels& channels, int32_t first, int32_t second,
                   const HalfTables& half, const Samples& pathLength, int32_t i);

}  // namespace dialogue_design
