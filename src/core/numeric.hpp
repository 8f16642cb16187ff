// Small numeric helpers shared by every layer.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace velmora_core {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Saturating double -> integer conversions: NaN gives 0, values beyond the
// range give the nearest bound. Every double -> index conversion goes here.
template <class Int>
constexpr Int saturating_cast(double x) {
  if (std::isnan(x)) return 0;
  constexpr double lo = static_cast<double>(std::numeric_limits<Int>::min());
  constexpr double hi = static_cast<double>(std::numeric_limits<Int>::max());
  if (x <= lo) return std::numeric_limits<Int>::min();
  if (x >= hi) return std::numeric_limits<Int>::max();
  return static_cast<Int>(x);
}

// a + b on sizes without wrapping (saturates at SIZE_MAX).
constexpr std::size_t sat_add(std::size_t a, std::size_t b) {
  return a > std::numeric_limits<std::size_t>::max() - b ? std::numeric_limits<std::size_t>::max() : a + b;
}

// Caps a 64-bit count at the largest unsigned 32-bit value.
constexpr std::uint32_t cap_u32(std::uint64_t v) {
  return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(v);
}

}  // namespace velmora_core
