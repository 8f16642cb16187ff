/*
 * Computes Bollinger bands of the closes and a Keltner channel of the bars, then marks each bar
 * where the Bollinger bands sit inside the channel and labels the bar that ends such a squeeze
 * with a breakout direction. Three passes run over the n bars and share only the band series. The
 * last pass reads the previous bar's squeeze flag, so it must run in index order.
 */
#include "indicators/volatility/ttm_squeeze.hpp"

#include <cmath>

#include "core/numeric.hpp"
#include "indicators/volatility/common.hpp"

namespace indicators_core::volatility::ttm_squeeze {

Result<TTMSqueezeResult> ttm_squeeze(SeriesView highs, SeriesView lows, SeriesView closes,
                                     std::optional<std::uint32_t> bb_period, std::optional<double> bb_std_dev,
                                     std::optional<std::uint32_t> kc_period) {
  if (auto e = check_equal_lengths({highs, lows, closes})) return std::unexpected(std::move(*e));
  const std::uint32_t bp = bb_period.value_or(default_bb_period);
  const std::uint32_t kp = kc_period.value_or(default_kc_period);
  // The checks run in a fixed order: unequal lengths are reported before a zero period.
  if (bp == 0 || kp == 0) return detail::zero_period_error();
  const double k = bb_std_dev.value_or(default_bb_std_dev);
  const std::size_t n = highs.size();
  using velmora_core::kNaN;

  // Bollinger bands of the closes.
  const Series sd = std_dev_internal(closes, bp);
  const Series mid = sma_internal(closes, bp);
  Series upper_bb(n, kNaN), lower_bb(n, kNaN);
  for (std::size_t i = 0; i < n; ++i) {
    // A skipped bar keeps NaN in both bands, so the squeeze pass skips it as well.
    if (std::isnan(sd[i]) || std::isnan(mid[i])) continue;
    upper_bb[i] = sd[i] * k + mid[i];
    lower_bb[i] = mid[i] - k * sd[i];
  }

  // Keltner channel of the bars.
  const Series atr = rma_internal(tr_internal(highs, lows, closes), kp);
  const Series ema = ema_internal(closes, kp);
  Series upper_kc(n, kNaN), lower_kc(n, kNaN);
  for (std::size_t i = 0; i < n; ++i) {
    // The band is formed before the NaN test, so a NaN from the true-range average during warm-up
    // is caught by that test.
    const double band = 2.0 * atr[i];
    if (std::isnan(ema[i]) || std::isnan(band)) continue;
    upper_kc[i] = ema[i] + band;
    lower_kc[i] = ema[i] - band;
  }

  TTMSqueezeResult out;
  // Bars with any undefined band keep false and no breakout.
  out.in_squeeze.assign(n, false);
  out.breakout.assign(n, std::nullopt);
  for (std::size_t i = 0; i < n; ++i) {
    if (std::isnan(upper_bb[i]) || std::isnan(lower_bb[i]) || std::isnan(upper_kc[i]) || std::isnan(lower_kc[i])) {
      continue;
    }
    // Equal bounds count as inside, so bands that touch the channel still mark a squeeze.
    out.in_squeeze[i] = lower_kc[i] <= lower_bb[i] && upper_bb[i] <= upper_kc[i];
    // A breakout is sought only where the previous bar was in a squeeze and this bar is not; the i
    // == 0 test keeps i - 1 in range, and a previous bar with undefined bands reads false.
    if (i == 0 || out.in_squeeze[i] || !out.in_squeeze[i - 1]) continue;
    // The squeeze ends here: compare the previous Bollinger band with this
    // bar's Keltner band.
    if (upper_bb[i] > upper_kc[i] && upper_bb[i - 1] <= upper_kc[i]) {
      out.breakout[i] = "up";
    } else if (lower_bb[i] < lower_kc[i] && lower_bb[i - 1] >= lower_kc[i]) {
      out.breakout[i] = "down";
    }
  }
  return out;
}

}  // namespace indicators_core::volatility::ttm_squeeze
