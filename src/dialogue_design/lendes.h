// The design dialogue and the synthesis of the unspecified face.
#pragma once

#include "dialogue_design/design_result.h"
#include "records/dialogue_io.h"

namespace dialogue_design {

// Runs one design: asks its questions from the reply unit, traces the faces,
// writes the design table from the result to the console and the output file
// (channel 66), says on the console why a design cannot be built or did not
// converge, and asks whether the tor export is wanted.
void LENDES(records::DialogueIo& io, DesignResult& result);

}  // namespace dialogue_design
