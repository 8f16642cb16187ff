// Market-breadth indicators over per-bar counts of advancing and declining
// issues.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "indicators/declaration.hpp"
#include "indicators/error.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::market {

inline constexpr std::size_t kMcClellanFast = 19;
inline constexpr std::size_t kMcClellanSlow = 39;

// The advance/decline line: a running value that starts at 0.0 and moves by
// one unit per bar, up when advances outnumber declines, down when declines
// outnumber advances, unchanged on equal counts or a NaN. The result is as
// long as the shorter input (empty when either is empty). Never fails.
Series advance_decline_line(SeriesView advances, SeriesView declines);
// The same written into the first min(out, advances, declines) slots of out.
void advance_decline_line_into(SeriesView advances, SeriesView declines, std::span<double> out);

// The McClellan oscillator: EMA(19) - EMA(39) of advances - declines, NaN at
// bars 0 .. 37. Either input empty gives an empty result. Errors
// (Computation), in this order: unequal lengths, fewer than 39 bars, a NaN or
// infinite value in either input.
Result<Series> mcclellan_oscillator(SeriesView advances, SeriesView declines);
// The same written into out (advances.size() slots; nothing written for an
// empty input); the same errors, before anything is written.
std::optional<IndicatorError> mcclellan_oscillator_into(SeriesView advances, SeriesView declines,
                                                        std::span<double> out);

// The indicators as the registry and the module functions state them.
struct AdvanceDeclineLine {
  static constexpr std::string_view id = "advance_decline_line";
  static constexpr std::string_view name = "Advance/Decline Line";
  static constexpr std::string_view description =
      "Running count of bars with more advancing than declining issues, less those with fewer";
  static constexpr std::array<std::string_view, 2> inputs{"advances", "declines"};
  static constexpr auto compute_into = &advance_decline_line_into;
};

struct McClellanOscillator {
  static constexpr std::string_view id = "mcclellan_oscillator";
  static constexpr std::string_view name = "McClellan Oscillator";
  static constexpr std::string_view description = "Difference of the 19- and 39-bar EMAs of net advances";
  static constexpr std::array<std::string_view, 2> inputs{"advances", "declines"};
  static constexpr auto compute_into = &mcclellan_oscillator_into;
};

}  // namespace indicators_core::market
