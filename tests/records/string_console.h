// A console fed from a string, its output kept for inspection.
#pragma once

#include <sstream>
#include <string>

#include "records/replies.h"

namespace recordstest {

struct Console {
  std::istringstream in;
  std::ostringstream out;
  records::Channels channels{in, out};
  records::ReplyReader replies{channels};
  explicit Console(const std::string& typed) : in(typed) {}
};

}  // namespace recordstest
