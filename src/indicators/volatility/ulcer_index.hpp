// Ulcer index: root mean square of the percentage distances below the
// trailing window maximum.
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
#include "indicators/lines.hpp"

namespace indicators_core::volatility::ulcer_index {

inline constexpr std::uint32_t default_period = 14;

// d[i] = (v[i] - max[i]) / max[i] * 100 with max the rolling maximum of the
// full window ending at i; out = sqrt(SMA(d^2, period)), the SMA a running sum.
// A mean of squares that rounding leaves slightly below 0 counts as 0. The
// first value stands at 2 * period - 2; a window maximum of 0 makes d NaN.
// Errors, in this order: Computation "Closings array cannot be empty";
// InvalidPeriod(0); Computation "Input contains a non-finite value (NaN or
// Infinity)".
Result<Series> ulcer_index(SeriesView values, std::optional<std::uint32_t> period = std::nullopt);
// The same index written into `out` (values.size() values); same errors,
// after which `out` holds no result (a non-finite value is found chunk by
// chunk, after the values before it were written).
std::optional<IndicatorError> ulcer_index_into(SeriesView values, std::optional<std::uint32_t> period,
                                               std::span<double> out);

// The parameters of `ulcer_index` (defaults, registry schema).
inline constexpr std::array params{velmora_core::param<std::uint32_t>("period").fallback(default_period)};

}  // namespace indicators_core::volatility::ulcer_index

namespace indicators_core::volatility {

// The indicator as the registry and the module function state it.
struct UlcerIndex {
  static constexpr std::string_view id = "ulcer_index";
  static constexpr std::string_view name = "Ulcer Index";
  static constexpr std::string_view description = "Root mean square of percentage drawdowns";
  static constexpr const auto& params = ulcer_index::params;
  static constexpr declare::Body body = declare::Body::custom;
  static constexpr bool heavy = true;
  static constexpr std::array<declare::Alias, 1> aliases{
      declare::Alias("ui").without_function().listed_first()};
};

}  // namespace indicators_core::volatility
