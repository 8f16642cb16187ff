// Average directional index with Wilder smoothing and no NaN warm-up.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/error.hpp"
#include "indicators/internal.hpp"
#include "indicators/lines.hpp"

namespace indicators_core::trend::adx {

struct ADXConfig {
  static constexpr std::uint32_t default_period = 14;

  std::optional<std::uint32_t> period;  // smoothing window; 0 is refused

  static constexpr std::string_view name = "ADXConfig";
  static constexpr auto fields() {
    return std::array{velmora_core::field("period", &ADXConfig::period).fallback(default_period)};
  }
};

// Every series is as long as the input and written from bar 0.
struct ADXResult {
  Series plus_di;   // 100 · smoothed +DM / smoothed true range (0 where that range is not positive)
  Series minus_di;  // 100 · smoothed −DM / smoothed true range
  Series adx;       // running average of DX = 100 · |+DI − −DI| / (+DI + −DI)
};

// Errors, in order: LengthMismatch (lows, then closes, against highs);
// InvalidPeriod(0) for a period of 0; Computation "Not enough data points.
// Need at least {p+1}, got {n}" when the input is not longer than the
// period. An absent config or period means 14.
Result<ADXResult> adx(SeriesView highs, SeriesView lows, SeriesView closes,
                      const std::optional<ADXConfig>& config = std::nullopt);
// The same lines written into lines (plus_di, minus_di, adx; highs.size()
// values each); same errors, checked before anything is written.
std::optional<IndicatorError> adx_into(SeriesView highs, SeriesView lows, SeriesView closes,
                                       const std::optional<ADXConfig>& config, Lines<InPlaceFinite, 3>& lines);

}  // namespace indicators_core::trend::adx

namespace indicators_core::trend {

// The indicator as the registry and the module function state it.
struct Adx {
  static constexpr std::string_view id = "adx";
  static constexpr std::string_view name = "ADX";
  static constexpr std::string_view description = "Average Directional Index with +DI and -DI";
  static constexpr std::array<std::string_view, 3> inputs{"highs", "lows", "closings"};
  using Config = adx::ADXConfig;
  static constexpr auto compute_into = &adx::adx_into;
  static constexpr std::array<std::string_view, 3> outputs{"plus_di", "minus_di", "adx"};
};

}  // namespace indicators_core::trend
