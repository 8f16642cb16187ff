// Vortex indicator: windowed upward and downward movement over true range.
#pragma once

#include <array>
#include <string_view>
#include <cstdint>
#include <optional>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/error.hpp"
#include "indicators/internal.hpp"
#include "indicators/lines.hpp"

namespace indicators_core::trend::vortex {

inline constexpr std::uint32_t kDefaultPeriod = 14;

struct VortexResult {
  Series plus;   // Σ|high − previous low| / Σ true range over the window
  Series minus;  // Σ|low − previous high| / Σ true range over the window
};

// The bar before bar 0 counts as a bar whose high, low and close are 0. Sums
// are moving sums (partial before bar p − 1); both ratios are 0 where the
// true-range sum is 0. Absent period: 14; 0 gives zeros for finite input.
// Errors, in order: Computation "Arrays cannot be empty" when any series is
// empty; LengthMismatch (lows, then closes, against highs).
Result<VortexResult> vortex(SeriesView highs, SeriesView lows, SeriesView closes,
                            std::optional<std::uint32_t> period = std::nullopt);
// The same lines written into lines (plus, minus; highs.size() values
// each); same errors, checked before anything is written.
std::optional<IndicatorError> vortex_into(SeriesView highs, SeriesView lows, SeriesView closes,
                                          std::optional<std::uint32_t> period, Lines<InPlaceFinite, 2>& lines);

// The parameters of `vortex` (defaults, registry schema).
inline constexpr std::array params{velmora_core::param<std::uint32_t>("period").fallback(kDefaultPeriod)};

}  // namespace indicators_core::trend::vortex

namespace indicators_core::trend {

// The indicator as the registry and the module function state it.
struct Vortex {
  static constexpr std::string_view id = "vortex";
  static constexpr std::string_view name = "Vortex";
  static constexpr std::string_view description = "Vortex indicator: positive and negative trend movement";
  static constexpr const auto& params = vortex::params;
  static constexpr declare::Body body = declare::Body::custom;
};

}  // namespace indicators_core::trend
