// Bollinger bands (SMA +/- k population deviations) and BBResult, the common
// three-band record of the band and channel indicators.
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

struct BBConfig {
  static constexpr std::uint32_t default_period = 20;
  static constexpr double default_std_dev = 2.0;

  std::optional<std::uint32_t> period;  // window of the average and the deviation; 0 is refused
  std::optional<double> std_dev;        // band multiplier, used as given (0 and negatives too)

  static constexpr std::string_view name = "BBConfig";
  static constexpr auto fields() {
    return std::array{
        velmora_core::field("period", &BBConfig::period).fallback(default_period),
        velmora_core::field("stdDev", &BBConfig::std_dev).fallback(default_std_dev)};
  }
};

// Three bands; for the band and channel indicators each is as long as the input.
struct BBResult {
  Series upper;
  Series middle;
  Series lower;
};

namespace bollinger_bands {

// middle = SMA(period); upper = sd * k + middle; lower = middle - sd * k, with
// sd the population standard deviation of the window. NaN below period - 1.
// Errors: InvalidPeriod(0); Computation "Input contains a non-finite value
// (NaN or Infinity)". An empty input gives three empty series.
Result<BBResult> bb(SeriesView values, const std::optional<BBConfig>& config = std::nullopt);
// The same bands written into lines (upper, middle, lower; values.size()
// values each); same errors, checked before anything is written.
std::optional<IndicatorError> bb_into(SeriesView values, const std::optional<BBConfig>& config,
                                      Lines<InPlaceFinite, 3>& lines);

}  // namespace bollinger_bands
}  // namespace indicators_core::volatility

namespace indicators_core::volatility {

// The indicator as the registry and the module function state it.
struct BollingerBands {
  static constexpr std::string_view id = "bollinger_bands";
  static constexpr std::string_view name = "Bollinger Bands";
  static constexpr std::string_view description = "Bollinger Bands";
  static constexpr std::array<std::string_view, 1> inputs{"closings"};
  using Config = BBConfig;
  static constexpr auto compute_into = &bollinger_bands::bb_into;
  static constexpr std::array<std::string_view, 3> outputs{"upper", "middle", "lower"};
  static constexpr bool heavy = true;
  static constexpr std::array<declare::Alias, 1> aliases{
      declare::Alias("bb").described("Bollinger Bands").listed_first()};
};

}  // namespace indicators_core::volatility
