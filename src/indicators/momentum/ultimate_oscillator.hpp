// Ultimate oscillator: buying pressure over true range on three windows.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::momentum {

inline constexpr std::uint32_t kUltimateDefaultPeriod1 = 7;
inline constexpr std::uint32_t kUltimateDefaultPeriod2 = 14;
inline constexpr std::uint32_t kUltimateDefaultPeriod3 = 28;

struct UltimateOscillatorConfig {
  std::optional<std::uint32_t> period1;  // weight 4
  std::optional<std::uint32_t> period2;  // weight 2
  std::optional<std::uint32_t> period3;  // weight 1
  static constexpr std::string_view name = "UltimateOscillatorConfig";
  static constexpr auto fields() {
    return std::array{
        velmora_core::field("period1", &UltimateOscillatorConfig::period1).fallback(kUltimateDefaultPeriod1).positive()
                          .means("First window in bars (weight 4)"),
        velmora_core::field("period2", &UltimateOscillatorConfig::period2).fallback(kUltimateDefaultPeriod2).positive()
                          .means("Second window in bars (weight 2)"),
        velmora_core::field("period3", &UltimateOscillatorConfig::period3)
            .fallback(kUltimateDefaultPeriod3)
            .positive().means("Third window in bars (weight 1)")};
  }
};

// (4 A1 + 2 A2 + A3) * 100 / 7 with Ak = SMA(BP, pk) / SMA(TR, pk) (0 where the
// TR average is exactly 0). First value at max(p1, p2, p3) - 1; a zero period
// gives all NaN; unequal input lengths give an empty series. Never fails.
Series ultimate_oscillator(SeriesView highs, SeriesView lows, SeriesView closes,
                           const std::optional<UltimateOscillatorConfig>& config = std::nullopt);
// ultimate_oscillator() written into `out`, which holds highs.size() values;
// the three series are of equal length (the caller checks).
void ultimate_oscillator_into(SeriesView highs, SeriesView lows, SeriesView closes,
                              const std::optional<UltimateOscillatorConfig>& config, std::span<double> out);

// The indicator as the registry and the module function state it.
struct UltimateOscillator {
  static constexpr std::string_view id = "ultimate_oscillator";
  static constexpr std::string_view name = "Ultimate Oscillator";
  static constexpr std::string_view description = "Weighted average of buying pressure over three periods";
  static constexpr std::array<std::string_view, 3> inputs{"highs", "lows", "closings"};
  using Config = UltimateOscillatorConfig;
  static constexpr auto compute_into = &ultimate_oscillator_into;
  static constexpr std::array<declare::Alias, 1> aliases{declare::Alias("uo")};
};

}  // namespace indicators_core::momentum
