// The design dialogue and the synthesis of the unspecified face.
#pragma once

#include "design/lens_profile.h"
#include "records/channels.h"
#include "records/replies.h"

namespace design {

// Runs one design: asks its questions from the reply unit, writes the design
// table to the console and the output file (channel 66), fills the profile and
// the half tables, and offers the tor export.
void LENDES(records::Channels& channels, records::ReplyReader& replies, LensProfile& profile,
            HalfTables& half);

}  // namespace design
