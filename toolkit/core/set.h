// A small set of enumeration values, for properties such as anchors, shift keys and dialog buttons.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace tk {

template <class E>
class Set {
 public:
  constexpr Set() = default;
  constexpr Set(std::initializer_list<E> items) {
    for (E item : items) Include(item);
  }

  constexpr bool Contains(E item) const { return (bits_ & Bit(item)) != 0; }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr Set& Include(E item) {
    bits_ |= Bit(item);
    return *this;
  }
  constexpr bool operator==(const Set&) const = default;

 private:
  static constexpr std::uint32_t Bit(E item) { return std::uint32_t{1} << static_cast<unsigned>(item); }
  std::uint32_t bits_ = 0;
};

}  // namespace tk
