// Commodity channel index.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/error.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::trend::cci {

struct CCIConfig {
  static constexpr std::uint32_t default_period = 20;

  std::optional<std::uint32_t> period;  // window of the mean and mean deviation; 0 is refused

  static constexpr std::string_view name = "CCIConfig";
  static constexpr auto fields() {
    return std::array{velmora_core::field("period", &CCIConfig::period).fallback(default_period)};
  }
};

// (tp − SMA(tp)) / (0.015 · mean deviation) over the typical price tp, from
// bar p − 1 on (NaN before it and where the average is NaN); 0 where the
// mean deviation is 0. Non-finite input flows through.
// Errors, in order: LengthMismatch (lows, then closes, against highs);
// InvalidPeriod(0) for a period of 0. An absent period means 20.
Result<Series> cci(SeriesView highs, SeriesView lows, SeriesView closes,
                   const std::optional<CCIConfig>& config = std::nullopt);
// The same written into `out` (highs.size() slots).
std::optional<IndicatorError> cci_into(SeriesView highs, SeriesView lows, SeriesView closes,
                                       const std::optional<CCIConfig>& config, std::span<double> out);

}  // namespace indicators_core::trend::cci

namespace indicators_core::trend {

// The indicator as the registry and the module function state it.
struct Cci {
  static constexpr std::string_view id = "cci";
  static constexpr std::string_view name = "CCI";
  static constexpr std::string_view description = "Commodity Channel Index";
  static constexpr std::array<std::string_view, 3> inputs{"highs", "lows", "closings"};
  using Config = cci::CCIConfig;
  static constexpr auto compute_into = &cci::cci_into;
  static constexpr bool heavy = true;
};

}  // namespace indicators_core::trend
