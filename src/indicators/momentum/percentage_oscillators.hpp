// Percentage price and volume oscillators: the fast/slow EMA gap as a
// percentage of the slow EMA, with a signal line and a histogram.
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

namespace indicators_core::momentum {

inline constexpr std::uint32_t kPercentageOscDefaultFast = 12;
inline constexpr std::uint32_t kPercentageOscDefaultSlow = 26;
inline constexpr std::uint32_t kPercentageOscDefaultSignal = 9;

struct PercentagePriceOscillatorConfig {
  std::optional<std::uint32_t> fast_period;
  std::optional<std::uint32_t> slow_period;
  std::optional<std::uint32_t> signal_period;
  static constexpr std::string_view name = "PercentagePriceOscillatorConfig";
  static constexpr auto fields() {
    return std::array{
        velmora_core::field("fastPeriod", &PercentagePriceOscillatorConfig::fast_period)
            .fallback(kPercentageOscDefaultFast),
        velmora_core::field("slowPeriod", &PercentagePriceOscillatorConfig::slow_period)
            .fallback(kPercentageOscDefaultSlow),
        velmora_core::field("signalPeriod", &PercentagePriceOscillatorConfig::signal_period)
            .fallback(kPercentageOscDefaultSignal)};
  }
};

struct PercentageVolumeOscillatorConfig {
  std::optional<std::uint32_t> fast_period;
  std::optional<std::uint32_t> slow_period;
  std::optional<std::uint32_t> signal_period;
  static constexpr std::string_view name = "PercentageVolumeOscillatorConfig";
  static constexpr auto fields() {
    return std::array{
        velmora_core::field("fastPeriod", &PercentageVolumeOscillatorConfig::fast_period)
            .fallback(kPercentageOscDefaultFast)
            .positive(),
        velmora_core::field("slowPeriod", &PercentageVolumeOscillatorConfig::slow_period)
            .fallback(kPercentageOscDefaultSlow)
            .positive(),
        velmora_core::field("signalPeriod", &PercentageVolumeOscillatorConfig::signal_period)
            .fallback(kPercentageOscDefaultSignal)
            .positive()};
  }
};

struct PercentagePriceOscillatorResult {
  Series ppo_result;
  Series signal;
  Series histogram;
};

struct PercentageVolumeOscillatorResult {
  Series pvo_result;
  Series signal_period;  // the signal line's values
  Series histogram;
};

// Line NaN where either average is NaN, 0 where the slow average is exactly 0.
// Error: InvalidPeriod(0) when any resolved period is 0.
Result<PercentagePriceOscillatorResult> percentage_price_oscillator(
    SeriesView prices, const std::optional<PercentagePriceOscillatorConfig>& config = std::nullopt);
// The same lines written into lines (ppo_result, signal, histogram;
// prices.size() values each); the same error, before anything is written.
std::optional<IndicatorError> percentage_price_oscillator_into(
    SeriesView prices, const std::optional<PercentagePriceOscillatorConfig>& config, Lines<InPlaceFinite, 3>& lines);

// Line 0 wherever the slow average is exactly 0 (even where the fast one is
// NaN). A resolved period of 0 cannot be averaged: the three series are then
// all NaN. Empty input gives three empty series. Never fails.
PercentageVolumeOscillatorResult percentage_volume_oscillator(
    SeriesView volumes, const std::optional<PercentageVolumeOscillatorConfig>& config = std::nullopt);
// The same lines written into lines (pvo_result, signal_period, histogram;
// volumes.size() values each).
void percentage_volume_oscillator_into(SeriesView volumes,
                                       const std::optional<PercentageVolumeOscillatorConfig>& config,
                                       Lines<InPlaceFinite, 3>& lines);

// The indicators as the registry and the module functions state them.
struct PercentagePriceOscillator {
  static constexpr std::string_view id = "percentage_price_oscillator";
  static constexpr std::string_view name = "Percentage Price Oscillator";
  static constexpr std::string_view description =
      "Difference of two EMAs as a percentage of the slow EMA, with signal line and histogram";
  static constexpr std::array<std::string_view, 1> inputs{"prices"};
  using Config = PercentagePriceOscillatorConfig;
  static constexpr auto compute_into = &percentage_price_oscillator_into;
  static constexpr std::array<std::string_view, 3> outputs{"ppo_result", "signal", "histogram"};
};

struct PercentageVolumeOscillator {
  static constexpr std::string_view id = "percentage_volume_oscillator";
  static constexpr std::string_view name = "Percentage Volume Oscillator";
  static constexpr std::string_view description =
      "Difference of two volume EMAs as a percentage of the slow EMA, with signal line and histogram";
  static constexpr std::array<std::string_view, 1> inputs{"volumes"};
  using Config = PercentageVolumeOscillatorConfig;
  static constexpr auto compute_into = &percentage_volume_oscillator_into;
  static constexpr std::array<std::string_view, 3> outputs{"pvo_result", "signal_period", "histogram"};
  static constexpr std::array<declare::Alias, 1> aliases{declare::Alias("pvo")};
};

}  // namespace indicators_core::momentum
