// Fixed-capacity arrays indexed from 1, so the algorithms keep their own
// indices (mirrored entries N+i-1 and N-i+1, node and segment numbers).
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>

namespace numeric {

// Whether an array is zeroed when it is made. Large tables that are always
// written before they are read are left unset, so that making them costs nothing.
enum class Init { Zeroed, Unset };

template <class T, std::size_t Capacity, Init init>
struct Storage1 {
  std::array<T, Capacity> values{};
};
template <class T, std::size_t Capacity>
struct Storage1<T, Capacity, Init::Unset> {
  std::array<T, Capacity> values;
};

template <class T, std::size_t Capacity, Init init = Init::Zeroed>
struct Array1 : Storage1<T, Capacity, init> {
  T& operator()(int32_t i) {
    assert(i >= 1 && static_cast<std::size_t>(i) <= Capacity);
    return this->values[static_cast<std::size_t>(i - 1)];
  }
  const T& operator()(int32_t i) const {
    assert(i >= 1 && static_cast<std::size_t>(i) <= Capacity);
    return this->values[static_cast<std::size_t>(i - 1)];
  }
  T* data() { return this->values.data(); }
  const T* data() const { return this->values.data(); }
  static constexpr int32_t capacity() { return static_cast<int32_t>(Capacity); }
};

// A 1-based view of a caller's array: at(i) is p[i-1].
template <class T>
struct View1 {
  T* p;
  T& operator()(int32_t i) const { return p[i - 1]; }
};

}  // namespace numeric
