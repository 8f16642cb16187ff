#include "indicators/momentum/ultimate_oscillator.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"
#include "indicators/momentum/common.hpp"

namespace indicators_core::momentum {

namespace {

// The simple averages of buying pressure and true range over one window,
// as sma_internal computes them, fed one bar at a time.
struct PressureWindow {
  explicit PressureWindow(std::size_t p, std::size_t n) : period(p), active(p != 0 && p <= n), bp(p), tr(p) {}

  // Buying pressure over true range at bar i: 0 where the TR average is
  // exactly 0, NaN where either average is undefined.
  // `quiet_from` is the first bar after the last nonzero true range (0 if
  // none so far).
  double ratio(std::size_t i, double bp_i, double tr_i, const double* bp_ring, const double* tr_ring,
               std::size_t mask, std::size_t quiet_from) {
    // Both averages NaN: NaN / NaN, which is the first NaN.
    if (!active) return velmora_core::kNaN;
    bp.add(bp_i);
    tr.add(tr_i);
    if (i >= period) {
      bp.remove(bp_ring[(i - period) & mask]);
      tr.remove(tr_ring[(i - period) & mask]);
    }
    const double bp_avg = i + 1 >= period ? bp.mean() : velmora_core::kNaN;
    const double tr_avg = i + 1 >= period ? tr.mean() : velmora_core::kNaN;
    // A window of true ranges that are all 0 (it starts at or after
    // quiet_from) averages exactly 0, whatever rounding remainder the running
    // sum kept of the ranges that left it (a NaN range counts as nonzero; a
    // NaN average stays NaN). The tests are evaluated in full so that the
    // choice compiles to a select.
    const bool flat = (tr_avg == 0.0) | ((quiet_from + period <= i + 1) & (tr_avg == tr_avg));
    const double r = bp_avg / tr_avg;
    return flat ? 0.0 : r;
  }

  std::size_t period;
  bool active;
  kernels::RunningMean bp;
  kernels::RunningMean tr;
};

}  // namespace

Series ultimate_oscillator(SeriesView highs, SeriesView lows, SeriesView closes,
                           const std::optional<UltimateOscillatorConfig>& config) {
  const std::size_t n = highs.size();
  if (lows.size() != n || closes.size() != n) return {};
  const std::size_t p1 = detail::period_or(config ? config->period1 : std::nullopt, kUltimateDefaultPeriod1);
  const std::size_t p2 = detail::period_or(config ? config->period2 : std::nullopt, kUltimateDefaultPeriod2);
  const std::size_t p3 = detail::period_or(config ? config->period3 : std::nullopt, kUltimateDefaultPeriod3);

  if (n == 0) return {};
  // Buying pressure and true range of the last bars, in rings long enough
  // for the longest window that fits in the series.
  std::size_t longest = 0;
  for (std::size_t p : {p1, p2, p3}) {
    if (p <= n) longest = std::max(longest, p);
  }
  const std::size_t slots = std::bit_ceil(longest + 1);
  const std::size_t mask = slots - 1;
  const auto bp_ring = std::make_unique_for_overwrite<double[]>(slots);
  const auto tr_ring = std::make_unique_for_overwrite<double[]>(slots);
  PressureWindow w1_state(p1, n);
  PressureWindow w2_state(p2, n);
  PressureWindow w3_state(p3, n);
  std::size_t quiet_from_state = 0;

  const double* h = highs.data();
  const double* l = lows.data();
  const double* c = closes.data();
  Series out = reserved_series(n);
  append_computed(
      n,
      [&](std::size_t first, std::size_t count, double* dst) {
        // Local copies: the running sums stay in registers, clear of the
        // stores.
        PressureWindow w1 = w1_state;
        PressureWindow w2 = w2_state;
        PressureWindow w3 = w3_state;
        std::size_t quiet_from = quiet_from_state;
        for (std::size_t k = 0; k < count; ++k) {
          const std::size_t i = first + k;
          // True low: the smaller of this bar's low and the previous close
          // (the same bar's close on the first bar); a NaN low gives way to
          // the close.
          const double close = c[i == 0 ? 0 : i - 1];
          const double true_low = std::isnan(l[i]) || close < l[i] ? close : l[i];
          const double bp = c[i] - true_low;
          // True range as tr_internal computes it.
          const double tr = i == 0 ? h[0] - l[0] : kernels::true_range_at(h, l, c, i);
          bp_ring[i & mask] = bp;
          tr_ring[i & mask] = tr;
          // A NaN range counts as nonzero.
          quiet_from = tr != 0.0 ? i + 1 : quiet_from;
          const double a1 = w1.ratio(i, bp, tr, bp_ring.get(), tr_ring.get(), mask, quiet_from);
          const double a2 = w2.ratio(i, bp, tr, bp_ring.get(), tr_ring.get(), mask, quiet_from);
          const double a3 = w3.ratio(i, bp, tr, bp_ring.get(), tr_ring.get(), mask, quiet_from);
          dst[k] = (4.0 * a1 + 2.0 * a2 + a3) * 100.0 / 7.0;
        }
        w1_state = w1;
        w2_state = w2;
        w3_state = w3;
        quiet_from_state = quiet_from;
      },
      out);
  return out;
}

}  // namespace indicators_core::momentum
