// Chaikin oscillator: fast minus slow EMA of the accumulation/distribution line.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/internal.hpp"
#include "indicators/lines.hpp"

namespace indicators_core::momentum {

inline constexpr std::uint32_t kChaikinDefaultFast = 3;
inline constexpr std::uint32_t kChaikinDefaultSlow = 10;

struct ChaikinOscillatorConfig {
  std::optional<std::uint32_t> fast_period;
  std::optional<std::uint32_t> slow_period;
  static constexpr std::string_view name = "ChaikinOscillatorConfig";
  static constexpr auto fields() {
    return std::array{
        velmora_core::field("fastPeriod", &ChaikinOscillatorConfig::fast_period)
            .fallback(kChaikinDefaultFast)
            .positive(),
        velmora_core::field("slowPeriod", &ChaikinOscillatorConfig::slow_period)
            .fallback(kChaikinDefaultSlow)
            .positive()};
  }
};

struct ChaikinOscillatorResult {
  Series ad_result;   // accumulation/distribution line
  Series cmo_result;  // EMA(ad, fast) - EMA(ad, slow)
};

// Both series as long as the inputs; empty when the four lengths differ. A
// period of 0 cannot be averaged: the oscillator is then all NaN. Never fails.
ChaikinOscillatorResult chaikin_oscillator(SeriesView highs, SeriesView lows, SeriesView closes, SeriesView volumes,
                                           const std::optional<ChaikinOscillatorConfig>& config = std::nullopt);
// The same lines written into lines (ad_result, cmo_result; highs.size()
// values each, the four inputs of that length).
void chaikin_oscillator_into(SeriesView highs, SeriesView lows, SeriesView closes, SeriesView volumes,
                             const std::optional<ChaikinOscillatorConfig>& config, Lines<InPlaceFinite, 2>& lines);

// The indicator as the registry and the module function state it.
struct ChaikinOscillator {
  static constexpr std::string_view id = "chaikin_oscillator";
  static constexpr std::string_view name = "Chaikin Oscillator";
  static constexpr std::string_view description =
      "Difference of the fast and slow EMA of the accumulation/distribution line";
  static constexpr std::array<std::string_view, 4> inputs{"highs", "lows", "closings", "volumes"};
  using Config = ChaikinOscillatorConfig;
  static constexpr auto compute_into = &chaikin_oscillator_into;
  static constexpr std::array<std::string_view, 2> outputs{"ad_result", "cmo_result"};
  static constexpr std::array<declare::Alias, 1> aliases{declare::Alias("cmo")};
};

}  // namespace indicators_core::momentum
