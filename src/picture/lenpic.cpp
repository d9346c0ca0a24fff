#include "picture/lenpic.h"

namespace picture {

void LENPIC(records::Channels&, records::ReplyReader&, plot::PlotDevice&, const float*,
            const float*, const float*, const float*, int32_t) {}

}  // namespace picture
