/*
 * Builds five per-bar lines from the closes, highs and lows: bars since the close last crossed an
 * EMA midline, distance from that midline in ATR units, fast-minus-slow EMA gap, RSI recentred on
 * zero, and their mean. After the input and period checks, the averages and the RSI are computed
 * as whole series, and one pass combines them while carrying the crossing state from bar to bar.
 */
#include "indicators/volatility/tarsel_momentum_oscillator.hpp"

#include <algorithm>
#include <cmath>

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"
#include "indicators/momentum/rsi.hpp"
#include "indicators/volatility/common.hpp"

namespace indicators_core::momentum::tarsel_momentum_oscillator {

namespace {

// -1 below the midline, +1 above, 0 on it.
int side_of(double close, double mid) {
  if (close > mid) return 1;
  if (close < mid) return -1;
  return 0;
}

}  // namespace

Result<TarselMomentumOscillatorResult> tarsel_momentum_oscillator(
    SeriesView highs, SeriesView lows, SeriesView closes, const std::optional<TarselMomentumOscillatorConfig>& config) {
  namespace detail = volatility::detail;
  using Config = TarselMomentumOscillatorConfig;
  if (auto e = check_equal_lengths({highs, lows, closes})) return std::unexpected(std::move(*e));
  if (!detail::all_finite({highs, lows, closes})) return detail::non_finite_error();

  const std::uint32_t period = velmora_core::setting<&Config::period>(config);
  const std::uint32_t fast_period = velmora_core::setting<&Config::fast_period>(config);
  const std::uint32_t slow_period = velmora_core::setting<&Config::slow_period>(config);
  const std::uint32_t rsi_period = velmora_core::setting<&Config::rsi_period>(config);
  if (period == 0 || fast_period == 0 || slow_period == 0 || rsi_period == 0) return detail::zero_period_error();

  const Series mid = ema_internal(closes, period);
  const Series fast = ema_internal(closes, fast_period);
  const Series slow = ema_internal(closes, slow_period);
  const Series atr = rma_internal(tr_internal(highs, lows, closes), period);
  RSIConfig rsi_config;
  rsi_config.period = rsi_period;
  const Series strength = rsi(closes, rsi_config);

  const std::size_t n = closes.size();
  using velmora_core::kNaN;
  TarselMomentumOscillatorResult out;
  // Every output starts as NaN, so a bar skipped below stays NaN in all five lines.
  for (Series* s : {&out.duration, &out.price_move, &out.separation, &out.level, &out.combined}) s->assign(n, kNaN);

  // Duration state: set by the first crossing, then kept for the call.
  bool active = false;
  std::size_t last_cross = 0;
  int side = 1;
  // Duration reaches 100 after 2 * period bars: with period 14, seven bars after a crossing give 7
  // / 28 * 100 = 25.
  const double saturation = 2.0 * static_cast<double>(period);
  // Quotients kept for unchanged operands (a flat stretch settles the
  // average among the subnormal numbers).
  kernels::Kept<2> move;
  kernels::Kept<2> separation;
  const auto quotient = [](double a, double b) { return a / b; };

  for (std::size_t i = 0; i < n; ++i) {
    if (std::isnan(mid[i]) || std::isnan(closes[i])) continue;
    const int now = side_of(closes[i], mid[i]);

    // Crossing test against the previous bar.
    if (i > 0 && !std::isnan(mid[i - 1]) && !std::isnan(closes[i - 1])) {
      const int before = side_of(closes[i - 1], mid[i - 1]);
      // Landing exactly on the midline (now == 0) never starts a count, but leaving it does.
      if (now != 0 && before != now) {  // above -> below, below -> above, on the line -> off it
        active = true;
        last_cross = i;
        side = now;
      }
    }

    double duration = 0.0;
    if (active) {
      // A bar on the midline keeps the sign of the last crossing.
      const int dir = now != 0 ? now : side;
      duration = std::min(static_cast<double>(i - last_cross) / saturation * 100.0, 100.0) * dir;
    }
    out.duration[i] = duration;

    // A zero or NaN ATR gives a price move of 0, and a separation equal to the raw EMA gap without
    // the scaling by 10.
    const bool atr_usable = !std::isnan(atr[i]) && atr[i] != 0.0;
    // A close two ATRs above the midline gives 2 * 10 = 20 before clamp100.
    out.price_move[i] = atr_usable ? detail::clamp100(move.of(quotient, closes[i] - mid[i], atr[i]) * 10.0) : 0.0;

    if (!std::isnan(fast[i]) && !std::isnan(slow[i])) {
      const double gap = fast[i] - slow[i];
      out.separation[i] = detail::clamp100(atr_usable ? separation.of(quotient, gap, atr[i]) * 10.0 : gap);
    }
    // An RSI of 75 maps to (75 - 50) * 2 = 50.
    if (!std::isnan(strength[i])) out.level[i] = detail::clamp100((strength[i] - 50.0) * 2.0);

    double sum = 0.0;
    int count = 0;
    for (double component : {out.duration[i], out.price_move[i], out.separation[i], out.level[i]}) {
      if (std::isnan(component)) continue;
      sum += component;
      ++count;
    }
    // Duration is set to a number on every bar that reaches this point, so count is at least 1 and
    // combined is NaN only on skipped bars.
    if (count > 0) out.combined[i] = sum / count;
  }
  return out;
}

}  // namespace indicators_core::momentum::tarsel_momentum_oscillator
