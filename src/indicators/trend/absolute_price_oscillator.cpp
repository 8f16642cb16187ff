/*
 * Computes the absolute price oscillator, the gap between a fast and a slow exponential average
 * from kernels::EmaGap. Both entry points share write_apo: one builds a new Series through
 * series_result, the other writes into a caller's span through Lines<InPlace>. write_apo checks
 * the periods, then fills the output range by range.
 */
#include "indicators/trend/absolute_price_oscillator.hpp"

#include "indicators/kernels.hpp"
#include "indicators/trend/common.hpp"

namespace indicators_core::trend::absolute_price_oscillator {

namespace {

// The gap of the two averages (kernels::EmaGap) in one pass: NaN where the
// slow average is NaN, and where the fast one is.
template <class Out>
std::optional<IndicatorError> write_apo(SeriesView values, std::optional<std::uint32_t> fast,
                                        std::optional<std::uint32_t> slow, Out& out) {
  const std::size_t f = fast.value_or(kDefaultFast);
  const std::size_t s = slow.value_or(kDefaultSlow);
  // A zero period on either side fails before anything is written.
  if (f == 0 || s == 0) return detail::zero_period_error().error();
  kernels::EmaGap gap(f, s);
  // out.compute hands over ranges as (first index, count, destination), and one gap object serves
  // every range.
  out.compute([&](std::size_t first, std::size_t count, double* dst) { gap.chunk(values.data() + first, count, dst); });
  return std::nullopt;
}

}  // namespace

Result<Series> absolute_price_oscillator(SeriesView values, std::optional<std::uint32_t> fast,
                                         std::optional<std::uint32_t> slow) {
  return series_result(values.size(), [&](auto& out) { return write_apo(values, fast, slow, out); });
}

// Returns std::nullopt on success; any error is returned rather than thrown.
std::optional<IndicatorError> absolute_price_oscillator_into(SeriesView values, std::optional<std::uint32_t> fast,
                                                             std::optional<std::uint32_t> slow,
                                                             std::span<double> out) {
  Lines<InPlace> lines(out);
  return write_apo(values, fast, slow, lines);
}

}  // namespace indicators_core::trend::absolute_price_oscillator
