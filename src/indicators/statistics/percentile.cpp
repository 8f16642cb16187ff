#include "indicators/statistics/percentile.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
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

// Keys whose signed order is total_less's over finite values (-0.0 before
// +0.0): the bits, with the magnitude bits of negative values flipped.
inline std::int64_t order_key(double x) {
  const auto bits = std::bit_cast<std::int64_t>(x);
  return bits ^ ((bits >> 63) & std::numeric_limits<std::int64_t>::max());
}

// Windows up to this long find their order statistics by counting each
// value's rank (compares summed, not sorted), longer ones by selection.
constexpr std::size_t kCountedMax = 32;

// The order statistics of each window, found from the window's own values
// alone. at(w, m, k) is the value of rank k (0-based, ascending by
// total_less) among the m values at w; at(w, m, k, &next) also the value of
// rank k + 1 (k + 1 < m). Equal values have equal bits, so which of them
// stands at a rank does not matter.
class WindowRanks {
 public:
  explicit WindowRanks(std::size_t period) : scratch_(period > kCountedMax ? period : 0) {}

  double at(const double* w, std::size_t m, std::size_t k, double* next = nullptr) {
    if (m <= kCountedMax) {
      // A value's rank: the values below it, equal ones ordered by position.
      std::int64_t keys[kCountedMax];
      for (std::size_t i = 0; i < m; ++i) keys[i] = order_key(w[i]);
      double value = kNaN;
      for (std::size_t i = 0; i < m; ++i) {
        std::size_t below = 0;
        for (std::size_t j = 0; j < i; ++j) below += keys[j] <= keys[i];
        for (std::size_t j = i + 1; j < m; ++j) below += keys[j] < keys[i];
        if (below == k) value = w[i];
        if (next != nullptr && below == k + 1) *next = w[i];
      }
      return value;
    }
    std::copy_n(w, m, scratch_.begin());
    const auto kth = scratch_.begin() + static_cast<std::ptrdiff_t>(k);
    std::nth_element(scratch_.begin(), kth, scratch_.end(), total_less);
    // The larger values now stand behind rank k: the next rank is their least.
    if (next != nullptr) *next = *std::min_element(kth + 1, scratch_.end(), total_less);
    return *kth;
  }

 private:
  std::vector<double> scratch_;
};

// Calls pick(window, ranks) for every full window (its values in place) and
// writes its answer at the window's last bar.
template <class Pick>
Result<Series> rolling_percentile(SeriesView values, std::size_t period, Pick pick) {
  if (period == 0) return fail(InvalidPeriod{0});
  if (!detail::all_finite({values})) return detail::non_finite_error();
  const std::size_t n = values.size();
  Series out(n, kNaN);
  if (n < period) return out;
  WindowRanks ranks(period);  // period <= n here
  for (std::size_t start = 0; start + period <= n; ++start) {
    out[start + period - 1] = pick(values.data() + start, ranks);
  }
  return out;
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
  return rolling_percentile(values, p, [&](const double* window, WindowRanks& ranks) {
    if (lo == hi) return ranks.at(window, p, lo);
    double high = kNaN;
    const double low = ranks.at(window, p, lo, &high);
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
  return rolling_percentile(values, p,
                            [&](const double* window, WindowRanks& ranks) { return ranks.at(window, p, index); });
}

}  // namespace indicators_core::statistics
