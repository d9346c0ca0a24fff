// A double as text in the fewest digits that read back to the same double,
// for files that hand numbers on to other programs and for messages.
#pragma once

#include <string>

namespace numeric {

void appendShortest(std::string& out, double value);
std::string shortest(double value);

}  // namespace numeric
