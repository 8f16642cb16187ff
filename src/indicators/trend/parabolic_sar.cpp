#include "indicators/trend/parabolic_sar.hpp"

#include <cmath>

namespace indicators_core::trend::parabolic_sar {

Result<PSARResult> parabolic_sar(SeriesView highs, SeriesView lows, SeriesView closes,
                                 const std::optional<PSARConfig>& config) {
  if (auto e = check_equal_lengths({highs, lows, closes})) return std::unexpected(std::move(*e));
  const PSARConfig cfg = config.value_or(PSARConfig{});
  const double step = cfg.step.value_or(PSARConfig::default_step);
  const double max_af = cfg.max.value_or(PSARConfig::default_max);
  const std::size_t n = highs.size();
  PSARResult out{std::vector<std::int32_t>(n), Series(n)};
  if (n == 0) return out;

  out.trends[0] = -1;
  out.psar_result[0] = highs[0];
  double ep = lows[0];
  double af = step;
  for (std::size_t i = 1; i < n; ++i) {
    const double prev = out.psar_result[i - 1];
    const double raw = prev - (prev - ep) * af;
    double sar = 0.0;
    if (out.trends[i - 1] == -1) {
      sar = std::fmax(raw, highs[i - 1]);
      if (i >= 2) sar = std::fmax(sar, highs[i - 2]);
      if (highs[i] >= sar) sar = ep;
    } else {
      sar = std::fmin(raw, lows[i - 1]);
      if (i >= 2) sar = std::fmin(sar, lows[i - 2]);
      if (sar >= lows[i]) sar = ep;
    }
    out.psar_result[i] = sar;
    const std::int32_t trend = sar > closes[i] ? -1 : 1;
    out.trends[i] = trend;
    const double new_ep = trend == -1 ? std::fmin(ep, lows[i]) : std::fmax(ep, highs[i]);
    if (trend != out.trends[i - 1]) {
      af = step;
    } else if (af < max_af && !(new_ep == ep)) {
      af = af + step;
    }
    ep = new_ep;
  }
  return out;
}

}  // namespace indicators_core::trend::parabolic_sar
