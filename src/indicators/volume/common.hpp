// Helpers shared by the volume indicators.
#pragma once

#include <cstddef>
#include <initializer_list>

#include "indicators/internal.hpp"

namespace indicators_core::volume::detail {

// True when every series is as long as the first. The volume indicators
// answer unequal inputs with an empty series rather than an error value.
inline bool same_lengths(std::initializer_list<SeriesView> series) {
  const std::size_t n = series.begin()->size();
  for (SeriesView s : series) {
    if (s.size() != n) return false;
  }
  return true;
}

}  // namespace indicators_core::volume::detail
