#include "indicators/momentum/larsson.hpp"

#include <cmath>
#include <utility>

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"

namespace indicators_core::momentum {

namespace {

// The state of a bar from its four averages (in kLarssonPeriods' order): 0
// while one is undefined, 1 where they disagree, 2 where all lie below.
std::uint8_t state_of(double a15, double a19, double a25, double a29) {
  if (std::isnan(a15) || std::isnan(a19) || std::isnan(a25) || std::isnan(a29)) return 0;
  const bool x = a15 < a29;
  const bool y = a15 < a19;
  const bool z = a25 < a29;
  if (y != x || z != x) return 1;
  return x ? 2 : 0;
}

}  // namespace

LarssonResult larsson(SeriesView highs, SeriesView lows) {
  const std::size_t n = highs.size();
  Series mid(n);
  for (std::size_t i = 0; i < n; ++i) mid[i] = i < lows.size() ? (highs[i] + lows[i]) * 0.5 : velmora_core::kNaN;

  // Up to the bar where the longest average starts, each average as
  // smma_internal computes it; from there on the four recursions
  // (previous * (p - 1) + value) / p (a value equal to the average keeping
  // it) advance together, two to a vector, the
  // same operations in each lane.
  constexpr std::size_t kLongest = kLarssonPeriods[3];
  static_assert(kLarssonPeriods[0] < kLarssonPeriods[1] && kLarssonPeriods[1] < kLarssonPeriods[2] &&
                kLarssonPeriods[2] < kLongest);
  const std::size_t head = std::min(n, kLongest);
  const SeriesView start(mid.data(), head);
  Series a15 = smma_internal(start, kLarssonPeriods[0]);
  const Series a19 = smma_internal(start, kLarssonPeriods[1]);
  const Series a25 = smma_internal(start, kLarssonPeriods[2]);
  Series a29 = smma_internal(start, kLarssonPeriods[3]);

  LarssonResult out;
  out.signal.resize(n);
  for (std::size_t i = 0; i < head; ++i) out.signal[i] = state_of(a15[i], a19[i], a25[i], a29[i]);
  a15.resize(n);
  a29.resize(n);
  if (head == kLongest) {
    using kernels::v2d;
    const auto as_double = [](std::size_t p) { return static_cast<double>(p); };
    const v2d p_low = {as_double(kLarssonPeriods[0]), as_double(kLarssonPeriods[1])};
    const v2d p_high = {as_double(kLarssonPeriods[2]), as_double(kLongest)};
    const v2d p_low_m1 = {as_double(kLarssonPeriods[0] - 1), as_double(kLarssonPeriods[1] - 1)};
    const v2d p_high_m1 = {as_double(kLarssonPeriods[2] - 1), as_double(kLongest - 1)};
    v2d low = {a15[head - 1], a19[head - 1]};
    v2d high = {a25[head - 1], a29[head - 1]};
    for (std::size_t i = head; i < n; ++i) {
      const v2d x = kernels::splat(mid[i]);
      v2d next_low = (low * p_low_m1 + x) / p_low;
      v2d next_high = (high * p_high_m1 + x) / p_high;
      // A value equal to an average keeps it (smma_internal's step), a lane
      // at a time; a branch that a walk never takes.
      if (kernels::any_lane((x == low) | (x == high))) [[unlikely]] {
        next_low = x == low ? low : next_low;
        next_high = x == high ? high : next_high;
      }
      low = next_low;
      high = next_high;
      a15[i] = low[0];
      a29[i] = high[1];
      out.signal[i] = state_of(low[0], low[1], high[0], high[1]);
    }
  }
  out.v1 = std::move(a15);
  out.v2 = std::move(a29);
  return out;
}

}  // namespace indicators_core::momentum
