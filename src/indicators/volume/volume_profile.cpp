/*
 * shape() finds the price extremes of the bars and splits their span into equal bins.
 * volume_profile_into() then spreads each bar's volume over the bins it touches and picks three
 * nodes from the totals. volume_profile() runs the two in that order, sizing both result series
 * from the shape so the second step only writes into memory it is given.
 */
#include "indicators/volume/volume_profile.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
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

// The index names the offending argument in the message: 1 for lows, 2 for volumes.
std::unexpected<IndicatorError> too_short(std::size_t index, std::size_t length, std::size_t expected) {
  return fail(LengthMismatch{"Array at index " + std::to_string(index) + " has length " + std::to_string(length) +
                             ", expected " + std::to_string(expected)});
}

}  // namespace

Result<Shape> shape(SeriesView highs, SeriesView lows, SeriesView volumes, std::uint32_t bins) {
  const std::size_t n = highs.size();
  if (lows.size() < n) return too_short(1, lows.size(), n);
  if (volumes.size() < n) return too_short(2, volumes.size(), n);
  if (n == 0) return Shape{};

  double min_low = std::numeric_limits<double>::infinity();
  double max_high = -std::numeric_limits<double>::infinity();
  // fmin and fmax return the other argument when one is NaN, so a NaN low or high is skipped
  // rather than spreading into the extremes.
  for (std::size_t i = 0; i < n; ++i) {
    min_low = std::fmin(min_low, lows[i]);
    max_high = std::fmax(max_high, highs[i]);
  }
  const double range = max_high - min_low;
  // A zero range is answered before bins is checked, so 0 bins is accepted when every bar sits at
  // one price.
  if (range == 0.0) return Shape{1, true, min_low, 0.0};
  if (bins == 0) return computation_error("bins must be greater than zero");
  if (bins > max_bins) throw std::bad_alloc();
  // Example: lows down to 10, highs up to 20 and 4 bins give a width of 2.5 and levels 10, 12.5,
  // 15, 17.5.
  return Shape{bins, false, min_low, range / static_cast<double>(bins)};
}

Nodes volume_profile_into(const Shape& shape, SeriesView highs, SeriesView lows, SeriesView volumes,
                          std::span<double> price_levels, std::span<double> bin_volumes) noexcept {
  const std::size_t n = highs.size();
  const std::size_t count = shape.count;
  if (count == 0) return Nodes{};
  const double min_low = shape.min_low;
  if (shape.flat) {
    double total = 0.0;
    for (std::size_t i = 0; i < n; ++i) total += volumes[i];
    price_levels[0] = min_low;
    bin_volumes[0] = total;
    return Nodes{min_low, min_low, min_low};
  }

  const double width = shape.width;
  // Zeroed first because the bars add into these bins below.
  std::fill(bin_volumes.begin(), bin_volumes.begin() + static_cast<std::ptrdiff_t>(count), 0.0);
  for (std::size_t j = 0; j < count; ++j) price_levels[j] = static_cast<double>(j) * width + min_low;

  const std::size_t last = count - 1;
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t lo = std::min(floor_index((lows[i] - min_low) / width), last);
    // A high at the top of the range lands one past the last bin and is clamped back; in the
    // example above a bar from 12 to 20 spans bins 0 to 3, each getting a quarter of its volume.
    std::size_t hi = std::min(floor_index((highs[i] - min_low) / width), last);
    if (lo > hi) std::swap(lo, hi);
    const double share = volumes[i] / static_cast<double>(hi - lo + 1);
    for (std::size_t j = lo; j <= hi; ++j) bin_volumes[j] += share;
  }

  std::size_t poc = 0;
  std::size_t hv = 0;
  std::size_t lv = 0;
  double largest = 0.0;
  const std::span<const double> v = bin_volumes;
  for (std::size_t j = 0; j < count; ++j) {
    // poc moves only on a strict rise over a running maximum that starts at 0, so ties keep the
    // earlier bin and no positive bin leaves it at 0; hv and lv compare against bin values
    // themselves.
    if (v[j] > largest) poc = j;
    if (v[j] > v[hv]) hv = j;
    if (v[j] < v[lv]) lv = j;
    largest = std::fmax(largest, v[j]);
  }
  return Nodes{price_levels[poc], price_levels[hv], price_levels[lv]};
}

Result<VolumeProfileResult> volume_profile(SeriesView highs, SeriesView lows, SeriesView volumes,
                                           std::uint32_t bins) {
  auto s = shape(highs, lows, volumes, bins);
  if (!s) return std::unexpected(std::move(s.error()));
  VolumeProfileResult result;
  result.price_levels.resize(s->count);
  result.volumes.resize(s->count);
  const Nodes nodes = volume_profile_into(*s, highs, lows, volumes, result.price_levels, result.volumes);
  result.point_of_control = nodes.point_of_control;
  result.high_volume_node = nodes.high_volume_node;
  result.low_volume_node = nodes.low_volume_node;
  return result;
}

}  // namespace indicators_core::volume::volume_profile
