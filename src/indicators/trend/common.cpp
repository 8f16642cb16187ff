/*
 * Holds checks and wrappers shared by the trend averages. It has the refusal of a zero period
 * followed by a check for non-finite values, and a weighted average written into a caller's span
 * with finiteness checked chunk by chunk. It also has a chaining helper that runs a window
 * function only past a stage's leading NaNs.
 */
#include "indicators/trend/common.hpp"

#include <algorithm>
#include <cmath>

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"
#include "indicators/lines.hpp"

namespace indicators_core::trend::detail {

std::optional<IndicatorError> period_and_finite(SeriesView values, std::size_t period) {
  if (period == 0) return IndicatorError{InvalidPeriod{0}};
  if (!all_finite({values})) return non_finite_error().error();
  return std::nullopt;
}

std::optional<IndicatorError> checked_wma_into(SeriesView values, std::size_t period, std::span<double> out) {
  if (period == 0) return IndicatorError{InvalidPeriod{0}};
  Lines<InPlace> writer(out);
  const std::size_t n = values.size();
  // No window fits here, so the window loop never runs its per-chunk check; the whole series is
  // tested up front so a bad value still errors before the NaN fill.
  if (period > n) {
    if (!all_finite({values})) return non_finite_error().error();
    writer.fill(n, velmora_core::kNaN);
    return std::nullopt;
  }
  const double* v = values.data();
  // A window of one number weighs to that number (as wma_internal gives it).
  kernels::LevelWindows level(v, period);
  return write_checked_windows(values, period, writer, [&](std::size_t first, std::size_t count, double* dst) {
    // Each chunk's first window starts period − 1 bars before first: first 10 with period 4 reads
    // from bar 7. The returned flag lets write_checked_windows stop on a non-finite chunk.
    const bool finite = kernels::wma_windows_finite(v + (first + 1 - period), count, period, dst);
    level.settle(first, count, dst, [](double x) { return x; });
    return finite;
  });
}

Series chained(SeriesView stage, std::size_t period, WindowFn fn) {
  const std::size_t n = stage.size();
  Series out(n, velmora_core::kNaN);
  // Only leading NaNs are skipped; a later NaN is passed on to fn. A stage of [NaN, NaN, 3, 4]
  // gives offset 2, so fn sees [3, 4] and its result is copied in from position 2.
  const auto first = std::find_if(stage.begin(), stage.end(), [](double x) { return !std::isnan(x); });
  if (first == stage.end()) return out;
  const std::size_t offset = static_cast<std::size_t>(first - stage.begin());
  const Series tail = fn(stage.subspan(offset), period);
  std::copy(tail.begin(), tail.end(), out.begin() + static_cast<std::ptrdiff_t>(offset));
  return out;
}

}  // namespace indicators_core::trend::detail
