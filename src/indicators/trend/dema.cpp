/*
 * DEMA reuses the shared EMA-chain line with two averages, combining each bar as 2·e1 − e2. Both
 * entry points resolve an absent period to the default and differ only in the writer they pass.
 */
#include "indicators/trend/dema.hpp"

#include "indicators/lines.hpp"
#include "indicators/trend/ema_chain_line.hpp"

namespace indicators_core::trend::dema {

namespace {

template <class Writer>
std::optional<IndicatorError> write_dema(SeriesView values, std::size_t p, Writer& out) {
  // With e1 = 5 and e2 = 4 the bar reads 10 − 4 = 6; combine is only reached once e[1] is defined.
  return detail::write_ema_chain_line<2>(values, p, out, [](const double (&e)[2]) { return (e[0] + e[0]) - e[1]; });
}

}  // namespace

Result<Series> dema(SeriesView values, std::optional<std::uint32_t> period) {
  const std::size_t p = period.value_or(kDefaultPeriod);
  return series_result(values.size(), [&](Lines<IntoVectors>& out) { return write_dema(values, p, out); });
}

std::optional<IndicatorError> dema_into(SeriesView values, std::optional<std::uint32_t> period, std::span<double> out) {
  Lines<InPlace> writer(out);
  return write_dema(values, period.value_or(kDefaultPeriod), writer);
}

}  // namespace indicators_core::trend::dema
