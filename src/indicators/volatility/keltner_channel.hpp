// Keltner channel: EMA of the closes +/- twice the average true range.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "core/config.hpp"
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
Result<void> kc_into(SeriesView highs, SeriesView lows, SeriesView closes, std::optional<std::uint32_t> period,
                     Lines<InPlaceFinite, 3>& lines);

// The parameters of `keltner_channel` (defaults, registry schema).
inline constexpr std::array params{velmora_core::param<std::uint32_t>("period").fallback(default_period)};

}  // namespace indicators_core::volatility::keltner_channel
