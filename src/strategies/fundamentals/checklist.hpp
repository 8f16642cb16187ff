// Scoring helpers shared by the fundamental strategies.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>

namespace strategies_core::fundamentals {

// 1 when at least `min_met` of the criteria hold (0 makes every record pass),
// else 0.
inline std::int8_t checklist(std::initializer_list<bool> criteria, std::uint32_t min_met) {
  std::uint64_t met = 0;
  for (bool c : criteria) met += c ? 1 : 0;
  return met >= min_met ? 1 : 0;
}

// a / b when both are present and the denominator passes the guard
// (nonzero, or positive where `positive_only`); nullopt otherwise.
inline std::optional<double> ratio(std::optional<double> a, std::optional<double> b, bool positive_only = false) {
  if (!a || !b) return std::nullopt;
  if (positive_only ? !(*b > 0.0) : *b == 0.0) return std::nullopt;
  return *a / *b;
}

}  // namespace strategies_core::fundamentals
