#include "indicators/volume/ease_of_movement.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"
#include "indicators/lines.hpp"
#include "indicators/volume/common.hpp"

namespace indicators_core::volume::ease_of_movement {

namespace {

// The raw readings of bars from .. from + count - 1 into dst: two bars per
// vector (the three divisions of a bar side by side with the next bar's),
// the same operations in each lane as in the scalar form.
void raw_readings(const double* h, const double* l, const double* v, std::size_t from, std::size_t count,
                  double* dst) {
  const auto one = [&](std::size_t i) {
    const double mid = (h[i] + l[i]) * 0.5;
    const double distance = i == 0 ? mid : mid - (h[i - 1] + l[i - 1]) * 0.5;
    const double range = h[i] - l[i];
    // A NaN range fails the test and counts as no usable range.
    const double box = std::fabs(range) > kRangeThreshold ? (v[i] / kVolumeScale) / range : 0.0;
    return box != 0.0 ? distance / box : 0.0;
  };
  std::size_t k = 0;
  if (from == 0 && count > 0) {
    dst[0] = one(0);
    k = 1;
  }
  using kernels::v2d;
  const v2d half = kernels::splat(0.5);
  const v2d scale = kernels::splat(kVolumeScale);
  const v2d zero = kernels::splat(0.0);
  for (; k + 2 <= count; k += 2) {
    const std::size_t i = from + k;
    kernels::fetch_ahead<2>(k, h + i, l + i, v + i);
    const v2d high = kernels::load2(h + i);
    const v2d low = kernels::load2(l + i);
    const v2d mid = (high + low) * half;
    const v2d distance = mid - (kernels::load2(h + i - 1) + kernels::load2(l + i - 1)) * half;
    const v2d box = kernels::over_range(kernels::load2(v + i) / scale, high - low, kRangeThreshold);
    kernels::store2(dst + k, box != zero ? distance / box : zero);
  }
  for (; k < count; ++k) dst[k] = one(from + k);
}

// sma_internal of the raw readings, written once through `out` (Lines),
// the readings formed a chunk at a time: the `period` latest in a ring, from
// which each leaves the window (no series of them all).
template <class Writer>
void write_ease_of_movement(SeriesView highs, SeriesView lows, SeriesView volumes, std::size_t period, Writer& out) {
  const std::size_t n = ease_of_movement_length(highs, lows, volumes, period);
  if (n == 0) return;
  if (period > n) return out.fill(n, velmora_core::kNaN);
  const double* h = highs.data();
  const double* l = lows.data();
  const double* v = volumes.data();
  // ring[i % period]: the reading of bar i, for the window that holds it.
  const auto ring = std::make_unique_for_overwrite<double[]>(period);
  kernels::RunningMean running(period);
  for (std::size_t from = 0; from < period; from += kChunkValues) {
    const std::size_t count = std::min(period - from, kChunkValues);
    raw_readings(h, l, v, from, count, ring.get() + from);
    for (std::size_t k = 0; k < count; ++k) running.add(ring[from + k]);
  }
  out.fill(period - 1, velmora_core::kNaN);
  out.push(running.mean());
  std::size_t slot = 0;  // bar `period` replaces bar 0
  out.computed(n, [&](std::size_t first, std::size_t count, double* dst) {
    alignas(64) double entering[kChunkValues];
    alignas(64) double leaving[kChunkValues];
    detail::window_means(running, entering, leaving, count, dst, [&](std::size_t k, std::size_t m) {
      raw_readings(h, l, v, first + k, m, entering + k);
      for (std::size_t j = k; j < k + m; ++j) {
        leaving[j] = ring[slot];
        ring[slot] = entering[j];
        slot = slot + 1 == period ? 0 : slot + 1;
      }
    });
  });
}

}  // namespace

std::size_t ease_of_movement_length(SeriesView highs, SeriesView lows, SeriesView volumes, std::uint32_t period) {
  return detail::same_lengths({highs, lows, volumes}) && period != 0 ? highs.size() : 0;
}

Series ease_of_movement(SeriesView highs, SeriesView lows, SeriesView volumes, std::uint32_t period) {
  return series_result(ease_of_movement_length(highs, lows, volumes, period),
                       [&](Lines<IntoVectors>& out) { write_ease_of_movement(highs, lows, volumes, period, out); });
}

void ease_of_movement_into(SeriesView highs, SeriesView lows, SeriesView volumes, std::uint32_t period,
                           std::span<double> out) {
  Lines<InPlace> writer(out);
  write_ease_of_movement(highs, lows, volumes, period, writer);
}

}  // namespace indicators_core::volume::ease_of_movement
