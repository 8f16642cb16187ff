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
  kernels::EmaStream first_state(p);
  kernels::ChainedEma second_state(p);
  const double* v = values.data();
  const bool finite = out.computed(values.size(), [&](std::size_t first, std::size_t count, double* dst) {
    // The finiteness of the chunk's values is tallied as the loops read
    // them; a chunk with a bad value ends the writing (its values are
    // dropped with the whole result).
    kernels::FiniteTally tally;
    std::size_t k = 0;
    // Until both averages are seeded the streams take the values.
    for (; k < count && !second_state.seeded(); ++k) {
      tally.see(v[first + k]);
      const double e1 = first_state.next(v[first + k]);
      const double e2 = second_state.next(e1);
      dst[k] = !std::isnan(e2) ? (e1 + e1) - e2 : velmora_core::kNaN;
    }
    if (k == count) return tally.all_finite();
    // Then the two recursions alone, in registers.
    const kernels::EmaStep step = first_state.step();
    double e1 = first_state.value();
    double e2 = second_state.value();
    for (; k < count; ++k) {
      tally.see(v[first + k]);
      e1 = step(e1, v[first + k]);
      e2 = step(e2, e1);
      dst[k] = !std::isnan(e2) ? (e1 + e1) - e2 : velmora_core::kNaN;
    }
    first_state.resume(e1);
    second_state.resume(e2);
    return tally.all_finite();
  });
  if (!finite) return IndicatorError{Computation{std::string(kNonFiniteText)}};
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
