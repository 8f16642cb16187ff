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
  kernels::EmaStream s1(p);
  kernels::ChainedEma s2(p);
  kernels::ChainedEma s3(p);
  // The value before bar 0 is undefined (NaN), so bar 0 reads NaN.
  double prev = velmora_core::kNaN;
  const auto change = [](double prev, double cur) {
    return !std::isnan(prev) && !std::isnan(cur) ? (prev == 0.0 ? 0.0 : (cur - prev) / prev) : velmora_core::kNaN;
  };
  const double* v = values.data();
  const bool finite = out.computed(values.size(), [&](std::size_t first, std::size_t count, double* dst) {
    // The finiteness of the chunk's values is tallied as the loops read
    // them; a chunk with a bad value ends the writing (its values are
    // dropped with the whole result).
    kernels::FiniteTally tally;
    std::size_t k = 0;
    // Until the three averages are seeded the streams take the values.
    for (; k < count && !s3.seeded(); ++k) {
      tally.see(v[first + k]);
      const double cur = s3.next(s2.next(s1.next(v[first + k])));
      dst[k] = change(prev, cur);
      prev = cur;
    }
    if (k == count) return tally.all_finite();
    // Then the three recursions alone, in registers.
    const kernels::EmaStep step = s1.step();
    double e1 = s1.value();
    double e2 = s2.value();
    double e3 = s3.value();
    double last = prev;
    for (; k < count; ++k) {
      tally.see(v[first + k]);
      e1 = step(e1, v[first + k]);
      e2 = step(e2, e1);
      e3 = step(e3, e2);
      dst[k] = change(last, e3);
      last = e3;
    }
    s1.resume(e1);
    s2.resume(e2);
    s3.resume(e3);
    prev = last;
    return tally.all_finite();
  });
  if (!finite) return IndicatorError{Computation{std::string(kNonFiniteText)}};
  return std::nullopt;
}

}  // namespace

Result<Series> trix(SeriesView values, std::optional<std::uint32_t> period) {
  const std::size_t p = period.value_or(kDefaultPeriod);
  return series_result(values.size(), [&](Lines<Grown>& out) { return write_trix(values, p, out); });
}

std::optional<IndicatorError> trix_into(SeriesView values, std::optional<std::uint32_t> period, std::span<double> out) {
  Lines<InPlace> writer(out);
  return write_trix(values, period.value_or(kDefaultPeriod), writer);
}

}  // namespace indicators_core::trend::trix
