#include "indicators/trend/trix.hpp"

#include <cmath>

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"
#include "indicators/lines.hpp"
#include "indicators/trend/common.hpp"
#include "indicators/trend/tema.hpp"

namespace indicators_core::trend::trix {

namespace {

// One pass over the triple-smoothed line (as tema::triple_ema's e3): the
// change of each value against the one before. The non-finite check runs
// chunk by chunk ahead of the computation that reads the same values.
template <class Writer>
std::optional<IndicatorError> write_trix(SeriesView values, std::size_t p, Writer& out) {
  if (p == 0) return IndicatorError{InvalidPeriod{0}};
  kernels::EmaChain<3> chain(p);
  // The value before bar 0 is undefined (NaN), so bar 0 reads NaN.
  double prev = velmora_core::kNaN;
  const auto change = [](double prev, double cur) {
    return !std::isnan(prev) && !std::isnan(cur) ? (prev == 0.0 ? 0.0 : (cur - prev) / prev) : velmora_core::kNaN;
  };
  const double* v = values.data();
  const bool finite = out.computed(values.size(), [&](std::size_t first, std::size_t count, double* dst) {
    // A chunk with a bad value ends the writing (its values are dropped with
    // the whole result). The last value in a local, clear of the stores.
    double last = prev;
    const bool ok = chain.chunk(v + first, count, [&](std::size_t k, const double (&e)[3]) {
      dst[k] = change(last, e[2]);
      last = e[2];
    });
    prev = last;
    return ok;
  });
  if (!finite) return non_finite_error().error();
  return std::nullopt;
}

}  // namespace

Result<Series> trix(SeriesView values, std::optional<std::uint32_t> period) {
  const std::size_t p = period.value_or(kDefaultPeriod);
  return series_result(values.size(), [&](Lines<IntoVectors>& out) { return write_trix(values, p, out); });
}

std::optional<IndicatorError> trix_into(SeriesView values, std::optional<std::uint32_t> period, std::span<double> out) {
  Lines<InPlace> writer(out);
  return write_trix(values, period.value_or(kDefaultPeriod), writer);
}

}  // namespace indicators_core::trend::trix
