#include "indicators/patterns/cup_and_handle.hpp"

#include <algorithm>

#include "indicators/patterns/common.hpp"
#include "indicators/patterns/helpers.hpp"

namespace indicators_core::patterns::cup_and_handle {

namespace {

constexpr std::size_t kBottomLookaround = 5;
constexpr std::size_t kMinHandleSpan = 5;  // hend - (Rr + 1): six bars at least

}  // namespace

Result<Series> cup_and_handle(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes,
                              std::optional<double> cup_depth, std::optional<double> handle_retracement,
                              std::optional<std::uint32_t> min_duration) {
  return detect(common::Swings::drawn, opens, highs, lows, closes, cup_depth, handle_retracement, min_duration);
}

Result<Series> detect(common::Swings swings, SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes,
                      std::optional<double> cup_depth_opt, std::optional<double> handle_retracement_opt,
                      std::optional<std::uint32_t> min_duration_opt) {
  if (auto e = common::check_bars(opens, highs, lows, closes)) return std::unexpected(std::move(*e));
  const double cup_depth = cup_depth_opt.value_or(default_cup_depth);
  const double handle_retracement = handle_retracement_opt.value_or(default_handle_retracement);
  const std::size_t duration = min_duration_opt.value_or(default_min_duration);
  const std::size_t half = duration / 2;
  const std::size_t quarter = duration / 4;

  const std::size_t n = opens.size();
  Series out(n, 0.0);
  if (n < duration || half == 0) return out;

  common::LevelSearch search(closes);
  for (std::size_t t : helpers::find_troughs_internal(lows, kBottomLookaround)) {
    // half <= t <= n - half (n >= duration >= 2 * half, so n - half cannot wrap)
    if (t < half || t > n - half) continue;
    const double bottom = lows[t];

    // Left rim: walking down from t - 1, equal highs move to the earlier bar.
    std::size_t left = t - 1;
    for (std::size_t k = t - 1; k-- > t - half;) {
      if (!(highs[left] > highs[k])) left = k;
    }
    // Right rim over t + 1 .. min(t + half, n) - 1; equal highs move later.
    const std::size_t right_end = std::min(t + half, n);  // exclusive
    if (t + 1 >= right_end) continue;
    std::size_t right = t + 1;
    for (std::size_t k = t + 2; k < right_end; ++k) {
      if (!(highs[right] > highs[k])) right = k;
    }

    const double rim = (highs[left] + highs[right]) * 0.5;
    const double depth = (rim - bottom) / rim;
    if (cup_depth > depth) continue;

    // Handle: Rr + 1 ..= min(Rr + quarter + 1, n - 1).
    const std::size_t handle_end = std::min(right + quarter + 1, n - 1);
    if (handle_end < right + 1 + kMinHandleSpan) continue;
    const double handle_high = common::max_of(highs, right + 1, handle_end);
    const double handle_low = common::min_of(lows, right + 1, handle_end);

    const double height = highs[right] - bottom;
    if (height <= 0.0) continue;
    const double retracement = (highs[right] - handle_low) / height;
    if (retracement > handle_retracement) continue;

    // Known once the bottom is a trough and the right rim's window (up to
    // t + half - 1) is complete.
    const std::size_t known = std::max(common::known_at(t, kBottomLookaround), t + half - 1);
    const std::size_t k = search.first_above(common::confirm_from(swings, handle_end + 1, known), handle_high);
    if (k != common::npos) out[k] = 1.0;
  }
  return out;
}

}  // namespace indicators_core::patterns::cup_and_handle
