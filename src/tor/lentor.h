// Export of a design as a grooved body-of-revolution mesh in a tor file.
#pragma once

#include <cstdint>

#include "dialogue_design/design_result.h"
#include "dialogue_design/lens_profile.h"
#include "records/dialogue_io.h"

namespace tor {

// Asks the export questions, writes the tor file on channel 43 and closes it.
// The half tables carry the design's side and surface type.
void LENTOR(records::DialogueIo& io, const dialogue_design::HalfTables& half, int32_t N, float epsilon,
            float R);
// The same for a design just made.
void LENTOR(records::DialogueIo& io, const dialogue_design::DesignResult& design);

}  // namespace tor
