#include "indicators/trend/vortex.hpp"

#include <cmath>

namespace indicators_core::trend::vortex {

Result<VortexResult> vortex(SeriesView highs, SeriesView lows, SeriesView closes, std::optional<std::uint32_t> period) {
  if (highs.empty() || lows.empty() || closes.empty()) return computation_error("Arrays cannot be empty");
  if (auto e = check_equal_lengths({highs, lows, closes})) return std::unexpected(std::move(*e));
  const std::size_t p = period.value_or(kDefaultPeriod);
  const std::size_t n = highs.size();

  Series vm_plus(n);
  Series vm_minus(n);
  Series tr(n);
  vm_plus[0] = std::fabs(highs[0]);
  vm_minus[0] = std::fabs(lows[0]);
  tr[0] = std::fmax(std::fmax(highs[0] - lows[0], std::fabs(highs[0])), std::fabs(lows[0]));
  for (std::size_t i = 1; i < n; ++i) {
    vm_plus[i] = std::fabs(highs[i] - lows[i - 1]);
    vm_minus[i] = std::fabs(lows[i] - highs[i - 1]);
    tr[i] = std::fmax(std::fmax(highs[i] - lows[i], std::fabs(highs[i] - closes[i - 1])),
                      std::fabs(lows[i] - closes[i - 1]));
  }

  const Series s_plus = moving_sum_internal(vm_plus, p);
  const Series s_minus = moving_sum_internal(vm_minus, p);
  // A window of true ranges that are all 0 divides by exactly 0 (both ratios
  // 0), not by the rounding remainder of the ranges that left it.
  Series s_tr = moving_sum_internal(tr, p);
  settle_zero_windows(tr, p, s_tr);
  VortexResult out{Series(n, 0.0), Series(n, 0.0)};
  for (std::size_t i = 0; i < n; ++i) {
    if (s_tr[i] != 0.0) {
      out.plus[i] = s_plus[i] / s_tr[i];
      out.minus[i] = s_minus[i] / s_tr[i];
    }
  }
  return out;
}

}  // namespace indicators_core::trend::vortex
