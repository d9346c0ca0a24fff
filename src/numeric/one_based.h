// Fixed-capacity arrays indexed from 1, so the algorithms keep their own
// indices (mirrored entries N+i-1 and N-i+1, node and segment numbers).
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>

namespace numeric {

template <class T, std::size_t Capacity>
struct Array1 {
  std::array<T, Capacity> values{};

  T& operator()(int32_t i) {
    assert(i >= 1 && static_cast<std::size_t>(i) <= Capacity);
    return values[static_cast<std::size_t>(i - 1)];
  }
  const T& operator()(int32_t i) const {
    assert(i >= 1 && static_cast<std::size_t>(i) <= Capacity);
    return values[static_cast<std::size_t>(i - 1)];
  }
  T* data() { return values.data(); }
  const T* data() const { return values.data(); }
  static constexpr int32_t capacity() { return static_cast<int32_t>(Capacity); }
};

// A 1-based view of a caller's array: at(i) is p[i-1].
template <class T>
struct View1 {
  T* p;
  T& operator()(int32_t i) const { return p[i - 1]; }
};

}  // namespace numeric
