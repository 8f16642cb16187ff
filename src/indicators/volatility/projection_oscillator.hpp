// Projection oscillator: position of the close inside bands built from the
// least-squares slopes of the highs and the lows, with an EMA of it.
#pragma once

#include <array>
#include <string_view>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/error.hpp"
#include "indicators/internal.hpp"
#include "indicators/lines.hpp"

namespace indicators_core::volatility {

struct ProjectionOscillatorResult {
  Series po_result;   // the oscillator, defined from bar 0
  Series spo_result;  // EMA of po_result over `smooth` (NaN below smooth - 1)
};

namespace projection_oscillator {

inline constexpr std::uint32_t default_period = 14;
inline constexpr std::uint32_t default_smooth = 3;

// One (slope, intercept) pair per element of y: the least-squares line through
// the points (x[k], y[k]) of the trailing window of `period` positions ending
// at each position (shorter at the start); sums run oldest first. A window
// whose determinant is not above 1e-10 in magnitude (a single point, or
// period 0) gives (0, 0). x must be at least as long as y; positions beyond
// the end of x have no abscissa and give (0, 0).
std::vector<std::pair<double, double>> moving_least_square(std::size_t period,
                                                                         std::span<const std::uint64_t> x,
                                                                         SeriesView y);

// Errors, in this order: LengthMismatch (lows, then closes, against highs);
// Computation "Highs, lows, and closings arrays cannot be empty";
// InvalidPeriod(0) for period, then for smooth. Non-finite input is not refused.
Result<ProjectionOscillatorResult> po(SeriesView highs, SeriesView lows, SeriesView closes,
                                      std::optional<std::uint32_t> period = std::nullopt,
                                      std::optional<std::uint32_t> smooth = std::nullopt);
// The two lines written into `lines` (po_result, spo_result; highs.size()
// values each); same errors, checked before anything is written.
std::optional<IndicatorError> po_into(SeriesView highs, SeriesView lows, SeriesView closes,
                                      std::optional<std::uint32_t> period, std::optional<std::uint32_t> smooth,
                                      Lines<InPlaceFinite, 2>& lines);

// The parameters of `projection_oscillator` (defaults, registry schema).
inline constexpr std::array params{
    velmora_core::param<std::uint32_t>("period").fallback(default_period),
    velmora_core::param<std::uint32_t>("smooth").fallback(default_smooth).means("Length of the EMA of the oscillator")};

}  // namespace projection_oscillator
}  // namespace indicators_core::volatility

namespace indicators_core::volatility {

// The indicator as the registry and the module function state it.
struct ProjectionOscillator {
  static constexpr std::string_view id = "projection_oscillator";
  static constexpr std::string_view name = "Projection Oscillator";
  static constexpr std::string_view description =
      "Position of the close within regression-projected bands, with a smoothed line";
  static constexpr const auto& params = projection_oscillator::params;
  static constexpr declare::Body body = declare::Body::custom;
  static constexpr bool heavy = true;
  static constexpr std::array<declare::Alias, 1> aliases{
      declare::Alias("po").listed_first()};
};

}  // namespace indicators_core::volatility
