// The record fields on any width, decimal count and value: each gives a field
// of exactly its width (empty for a width of 0 or less), and the free-form
// echo of a real reads back to the same real.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "records/format.h"

namespace {

template <class T>
T take(const uint8_t*& data, size_t& size) {
  T value{};
  const size_t n = size < sizeof(T) ? size : sizeof(T);
  std::memcpy(&value, data, n);
  data += n;
  size -= n;
  return value;
}

void expectWidth(const std::string& field, int w) {
  if (field.size() != static_cast<size_t>(w > 0 ? w : 0)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int w = take<int16_t>(data, size) % 512;
  const int d = take<int16_t>(data, size) % 512;
  const float real = take<float>(data, size);
  const int32_t whole = take<int32_t>(data, size);
  const std::string text(reinterpret_cast<const char*>(data), size);

  expectWidth(records::F(w, d, real), w);
  expectWidth(records::E(w, d, real), w);
  expectWidth(records::I(w, whole), w);
  expectWidth(records::A(w, text), w);
  expectWidth(records::X(w), w);
  // A large width with a huge decimal count is refused without a conversion.
  expectWidth(records::F(w, d * 1000000, real), w);

  if (std::isfinite(real)) {
    const float back = std::strtof(records::freeValue(real).c_str(), nullptr);
    if (std::memcmp(&back, &real, sizeof real) != 0) std::abort();
  }
  if (std::atoll(records::freeValue(whole).c_str()) != whole) std::abort();
  return 0;
}
