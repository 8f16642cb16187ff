#include "indicators/momentum/stochastic_oscillator.hpp"

#include <cmath>
#include <limits>

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"
#include "indicators/momentum/common.hpp"

namespace indicators_core::momentum {

StochResult stochastic_oscillator(SeriesView highs, SeriesView lows, SeriesView closes,
                                  const std::optional<StochConfig>& config) {
  const std::size_t n = highs.size();
  if (lows.size() != n || closes.size() != n) return {};
  // A zero period falls back to the default, as an absent one does.
  std::size_t kp = config && config->k_period ? *config->k_period : 0;
  std::size_t dp = config && config->d_period ? *config->d_period : 0;
  if (kp == 0) kp = kStochDefaultK;
  if (dp == 0) dp = kStochDefaultD;

  using velmora_core::kNaN;
  StochResult out{make_series(n, kNaN), make_series(n, kNaN)};
  if (kp > n) return out;

  // One pass: the highest high and lowest low of each full window (monotonic
  // queues of non-NaN indices, ties keeping the oldest), %K, and %D as the
  // running average of %K from index kp - 1 on (NaN while a NaN %K is in its
  // window).
  const double* h = highs.data();
  const double* l = lows.data();
  const double* c = closes.data();
  double* k = out.k.data();
  double* d = out.d.data();
  kernels::IndexRing high_queue(kp + 1);
  kernels::IndexRing low_queue(kp + 1);
  const std::size_t first = kp - 1;
  const bool with_d = dp <= n - first;
  const double dpf = static_cast<double>(dp);
  double sum = 0.0;
  std::size_t nan_count = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (!std::isnan(h[i])) {
      while (!high_queue.empty() && h[i] > h[high_queue.back()]) high_queue.pop_back();
      high_queue.push_back(i);
    }
    if (!std::isnan(l[i])) {
      while (!low_queue.empty() && l[i] < l[low_queue.back()]) low_queue.pop_back();
      low_queue.push_back(i);
    }
    if (i < first) continue;
    const std::size_t s = i - first;
    while (!high_queue.empty() && high_queue.front() < s) high_queue.pop_front();
    while (!low_queue.empty() && low_queue.front() < s) low_queue.pop_front();
    const double hh = !high_queue.empty() ? h[high_queue.front()] : -std::numeric_limits<double>::infinity();
    const double ll = !low_queue.empty() ? l[low_queue.front()] : std::numeric_limits<double>::infinity();
    const double range = hh - ll;
    if (range > 1e-10) k[i] = (c[i] - ll) / range * 100.0;

    if (!with_d) continue;
    const std::size_t j = i - first;  // position in the %K line from index kp - 1
    if (std::isnan(k[i])) {
      ++nan_count;
    } else {
      sum += k[i];
    }
    if (j >= dp) {
      const double leaving = k[i - dp];
      if (std::isnan(leaving)) {
        --nan_count;
      } else {
        sum -= leaving;
      }
    }
    if (j + 1 >= dp && nan_count == 0) d[i] = sum / dpf;
  }
  return out;
}

}  // namespace indicators_core::momentum
