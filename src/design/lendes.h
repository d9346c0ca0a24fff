// The design dialogue and the synthesis of the unspecified face.
#pragma once

#include "design/design_result.h"
#include "records/dialogue_io.h"

namespace design {

// Runs one design: asks its questions from the reply unit, traces the faces,
// writes the design table from the result to the console and the output file
// (channel 66), says on the console why a design cannot be built or did not
// converge, and asks whether the tor export is wanted.
void LENDES(records::DialogueIo& io, DesignResult& result);

}  // namespace design
