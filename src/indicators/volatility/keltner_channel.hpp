// Keltner channel: EMA of the closes +/- twice the average true range.
#pragma once

#include <array>
#include <string_view>
#include <cstdint>
#include <optional>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/error.hpp"
#include "indicators/internal.hpp"
#include "indicators/volatility/bollinger_bands.hpp"
#include "indicators/lines.hpp"

namespace indicators_core::volatility::keltner_channel {

inline constexpr std::uint32_t default_period = 20;

// middle = EMA(closes, period); band = 2 * RMA(true range, period);
// upper/lower = middle +/- band where both are defined (NaN below period - 1).
// Errors: LengthMismatch (lows, then closes, against highs); InvalidPeriod(0).
// Empty inputs give three empty series; non-finite input is not refused.
Result<BBResult> kc(SeriesView highs, SeriesView lows, SeriesView closes,
                    std::optional<std::uint32_t> period = std::nullopt);
// The same bands written into lines (upper, middle, lower; highs.size()
// values each); same errors, checked before anything is written.
std::optional<IndicatorError> kc_into(SeriesView highs, SeriesView lows, SeriesView closes,
                                      std::optional<std::uint32_t> period, Lines<InPlaceFinite, 3>& lines);

// The parameters of `keltner_channel` (defaults, registry schema).
inline constexpr std::array params{velmora_core::param<std::uint32_t>("period").fallback(default_period)};

}  // namespace indicators_core::volatility::keltner_channel

namespace indicators_core::volatility {

// The indicator as the registry and the module function state it.
struct KeltnerChannel {
  static constexpr std::string_view id = "keltner_channel";
  static constexpr std::string_view name = "Keltner Channel";
  static constexpr std::string_view description = "EMA with bands at two ATRs";
  static constexpr const auto& params = keltner_channel::params;
  static constexpr declare::Body body = declare::Body::custom;
  static constexpr std::array<declare::Alias, 1> aliases{
      declare::Alias("kc").listed_first()};
};

}  // namespace indicators_core::volatility
