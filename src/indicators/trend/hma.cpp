#include "indicators/trend/hma.hpp"

#include <cmath>
#include <memory>

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"
#include "indicators/lines.hpp"
#include "indicators/trend/common.hpp"

namespace indicators_core::trend::hma {

namespace {

// The three weighted averages in one pass, a chunk at a time: for the bars
// of a chunk and the root - 1 bars before it, the averages over half and
// over the whole period (each window summed afresh by the same window loop
// as wma_internal) and their difference line, then the average of that
// line over root bars. The non-finite check runs chunk by chunk just ahead
// of the loops that read the same values.
template <class Out>
std::optional<IndicatorError> write_hma(SeriesView values, std::optional<std::uint32_t> period, Out& out) {
  const std::size_t p = period.value_or(kDefaultPeriod);
  const std::size_t half = p / 2;
  if (half == 0) return IndicatorError{InvalidPeriod{0}};
  const auto root = velmora_core::saturating_cast<std::size_t>(std::sqrt(static_cast<double>(p)));
  const std::size_t n = values.size();
  const double* v = values.data();
  // The first bar whose last root differences are all defined (the longer
  // average's first bar is p - 1); every bar before it is NaN.
  const std::size_t start = p + root - 2;
  if (start >= n) {
    if (!all_finite_values(values)) return non_finite_error().error();
    out.fill(n, velmora_core::kNaN);
    return std::nullopt;
  }
  if (!chunk_finite(v, start)) return non_finite_error().error();
  out.fill(start, velmora_core::kNaN);
  const std::size_t span = kChunkValues + root - 1;
  const auto storage = std::make_unique_for_overwrite<double[]>(2 * span);
  double* const shorter = storage.get();
  double* const longer = storage.get() + span;
  // A bar whose every value read (its p + root - 1 bars) is one number
  // averages to that number, where the three weighted sums may leave ulps.
  kernels::LevelWindows level(v, p + root - 1);
  const bool finite = out.computed(n, [&](std::size_t first, std::size_t count, double* dst) {
    if (!chunk_finite(v + first, count)) return false;
    const std::size_t from = first + 1 - root;  // the chunk's first difference
    const std::size_t len = count + root - 1;
    kernels::wma_windows(v + (from + 1 - half), len, half, shorter);
    kernels::wma_windows(v + (from + 1 - p), len, p, longer);
    // 2a - b is NaN wherever a or b is.
    for (std::size_t k = 0; k < len; ++k) shorter[k] = 2.0 * shorter[k] - longer[k];
    kernels::wma_windows(shorter, count, root, dst);
    level.settle(first, count, dst, [](double x) { return x; });
    return true;
  });
  if (!finite) return non_finite_error().error();
  return std::nullopt;
}

}  // namespace

Result<Series> hma(SeriesView values, std::optional<std::uint32_t> period) {
  return series_result(values.size(), [&](Lines<IntoVectors>& out) { return write_hma(values, period, out); });
}

std::optional<IndicatorError> hma_into(SeriesView values, std::optional<std::uint32_t> period, std::span<double> out) {
  Lines<InPlace> lines(out);
  return write_hma(values, period, lines);
}

}  // namespace indicators_core::trend::hma
