#include "indicators/statistics/percentile.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/numeric.hpp"
#include "indicators/statistics/common.hpp"

namespace indicators_core::statistics {

namespace {

using velmora_core::kNaN;
using velmora_core::saturating_cast;

// Ascending order with -0.0 before +0.0 (the IEEE total order restricted to
// finite values, which is all that reaches it).
constexpr bool total_less(double a, double b) { return a < b || (a == b && std::signbit(a) && !std::signbit(b)); }

// Calls pick(window) for every full window, with the window's values in a
// scratch buffer the callback may reorder, and writes its answer at the
// window's last bar.
template <class Pick>
Result<Series> rolling_percentile(SeriesView values, std::size_t period, Pick pick) {
  if (period == 0) return fail(InvalidPeriod{0});
  if (!detail::all_finite({values})) return detail::non_finite_error();
  const std::size_t n = values.size();
  Series out(n, kNaN);
  if (n < period) return out;
  std::vector<double> window(period);  // period <= n here
  for (std::size_t start = 0; start + period <= n; ++start) {
    std::copy_n(values.begin() + static_cast<std::ptrdiff_t>(start), period, window.begin());
    out[start + period - 1] = pick(window);
  }
  return out;
}

// The k-th smallest value of the window (k < size), reordering it.
double order_statistic(std::vector<double>& window, std::size_t k) {
  std::nth_element(window.begin(), window.begin() + static_cast<std::ptrdiff_t>(k), window.end(), total_less);
  return window[k];
}

// The (k+1)-th smallest value, after order_statistic(window, k) put the
// larger values behind index k.
double next_order_statistic(const std::vector<double>& window, std::size_t k) {
  return *std::min_element(window.begin() + static_cast<std::ptrdiff_t>(k + 1), window.end(), total_less);
}

}  // namespace

Result<Series> percentile_linear_interpolation(SeriesView values, std::optional<std::uint32_t> period,
                                               std::optional<double> percentage) {
  const std::size_t p = period.value_or(kPercentilePeriod);
  const double q = percentage.value_or(kPercentilePercentage);
  // The fractional rank, clamped into the window (fmax passes over a NaN
  // rank, so a NaN percentage selects the smallest value).
  double r = static_cast<double>(p) * (q / 100.0) - 0.5;
  r = std::fmax(r, 0.0);
  r = std::fmin(r, static_cast<double>(p) - 1.0);
  const std::size_t lo = saturating_cast<std::size_t>(std::floor(r));
  const std::size_t hi = saturating_cast<std::size_t>(std::ceil(r));
  const double fraction = r - std::floor(r);
  return rolling_percentile(values, p, [&](std::vector<double>& window) {
    const double low = order_statistic(window, lo);
    if (lo == hi) return low;
    const double high = next_order_statistic(window, lo);
    return (high - low) * fraction + low;
  });
}

Result<Series> percentile_nearest_rank(SeriesView values, std::optional<std::uint32_t> period,
                                       std::optional<double> percentage) {
  const std::size_t p = period.value_or(kPercentilePeriod);
  const double q = percentage.value_or(kPercentilePercentage);
  // A negative or NaN rank counts as 0; an index past the window is limited
  // to its last value.
  const std::size_t rank = saturating_cast<std::size_t>(std::ceil(static_cast<double>(p) * (q / 100.0)));
  std::size_t index = rank >= 1 ? rank - 1 : 0;
  if (p > 0) index = std::min(index, p - 1);
  return rolling_percentile(values, p, [&](std::vector<double>& window) { return order_statistic(window, index); });
}

}  // namespace indicators_core::statistics
