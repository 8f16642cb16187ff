#include "indicators/trend/balance_of_power.hpp"

#include <cmath>

namespace indicators_core::trend::balance_of_power {

Result<Series> balance_of_power(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes) {
  if (auto e = check_equal_lengths({opens, highs, lows, closes})) return std::unexpected(std::move(*e));
  Series out(opens.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double range = highs[i] - lows[i];
    out[i] = std::fabs(range) > 1e-10 ? (closes[i] - opens[i]) / range : 0.0;
  }
  return out;
}

}  // namespace indicators_core::trend::balance_of_power
