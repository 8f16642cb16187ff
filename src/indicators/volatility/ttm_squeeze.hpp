// Squeeze detector: Bollinger bands inside the Keltner channel, and the
// direction in which the bands leave it.
#pragma once

#include <array>
#include <string_view>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/error.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::volatility::ttm_squeeze {

inline constexpr std::uint32_t default_bb_period = 20;
inline constexpr double default_bb_std_dev = 2.0;
inline constexpr std::uint32_t default_kc_period = 20;

struct TTMSqueezeResult {
  // True where all four bands are defined and the Bollinger bands lie inside
  // the Keltner channel (bounds included).
  std::vector<bool> in_squeeze;
  // "up" or "down" on the bar that ends a squeeze (and passes the direction
  // test), absent elsewhere.
  std::vector<std::optional<std::string>> breakout;
};

// Bollinger: SMA(bb_period) +/- k * population deviation. Keltner:
// EMA(kc_period) of the closes +/- 2 * RMA(true range, kc_period).
// Errors: LengthMismatch (lows, then closes, against highs); InvalidPeriod(0)
// for either period. Non-finite input is not refused.
Result<TTMSqueezeResult> ttm_squeeze(SeriesView highs, SeriesView lows, SeriesView closes,
                                     std::optional<std::uint32_t> bb_period = std::nullopt,
                                     std::optional<double> bb_std_dev = std::nullopt,
                                     std::optional<std::uint32_t> kc_period = std::nullopt);

// The parameters of `ttm_squeeze` (defaults, registry schema).
inline constexpr std::array params{
    velmora_core::param<std::uint32_t>("bbPeriod").fallback(default_bb_period),
    velmora_core::param<double>("bbStdDev").fallback(default_bb_std_dev),
    velmora_core::param<std::uint32_t>("kcPeriod").fallback(default_kc_period)
        .means("Length of the Keltner channel's EMA and true-range average")};

}  // namespace indicators_core::volatility::ttm_squeeze

namespace indicators_core::volatility {
using ttm_squeeze::TTMSqueezeResult;
}

namespace indicators_core::volatility {

// The indicator as the registry and the module function state it.
struct TtmSqueeze {
  static constexpr std::string_view id = "ttm_squeeze";
  static constexpr std::string_view name = "TTM Squeeze";
  static constexpr std::string_view description = "Bollinger Bands inside the Keltner Channel mark a squeeze";
  static constexpr const auto& params = ttm_squeeze::params;
  static constexpr declare::Body body = declare::Body::custom;
  // The standard deviation of each Bollinger window is summed afresh.
  static constexpr bool heavy = true;
  static constexpr bool windowed = true;
};

}  // namespace indicators_core::volatility
