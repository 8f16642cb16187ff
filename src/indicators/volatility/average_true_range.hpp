// Average true range: Wilder's running average of the true range.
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

namespace indicators_core::volatility {

struct ATRConfig {
  static constexpr std::uint32_t default_period = 14;

  std::optional<std::uint32_t> period;  // window of the running average; 0 is refused

  static constexpr std::string_view name = "ATRConfig";
  static constexpr auto fields() {
    return std::array{velmora_core::field("period", &ATRConfig::period).fallback(default_period)};
  }
};

struct ATRResult {
  Series tr_line;   // true range of every bar
  Series atr_line;  // running average of tr_line (no NaN warm-up)
};

namespace average_true_range {

// Errors: LengthMismatch (lows, then closes, against highs); InvalidPeriod(0)
// for an explicit period of 0. Non-finite input is not refused. An absent
// config or period means 14.
Result<ATRResult> atr(SeriesView highs, SeriesView lows, SeriesView closes,
                      const std::optional<ATRConfig>& config = std::nullopt);
// The same lines written into lines (tr_line, atr_line; highs.size() values
// each); same errors, checked before anything is written.
std::optional<IndicatorError> atr_into(SeriesView highs, SeriesView lows, SeriesView closes,
                                       const std::optional<ATRConfig>& config, Lines<InPlaceFinite, 2>& lines);

}  // namespace average_true_range
}  // namespace indicators_core::volatility

namespace indicators_core::volatility {

// The indicator as the registry and the module function state it.
struct AverageTrueRange {
  static constexpr std::string_view id = "average_true_range";
  static constexpr std::string_view name = "Average True Range";
  static constexpr std::string_view description = "Wilder average of the true range";
  static constexpr std::array<std::string_view, 3> inputs{"highs", "lows", "closings"};
  using Config = ATRConfig;
  static constexpr auto compute_into = &average_true_range::atr_into;
  static constexpr std::array<std::string_view, 2> outputs{"tr_line", "atr_line"};
  static constexpr std::array<declare::Alias, 1> aliases{
      declare::Alias("atr").named("ATR").listed_first()};
};

}  // namespace indicators_core::volatility
