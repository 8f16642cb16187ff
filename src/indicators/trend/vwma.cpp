#include "indicators/trend/vwma.hpp"

#include "indicators/lines.hpp"
#include "indicators/trend/common.hpp"
#include "indicators/volume_weighted.hpp"

namespace indicators_core::trend::vwma {

namespace {

// The non-finite check rides on the loop: a chunk with a NaN or infinite
// close or volume stops the writing.
template <class Writer>
std::optional<IndicatorError> write_vwma(SeriesView closes, SeriesView volumes, std::optional<std::uint32_t> period,
                                         Writer& out) {
  if (auto e = check_equal_lengths({closes, volumes})) return e;
  // No value of an empty pair is non-finite: the order of the errors holds.
  if (closes.empty()) return IndicatorError{Computation{"Arrays cannot be empty"}};
  const double* c = closes.data();
  const bool finite = write_volume_weighted<true>(
      closes.size(), period.value_or(kDefaultPeriod), [c](std::size_t i) { return c[i]; }, volumes.data(), out);
  if (!finite) return non_finite_error().error();
  return std::nullopt;
}

}  // namespace

Result<Series> vwma(SeriesView closes, SeriesView volumes, std::optional<std::uint32_t> period) {
  return series_result(closes.size(), [&](Lines<IntoVectors>& out) { return write_vwma(closes, volumes, period, out); });
}

std::optional<IndicatorError> vwma_into(SeriesView closes, SeriesView volumes, std::optional<std::uint32_t> period,
                                        std::span<double> out) {
  Lines<InPlace> writer(out);
  return write_vwma(closes, volumes, period, writer);
}

}  // namespace indicators_core::trend::vwma
