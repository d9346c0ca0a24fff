#include "design/lendes.h"

namespace design {

void LENDES(records::Channels&, records::ReplyReader&, LensProfile& profile, HalfTables&) {
  profile.FAIL = 1;
}

}  // namespace design
