#include "indicators/trend/adx.hpp"

#include <cmath>
#include <string>

#include "indicators/trend/common.hpp"

namespace indicators_core::trend::adx {

Result<ADXResult> adx(SeriesView highs, SeriesView lows, SeriesView closes, const std::optional<ADXConfig>& config) {
  if (auto e = check_equal_lengths({highs, lows, closes})) return std::unexpected(std::move(*e));
  const std::uint64_t p = config ? config->period.value_or(ADXConfig::default_period) : ADXConfig::default_period;
  if (p == 0) return detail::zero_period_error();
  const std::size_t n = highs.size();
  if (n <= p) {
    // p + 1 in 64 bits: a period of 4294967295 asks for 4294967296 bars.
    return computation_error("Not enough data points. Need at least " + std::to_string(p + 1) + ", got " +
                             std::to_string(n));
  }

  Series tr(n);
  Series plus_dm(n, 0.0);
  Series minus_dm(n, 0.0);
  tr[0] = highs[0] - lows[0];
  for (std::size_t i = 1; i < n; ++i) {
    const double prev_close = closes[i - 1];
    tr[i] = std::fmax(std::fmax(highs[i] - lows[i], std::fabs(highs[i] - prev_close)), std::fabs(lows[i] - prev_close));
    const double up = highs[i] - highs[i - 1];
    const double down = lows[i - 1] - lows[i];
    if (up > 0.0 && up > down) {
      plus_dm[i] = up;
    } else if (down > up && down > 0.0) {
      minus_dm[i] = down;
    }
  }

  const Series s_tr = rma_internal(tr, p);
  const Series s_plus = rma_internal(plus_dm, p);
  const Series s_minus = rma_internal(minus_dm, p);

  ADXResult out{Series(n, 0.0), Series(n, 0.0), {}};
  Series dx(n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    if (s_tr[i] > 0.0) {
      out.plus_di[i] = s_plus[i] / s_tr[i] * 100.0;
      out.minus_di[i] = s_minus[i] / s_tr[i] * 100.0;
    }
    const double sum = out.plus_di[i] + out.minus_di[i];
    if (sum > 0.0) dx[i] = std::fabs(out.plus_di[i] - out.minus_di[i]) / sum * 100.0;
  }
  out.adx = rma_internal(dx, p);
  return out;
}

}  // namespace indicators_core::trend::adx
