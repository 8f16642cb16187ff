#include "indicators/trend/aroon.hpp"

#include <algorithm>
#include <cstdint>

#include "indicators/kernels.hpp"

namespace indicators_core::trend::aroon {

namespace {

template <class Lines>
std::optional<IndicatorError> write_aroon(SeriesView highs, SeriesView lows, const std::optional<AroonConfig>& config,
                                          Lines& lines) {
  if (auto e = check_equal_lengths({highs, lows})) return e;
  const std::size_t p = velmora_core::setting<&AroonConfig::period>(config);
  const double pf = static_cast<double>(p);
  const std::size_t n = highs.size();

  // One pass, chunk by chunk: the trailing extremes of moving_max_internal
  // (highs) and moving_min_internal (lows) and, for each, the bars it has
  // held its value (restarting whenever it changes; NaN never equals the
  // previous value). Each line is (p - held) / p * 100.
  kernels::TrailingExtremes<kernels::Greater> highest(highs.data(), n, p);
  kernels::TrailingExtremes<kernels::Less> lowest(lows.data(), n, p);
  // The line of every count held up to a short period, computed once (the
  // same operations as for each bar), so that a bar's reading is a look-up
  // rather than a division.
  constexpr std::size_t kTableMax = 64;
  double table[kTableMax + 1];
  const std::size_t table_size = p <= kTableMax ? p + 1 : 0;
  const auto reading = [pf](std::size_t held) { return Lines::finish((pf - static_cast<double>(held)) / pf * 100.0); };
  std::size_t h = 0;
  for (; h + 2 <= table_size; h += 2) {
    // Two counts a step, each lane the operations of reading().
    const LinePair pv = {pf, pf};
    const LinePair held = {static_cast<double>(h), static_cast<double>(h + 1)};
    const LinePair r = Lines::finish2((pv - held) / pv * LinePair{100.0, 100.0});
    table[h] = r[0];
    table[h + 1] = r[1];
  }
  for (; h < table_size; ++h) table[h] = reading(h);
  // The two extremes side by side in the lanes of a vector ({highs, lows}),
  // with their counters: the counters restart through a mask, not a branch,
  // since the extremes change at random bars.
  using kernels::v2d;
  using Counts = decltype(v2d{} == v2d{});
  v2d prev_state = kernels::splat(0.0);
  Counts held_state = {0, 0};
  const auto line = [&](std::int64_t held) {
    const auto h = static_cast<std::size_t>(held);
    return h < table_size ? table[h] : reading(h);
  };
  lines.compute_finished(
      [&](std::size_t first, std::size_t count, double* up, double* down) {
        alignas(64) double hi[kChunkValues];
        alignas(64) double lo[kChunkValues];
        highest.chunk(first, count, hi);
        lowest.chunk(first, count, lo);
        v2d prev = prev_state;
        Counts held = held_state;
        std::size_t b = 0;
        if (first == 0 && count > 0) {
          // Bar 0 holds nothing yet.
          prev = v2d{hi[0], lo[0]};
          up[0] = line(held[0]);
          down[0] = line(held[1]);
          b = 1;
        }
        const Counts one = {1, 1};
        for (; b < count; ++b) {
          const v2d extreme = {hi[b], lo[b]};
          held = (held + one) & (extreme == prev);
          prev = extreme;
          up[b] = line(held[0]);
          down[b] = line(held[1]);
        }
        prev_state = prev;
        held_state = held;
      });
  return std::nullopt;
}

}  // namespace

Result<AroonResult> aroon(SeriesView highs, SeriesView lows, const std::optional<AroonConfig>& config) {
  return record_result<AroonResult, 2>(highs.size(), [&](auto& lines) {
    return write_aroon(highs, lows, config, lines);
  });
}

std::optional<IndicatorError> aroon_into(SeriesView highs, SeriesView lows, const std::optional<AroonConfig>& config,
                                         Lines<InPlaceFinite, 2>& lines) {
  return write_aroon(highs, lows, config, lines);
}

}  // namespace indicators_core::trend::aroon
