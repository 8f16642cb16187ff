#include "indicators/volume/vwap.hpp"

#include "indicators/volume/common.hpp"

namespace indicators_core::volume::vwap {

Series vwap(SeriesView highs, SeriesView lows, SeriesView closes, SeriesView volumes,
            const std::optional<VWAPConfig>& config) {
  if (!detail::same_lengths({highs, lows, closes, volumes})) return {};
  const std::size_t n = highs.size();
  if (n == 0) return {};
  const VWAPConfig cfg = config.value_or(VWAPConfig{});
  const std::size_t period = cfg.period.value_or(VWAPConfig::default_period);
  static constexpr bool kAnchored = velmora_core::field_of<VWAPConfig>("anchored").fallback_value.boolean;
  static constexpr std::uint32_t kSession = velmora_core::field_of<VWAPConfig>("sessionLength").default_u32();
  const bool session_mode = cfg.anchored.value_or(kAnchored);
  const std::uint32_t session_length = cfg.session_length.value_or(kSession);
  const std::size_t session = session_length == 0 ? n : session_length;
  const bool typical = cfg.price_source && *cfg.price_source == "hlc3";

  Series price(n);
  for (std::size_t i = 0; i < n; ++i) price[i] = typical ? (highs[i] + lows[i] + closes[i]) / 3.0 : closes[i];

  Series out(n);
  if (!session_mode) {
    Series pv(n);
    for (std::size_t i = 0; i < n; ++i) pv[i] = price[i] * volumes[i];
    const Series spv = moving_sum_internal(pv, period);
    // A window without volume gives 0, also after volume has left it.
    Series sv = moving_sum_internal(volumes, period);
    settle_zero_windows(volumes, period, sv);
    for (std::size_t i = 0; i < n; ++i) out[i] = sv[i] == 0.0 ? 0.0 : spv[i] / sv[i];
    return out;
  }

  // Session values are differences of running sums over the whole input (not
  // sums restarted per session), which fixes their rounding.
  Series cpv(n);
  Series cv(n);
  double total_pv = 0.0;
  double total_v = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    total_pv += price[i] * volumes[i];
    total_v += volumes[i];
    cpv[i] = total_pv;
    cv[i] = total_v;
  }
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t s = i - i % session;
    const double before_pv = s == 0 ? 0.0 : cpv[s - 1];
    const double before_v = s == 0 ? 0.0 : cv[s - 1];
    const double d = cv[i] - before_v;
    out[i] = d == 0.0 ? 0.0 : (cpv[i] - before_pv) / d;
  }
  return out;
}

}  // namespace indicators_core::volume::vwap
