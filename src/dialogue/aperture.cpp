#include "dialogue/aperture.h"

namespace dialogue {

void apertureSetUp(const design::LensProfile&, ApertureWork&) {}

void apertureAnalysis(records::Channels&, records::ReplyReader&, const design::LensProfile&,
                      ApertureWork&, graph::PlotDialogue&) {}

float ALGIP(float, const float*, const float*, int32_t) { return 0.0f; }

}  // namespace dialogue
