#include "indicators/trend/aroon.hpp"

namespace indicators_core::trend::aroon {

namespace {

// (p − bars the extreme has held) / p · 100 for every bar.
Series held_line(const Series& extreme, double p) {
  Series out(extreme.size());
  double held = 0.0;
  for (std::size_t i = 0; i < extreme.size(); ++i) {
    if (i > 0) held = extreme[i] == extreme[i - 1] ? held + 1.0 : 0.0;
    out[i] = (p - held) / p * 100.0;
  }
  return out;
}

}  // namespace

Result<AroonResult> aroon(SeriesView highs, SeriesView lows, const std::optional<AroonConfig>& config) {
  if (auto e = check_equal_lengths({highs, lows})) return std::unexpected(std::move(*e));
  const std::size_t p = config ? config->period.value_or(AroonConfig::default_period) : AroonConfig::default_period;
  const double pf = static_cast<double>(p);
  return AroonResult{held_line(moving_max_internal(highs, p), pf), held_line(moving_min_internal(lows, p), pf)};
}

}  // namespace indicators_core::trend::aroon
