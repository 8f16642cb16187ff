#include "indicators/volume/volume_profile.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <string>
#include <utility>

#include "core/numeric.hpp"

namespace indicators_core::volume::volume_profile {

namespace {

// floor(x) as a bin index: NaN and negatives give 0, values beyond the index
// range saturate.
std::size_t floor_index(double x) { return velmora_core::saturating_cast<std::size_t>(std::floor(x)); }

std::unexpected<IndicatorError> too_short(std::size_t index, std::size_t length, std::size_t expected) {
  return fail(LengthMismatch{"Array at index " + std::to_string(index) + " has length " + std::to_string(length) +
                             ", expected " + std::to_string(expected)});
}

}  // namespace

Result<VolumeProfileResult> volume_profile(SeriesView highs, SeriesView lows, SeriesView volumes,
                                           std::uint32_t bins) {
  const std::size_t n = highs.size();
  if (lows.size() < n) return too_short(1, lows.size(), n);
  if (volumes.size() < n) return too_short(2, volumes.size(), n);
  if (n == 0) return VolumeProfileResult{{}, {}, 0.0, 0.0, 0.0};

  double min_low = std::numeric_limits<double>::infinity();
  double max_high = -std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < n; ++i) {
    min_low = std::fmin(min_low, lows[i]);
    max_high = std::fmax(max_high, highs[i]);
  }
  const double range = max_high - min_low;
  if (range == 0.0) {
    double total = 0.0;
    for (std::size_t i = 0; i < n; ++i) total += volumes[i];
    return VolumeProfileResult{{min_low}, {total}, min_low, min_low, min_low};
  }
  if (bins == 0) return computation_error("bins must be greater than zero");
  if (bins > max_bins) throw std::bad_alloc();

  const std::size_t count = bins;
  const double width = range / static_cast<double>(bins);
  VolumeProfileResult result;
  result.price_levels.resize(count);
  result.volumes.assign(count, 0.0);
  for (std::size_t j = 0; j < count; ++j) result.price_levels[j] = static_cast<double>(j) * width + min_low;

  const std::size_t last = count - 1;
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t lo = std::min(floor_index((lows[i] - min_low) / width), last);
    std::size_t hi = std::min(floor_index((highs[i] - min_low) / width), last);
    if (lo > hi) std::swap(lo, hi);
    const double share = volumes[i] / static_cast<double>(hi - lo + 1);
    for (std::size_t j = lo; j <= hi; ++j) result.volumes[j] += share;
  }

  std::size_t poc = 0;
  std::size_t hv = 0;
  std::size_t lv = 0;
  double largest = 0.0;
  const Series& v = result.volumes;
  for (std::size_t j = 0; j < count; ++j) {
    if (v[j] > largest) poc = j;
    if (v[j] > v[hv]) hv = j;
    if (v[j] < v[lv]) lv = j;
    largest = std::fmax(largest, v[j]);
  }
  result.point_of_control = result.price_levels[poc];
  result.high_volume_node = result.price_levels[hv];
  result.low_volume_node = result.price_levels[lv];
  return result;
}

}  // namespace indicators_core::volume::volume_profile
