// The line DEMA and TEMA draw from their chained averages.
#pragma once

#include <cmath>
#include <cstddef>
#include <optional>

#include "core/numeric.hpp"
#include "indicators/error.hpp"
#include "indicators/kernels.hpp"
#include "indicators/trend/common.hpp"

namespace indicators_core::trend::detail {

// One pass over the D averages of kernels::EmaChain<D>, no intermediate
// series: each bar's value is combine(e) of its averages e, NaN while the
// last of them is undefined. The non-finite check runs chunk by chunk ahead
// of the computation that reads the same values; a chunk with a bad value
// ends the writing (its values are dropped with the whole result). Averages
// unchanged from the bar before (kernels::SameAsBarBefore, a run of zeros) keep
// its value.
template <std::size_t D, class Writer, class Combine>
std::optional<IndicatorError> write_ema_chain_line(SeriesView values, std::size_t p, Writer& out, Combine combine) {
  if (p == 0) return IndicatorError{InvalidPeriod{0}};
  kernels::EmaChain<D> chain(p);
  const double* v = values.data();
  double last = velmora_core::kNaN;
  const bool finite = out.computed(values.size(), [&](std::size_t first, std::size_t count, double* dst) {
    double value = last;
    const bool ok = chain.chunk(v + first, count, [&](std::size_t k, const double (&e)[D], auto... unchanged) {
      if constexpr (sizeof...(unchanged) == 0) value = !std::isnan(e[D - 1]) ? combine(e) : velmora_core::kNaN;
      dst[k] = value;
    });
    last = value;
    return ok;
  });
  if (!finite) return non_finite_error().error();
  return std::nullopt;
}

}  // namespace indicators_core::trend::detail
