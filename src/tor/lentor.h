// Export of a design as a grooved body-of-revolution mesh in a tor file.
#pragma once

#include <cstdint>

#include "design/lens_profile.h"
#include "records/channels.h"
#include "records/replies.h"

namespace tor {

// Asks the export questions, writes the tor file on channel 43 and closes it.
// The half tables carry the design's side and surface type.
void LENTOR(records::Channels& channels, records::ReplyReader& replies,
            const design::HalfTables& half, int32_t N, float epsilon, float R);

}  // namespace tor
