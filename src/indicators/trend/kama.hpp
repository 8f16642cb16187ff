// Kaufman adaptive moving average, driven by the efficiency ratio.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/error.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::trend::kama {

struct KAMAConfig {
  static constexpr std::uint32_t default_period = 10;
  static constexpr std::uint32_t default_fast = 2;
  static constexpr std::uint32_t default_slow = 30;

  std::optional<std::uint32_t> period;  // efficiency-ratio window; 0 is refused
  std::optional<std::uint32_t> fast;    // fastest smoothing length; 0 is refused
  std::optional<std::uint32_t> slow;    // slowest smoothing length; 0 is refused

  static constexpr std::string_view name = "KAMAConfig";
  static constexpr auto fields() {
    return std::array{
        velmora_core::field("period", &KAMAConfig::period).fallback(default_period),
        velmora_core::field("fast", &KAMAConfig::fast).fallback(default_fast)
                          .means("Period of the fastest smoothing constant, 2 / (fast + 1)"),
        velmora_core::field("slow", &KAMAConfig::slow).fallback(default_slow)
                          .means("Period of the slowest smoothing constant, 2 / (slow + 1)")};
  }
};

// Seeded at position `period` with the mean of values[1..period]; afterwards
// k += (x − k)·sc² with sc = er·(2/(fast+1) − 2/(slow+1)) + 2/(slow+1).
// NaN before position period; all NaN when period ≥ the length.
// Errors: InvalidPeriod(0) when any of the three is 0, then Computation for a
// NaN or infinite value.
Result<Series> kama(SeriesView values, const std::optional<KAMAConfig>& config = std::nullopt);

}  // namespace indicators_core::trend::kama

namespace indicators_core::trend {

// The indicator as the registry and the module function state it.
struct Kama {
  static constexpr std::string_view id = "kama";
  static constexpr std::string_view name = "Kaufman Adaptive Moving Average";
  static constexpr std::string_view description = "Moving average adapting its speed to the efficiency ratio";
  static constexpr std::array<std::string_view, 1> inputs{"values"};
  using Config = kama::KAMAConfig;
  static constexpr auto compute = &kama::kama;
  static constexpr bool heavy = true;
  static constexpr std::array<declare::Alias, 1> aliases{
      declare::Alias("kaufman_adaptive_moving_average").described("Alias for KAMA").without_function()};
};

}  // namespace indicators_core::trend
