#include "indicators/trend/dema.hpp"

#include <cmath>

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"
#include "indicators/lines.hpp"
#include "indicators/trend/common.hpp"

namespace indicators_core::trend::dema {

namespace {

// One pass: the average and the average of the average (restarted at its
// first defined value), no intermediate series. The non-finite check runs
// chunk by chunk ahead of the computation that reads the same values.
template <class Writer>
std::optional<IndicatorError> write_dema(SeriesView values, std::size_t p, Writer& out) {
  if (p == 0) return IndicatorError{InvalidPeriod{0}};
  kernels::EmaChain<2> chain(p);
  const double* v = values.data();
  double last = velmora_core::kNaN;
  const bool finite = out.computed(values.size(), [&](std::size_t first, std::size_t count, double* dst) {
    // A chunk with a bad value ends the writing (its values are dropped with
    // the whole result). Averages unchanged from the bar before
    // (kernels::Unchanged, a run of zeros) keep its value.
    double value = last;
    const bool ok = chain.chunk(v + first, count, [&](std::size_t k, const double (&e)[2], auto... unchanged) {
      if constexpr (sizeof...(unchanged) == 0) value = !std::isnan(e[1]) ? (e[0] + e[0]) - e[1] : velmora_core::kNaN;
      dst[k] = value;
    });
    last = value;
    return ok;
  });
  if (!finite) return non_finite_error().error();
  return std::nullopt;
}

}  // namespace

Result<Series> dema(SeriesView values, std::optional<std::uint32_t> period) {
  const std::size_t p = period.value_or(kDefaultPeriod);
  return series_result(values.size(), [&](Lines<Grown>& out) { return write_dema(values, p, out); });
}

std::optional<IndicatorError> dema_into(SeriesView values, std::optional<std::uint32_t> period, std::span<double> out) {
  Lines<InPlace> writer(out);
  return write_dema(values, period.value_or(kDefaultPeriod), writer);
}

}  // namespace indicators_core::trend::dema
