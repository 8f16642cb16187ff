#include "indicators/momentum/tarsel_momentum_oscillator.hpp"

#include <algorithm>
#include <cmath>

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"
#include "indicators/momentum/rsi.hpp"
#include "indicators/volatility/common.hpp"
#include "indicators/volatility/tarsel_ribbons.hpp"

namespace indicators_core::momentum::tarsel_momentum_oscillator {

namespace {

using velmora_core::kNaN;

// -1 below the midline, +1 above, 0 on it.
int side_of(double close, double mid) {
  if (close > mid) return 1;
  if (close < mid) return -1;
  return 0;
}

// The five lines written once through `out` (duration, price_move,
// separation, level, combined), a chunk at a time: the midline and the true
// range's average, the gap of the fast and the slow EMA and the RSI of each
// chunk computed into buffers beside it (no series of their own), then the
// components bar by bar, each value stored as out's rule has it.
template <class Out>
std::optional<IndicatorError> write_tmo(SeriesView highs, SeriesView lows, SeriesView closes,
                                        const std::optional<TarselMomentumOscillatorConfig>& config, Out& out) {
  namespace detail = volatility::detail;
  using Config = TarselMomentumOscillatorConfig;
  if (auto e = check_equal_lengths({highs, lows, closes})) return e;
  if (!detail::all_finite({highs, lows, closes})) return detail::non_finite_error().error();

  const std::uint32_t period = velmora_core::setting<&Config::period>(config);
  const std::uint32_t fast_period = velmora_core::setting<&Config::fast_period>(config);
  const std::uint32_t slow_period = velmora_core::setting<&Config::slow_period>(config);
  const std::uint32_t rsi_period = velmora_core::setting<&Config::rsi_period>(config);
  if (period == 0 || fast_period == 0 || slow_period == 0 || rsi_period == 0) {
    return detail::zero_period_error().error();
  }

  volatility::tarsel_ribbons::RibbonAverages averages(highs, lows, closes, period, period);
  kernels::EmaGap gap(fast_period, slow_period);
  RsiChunks strength(closes, rsi_period);
  const double* cl = closes.data();

  // Duration state: set by the first crossing, then kept for the call.
  bool active = false;
  std::size_t last_cross = 0;
  int side = 1;
  double prev_mid = kNaN;  // the midline of the bar before
  const double saturation = 2.0 * static_cast<double>(period);
  // Quotients kept for unchanged operands (a flat stretch settles the
  // average among the subnormal numbers).
  kernels::SameOperandsMemo<2> move;
  kernels::SameOperandsMemo<2> separation;
  const auto quotient = [](double a, double b) { return a / b; };

  out.compute_finished([&](std::size_t first, std::size_t count, double* duration_out, double* move_out,
                           double* separation_out, double* level_out, double* combined_out) {
    alignas(64) double mid_of[kChunkValues];
    alignas(64) double atr_of[kChunkValues];
    alignas(64) double gap_of[kChunkValues];
    alignas(64) double rsi_of[kChunkValues];
    averages.chunk(first, count, mid_of, atr_of);
    gap.chunk(cl + first, count, gap_of);
    strength.chunk(first, count, rsi_of);

    for (std::size_t k = 0; k < count; ++k) {
      const std::size_t i = first + k;
      const double mid = mid_of[k];
      const double close = cl[i];
      const double mid_before = prev_mid;
      prev_mid = mid;
      if (std::isnan(mid) || std::isnan(close)) {
        duration_out[k] = move_out[k] = separation_out[k] = level_out[k] = combined_out[k] = kNaN;
        continue;
      }
      const int now = side_of(close, mid);

      // Crossing test against the previous bar.
      if (i > 0 && !std::isnan(mid_before) && !std::isnan(cl[i - 1])) {
        const int before = side_of(cl[i - 1], mid_before);
        if (now != 0 && before != now) {  // above -> below, below -> above, on the line -> off it
          active = true;
          last_cross = i;
          side = now;
        }
      }

      double duration = 0.0;
      if (active) {
        const int dir = now != 0 ? now : side;
        duration = std::min(static_cast<double>(i - last_cross) / saturation * 100.0, 100.0) * dir;
      }

      const double atr = atr_of[k];
      const bool atr_usable = !std::isnan(atr) && atr != 0.0;
      const double price_move =
          atr_usable ? detail::clamp100(move.of(quotient, close - mid, atr) * 10.0) : 0.0;

      // Where either EMA is NaN (before its seed) the gap is that NaN, which
      // the steps below hand on unchanged: the line's NaN there. A NaN gap
      // of two defined EMAs (inf - inf) takes the same steps as any gap.
      const double g = gap_of[k];
      const double spread = detail::clamp100(atr_usable ? separation.of(quotient, g, atr) * 10.0 : g);

      const double r = rsi_of[k];
      const double level = std::isnan(r) ? kNaN : detail::clamp100((r - 50.0) * 2.0);

      double sum = 0.0;
      int defined = 0;
      for (double component : {duration, price_move, spread, level}) {
        if (std::isnan(component)) continue;
        sum += component;
        ++defined;
      }
      duration_out[k] = Out::finish(duration);
      move_out[k] = Out::finish(price_move);
      separation_out[k] = Out::finish(spread);
      level_out[k] = Out::finish(level);
      combined_out[k] = defined > 0 ? Out::finish(sum / defined) : kNaN;
    }
  });
  return std::nullopt;
}

}  // namespace

Result<TarselMomentumOscillatorResult> tarsel_momentum_oscillator(
    SeriesView highs, SeriesView lows, SeriesView closes, const std::optional<TarselMomentumOscillatorConfig>& config) {
  return record_result<TarselMomentumOscillatorResult, 5>(highs.size(), [&](auto& out) {
    return write_tmo(highs, lows, closes, config, out);
  });
}

std::optional<IndicatorError> tarsel_momentum_oscillator_into(
    SeriesView highs, SeriesView lows, SeriesView closes, const std::optional<TarselMomentumOscillatorConfig>& config,
    Lines<InPlaceFinite, 5>& lines) {
  return write_tmo(highs, lows, closes, config, lines);
}

}  // namespace indicators_core::momentum::tarsel_momentum_oscillator
