#include "indicators/momentum/common.hpp"

#include <cmath>
#include <limits>
#include <vector>

#include "core/numeric.hpp"

namespace indicators_core::momentum::detail {

Series rolling_min(SeriesView values, std::size_t window) {
  const std::size_t n = values.size();
  Series out(n, velmora_core::kNaN);
  if (window == 0 || window > n) return out;
  // Monotonic queue of non-NaN indices, smallest first; ties keep the oldest.
  std::vector<std::size_t> queue(n);
  std::size_t head = 0;
  std::size_t tail = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double x = values[i];
    if (!std::isnan(x)) {
      while (tail > head && x < values[queue[tail - 1]]) --tail;
      queue[tail++] = i;
    }
    if (i + 1 < window) continue;
    const std::size_t s = i + 1 - window;
    while (tail > head && queue[head] < s) ++head;
    out[i] = tail > head ? values[queue[head]] : std::numeric_limits<double>::infinity();
  }
  return out;
}

Series signal_from_first_defined(SeriesView line, std::size_t period) {
  const std::size_t n = line.size();
  Series out(n, velmora_core::kNaN);
  std::size_t j = 0;
  while (j < n && std::isnan(line[j])) ++j;
  if (j == n) return out;
  const Series tail = ema_internal(line.subspan(j), period);
  for (std::size_t k = 0; k < tail.size(); ++k) out[j + k] = tail[k];
  return out;
}

Series difference(SeriesView a, SeriesView b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  Series out(n, velmora_core::kNaN);
  for (std::size_t i = 0; i < n; ++i) {
    if (!std::isnan(a[i]) && !std::isnan(b[i])) out[i] = a[i] - b[i];
  }
  return out;
}

}  // namespace indicators_core::momentum::detail
