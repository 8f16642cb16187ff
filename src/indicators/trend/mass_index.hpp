// Mass index: the moving sum of the ratio of a single to a double EMA of the
// bar range.
#pragma once

#include <array>
#include <string_view>
#include <cstdint>
#include <optional>
#include <span>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/error.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::trend::mass_index {

inline constexpr std::uint32_t kDefaultEmaPeriod = 9;
inline constexpr std::uint32_t kDefaultMiPeriod = 25;

// range = highs − lows; e1 = EMA(range), e2 = EMA(e1) chained; ratio = e1/e2
// (0 where e2 is 0); the result is the moving sum of the ratio over
// mi_period, run from the ratio's first defined position (partial sums at
// its start, NaN before it). First defined position 2·ema_period − 2.
// Errors: LengthMismatch (lows against highs); InvalidPeriod(0) for an
// ema_period of 0, which has no exponential window. A mi_period of 0 gives 0
// at every defined position. Absent periods mean 9 and 25.
Result<Series> mass_index(SeriesView highs, SeriesView lows, std::optional<std::uint32_t> ema_period = std::nullopt,
                          std::optional<std::uint32_t> mi_period = std::nullopt);
// The same index written into `out` (highs.size() values); same errors,
// checked before anything is written.
std::optional<IndicatorError> mass_index_into(SeriesView highs, SeriesView lows,
                                              std::optional<std::uint32_t> ema_period,
                                              std::optional<std::uint32_t> mi_period, std::span<double> out);

// The parameters of `mass_index` (defaults, registry schema).
inline constexpr std::array params{
    velmora_core::param<std::uint32_t>("emaPeriod").fallback(kDefaultEmaPeriod)
        .means("Length of the single and the double EMA of the high-low range"),
    velmora_core::param<std::uint32_t>("miPeriod").fallback(kDefaultMiPeriod)
        .means("Bars of the moving sum of the EMA ratio")};

}  // namespace indicators_core::trend::mass_index

namespace indicators_core::trend {

// The indicator as the registry and the module function state it.
struct MassIndex {
  static constexpr std::string_view id = "mass_index";
  static constexpr std::string_view name = "Mass Index";
  static constexpr std::string_view description = "Sum of the ratio of single to double EMA of the high-low range";
  static constexpr const auto& params = mass_index::params;
  static constexpr declare::Body body = declare::Body::custom;
};

}  // namespace indicators_core::trend
