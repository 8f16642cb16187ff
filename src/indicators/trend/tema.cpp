/*
 * Builds the triple EMA stack and the TEMA line over it. triple_ema feeds the values chunk by
 * chunk through one three-stage EMA chain and appends each stage into its own series. tema and
 * tema_into hand a writer to write_tema, which leaves the chain, the checks and the writing to
 * write_ema_chain_line and adds only the formula that mixes the three stages.
 */
#include "indicators/trend/tema.hpp"

#include <cmath>

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"
#include "indicators/lines.hpp"
#include "indicators/trend/common.hpp"
#include "indicators/trend/ema_chain_line.hpp"

namespace indicators_core::trend::tema {

TripleEma triple_ema(SeriesView values, std::size_t period) {
  const std::size_t n = values.size();
  TripleEma t{reserved_series(n), reserved_series(n), reserved_series(n)};
  // The chain is built once, outside the chunk callback, so its three stages carry their state
  // from one chunk into the next.
  kernels::EmaChain<3> chain(period);
  append_computed(
      n,
      [&](std::size_t first, std::size_t count, double* e1, double* e2, double* e3) {
        // Every value is taken: whether they were all finite is not asked.
        (void)chain.chunk(values.data() + first, count, [&](std::size_t k, const double (&e)[3]) {
          e1[k] = e[0];
          e2[k] = e[1];
          e3[k] = e[2];
        });
      },
      t.e1, t.e2, t.e3);
  return t;
}

namespace {

template <class Writer>
std::optional<IndicatorError> write_tema(SeriesView values, std::size_t p, Writer& out) {
  // The grouping (3·e1 − 3·e2) + e3 fixes the order of the rounding steps: the difference is taken
  // first and e3 is added last.
  return detail::write_ema_chain_line<3>(values, p, out,
                                 [](const double (&e)[3]) { return (3.0 * e[0] - 3.0 * e[1]) + e[2]; });
}

}  // namespace

Result<Series> tema(SeriesView values, std::optional<std::uint32_t> period) {
  const std::size_t p = period.value_or(kDefaultPeriod);
  return series_result(values.size(), [&](Lines<IntoVectors>& out) { return write_tema(values, p, out); });
}

std::optional<IndicatorError> tema_into(SeriesView values, std::optional<std::uint32_t> period, std::span<double> out) {
  Lines<InPlace> writer(out);
  return write_tema(values, period.value_or(kDefaultPeriod), writer);
}

}  // namespace indicators_core::trend::tema
