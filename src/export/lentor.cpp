/*
 * Defines tor::LENTOR over channels, a reply reader and half tables.
 */
#include "export/lentor.h"

namespace tor {

void LENTOR(records::Channels&, records::ReplyReader&, const design::HalfTables&, int32_t, float,
            float) {}

}  // namespace tor
