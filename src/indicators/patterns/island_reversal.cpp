/*
 * Walks the bars once from bar 1, keeping the latest gap up and the latest gap down as optional
 * records, and marks the bar whose gap leaves an island that the opposite gap opened.
 */
#include "indicators/patterns/island_reversal.hpp"

#include <optional>

#include "indicators/patterns/common.hpp"

namespace indicators_core::patterns::island_reversal {

namespace {

constexpr std::size_t kMinBars = 3;

// The latest gap of one direction: its bar and the level the island must
// stay clear of.
struct Gap {
  std::size_t bar;
  double level;
};

}  // namespace

Result<Series> island_reversal(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes,
                               std::uint32_t min_island_bars, std::uint32_t max_island_bars) {
  if (auto e = common::check_bars(opens, highs, lows, closes)) return std::unexpected(std::move(*e));
  const std::size_t n = opens.size();
  Series out(n, 0.0);
  // Fewer than three bars return the zeros as they are.
  if (n < kMinBars) return out;

  const auto island_fits = [&](std::size_t count) { return min_island_bars <= count && count <= max_island_bars; };
  std::optional<Gap> up;
  std::optional<Gap> down;
  for (std::size_t j = 1; j < n; ++j) {
    const bool gap_down = lows[j - 1] > highs[j];
    const bool gap_up = lows[j] > highs[j - 1];
    if (gap_down) {
      // A gap up at bar 4 and a gap down at bar 8 give a count of 3. The record is read before it
      // is replaced, so a bar never pairs with its own gap.
      if (up && island_fits(j - up->bar - 1) && up->level > highs[j]) out[j] = -1.0;
      down = Gap{j, highs[j - 1]};
      if (gap_up) up = Gap{j, lows[j - 1]};
    } else if (gap_up) {
      if (down && island_fits(j - down->bar - 1) && lows[j] > down->level) out[j] = 1.0;
      up = Gap{j, lows[j - 1]};
    }
  }
  return out;
}

}  // namespace indicators_core::patterns::island_reversal
