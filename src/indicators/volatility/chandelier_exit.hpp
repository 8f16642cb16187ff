// Chandelier exit: trailing stops three average true ranges from the window
// extremes.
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

namespace indicators_core::volatility {

// The stops, each as long as the input. (`long` and `short` are C++ keywords;
// the Python dict calls them "long" and "short".)
struct CEResult {
  Series long_stop;   // highest high of the window - 3 * ATR
  Series short_stop;  // lowest low of the window + 3 * ATR
};

namespace chandelier_exit {

inline constexpr std::uint32_t default_period = 22;

// The window of bar i is the `period` bars ending at i (shorter at the start:
// no warm-up); NaN highs/lows are passed over. ATR is the Wilder running
// average of the true range over `period`.
// Errors, in this order: LengthMismatch (lows, then closes, against highs);
// Computation "Highs, lows, and closings arrays cannot be empty";
// InvalidPeriod(0). Non-finite input is not refused.
Result<CEResult> ce(SeriesView highs, SeriesView lows, SeriesView closes,
                    std::optional<std::uint32_t> period = std::nullopt);
// The stops written into `lines` (long, short; highs.size() values each);
// the same errors, found before anything is written.
std::optional<IndicatorError> ce_into(SeriesView highs, SeriesView lows, SeriesView closes,
                                      std::optional<std::uint32_t> period, Lines<InPlaceFinite, 2>& lines);

// The parameters of `chandelier_exit` (defaults, registry schema).
inline constexpr std::array params{velmora_core::param<std::uint32_t>("period").fallback(default_period)};

}  // namespace chandelier_exit
}  // namespace indicators_core::volatility

namespace indicators_core::volatility {

// The indicator as the registry and the module function state it.
struct ChandelierExit {
  static constexpr std::string_view id = "chandelier_exit";
  static constexpr std::string_view name = "Chandelier Exit";
  static constexpr std::string_view description = "Long and short stops at three ATRs from the extremes";
  static constexpr const auto& params = chandelier_exit::params;
  static constexpr declare::Body body = declare::Body::custom;
  static constexpr bool heavy = true;
  static constexpr std::array<declare::Alias, 1> aliases{
      declare::Alias("ce").listed_first()};
};

}  // namespace indicators_core::volatility
