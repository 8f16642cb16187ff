// Awesome oscillator: fast minus slow SMA of the median price.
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
#include "indicators/lines.hpp"

namespace indicators_core::momentum {

inline constexpr std::uint32_t kAwesomeDefaultFast = 5;
inline constexpr std::uint32_t kAwesomeDefaultSlow = 34;

struct AwesomeOscillatorConfig {
  std::optional<std::uint32_t> fast_period;
  std::optional<std::uint32_t> slow_period;
  static constexpr std::string_view name = "AwesomeOscillatorConfig";
  static constexpr auto fields() {
    return std::array{
        velmora_core::field("fastPeriod", &AwesomeOscillatorConfig::fast_period).fallback(kAwesomeDefaultFast),
        velmora_core::field("slowPeriod", &AwesomeOscillatorConfig::slow_period).fallback(kAwesomeDefaultSlow)};
  }
};

// First value at max(fast, slow) - 1. Errors: InvalidPeriod(0) (fast, then
// slow), then LengthMismatch for lows of another length than highs.
Result<Series> awesome_oscillator(SeriesView highs, SeriesView lows,
                                  const std::optional<AwesomeOscillatorConfig>& config = std::nullopt);
// The same written into out (highs.size() slots); the same errors, before
// anything is written.
std::optional<IndicatorError> awesome_oscillator_into(SeriesView highs, SeriesView lows,
                                                      const std::optional<AwesomeOscillatorConfig>& config,
                                                      std::span<double> out);

// The indicator as the registry and the module function state it.
struct AwesomeOscillator {
  static constexpr std::string_view id = "awesome_oscillator";
  static constexpr std::string_view name = "Awesome Oscillator";
  static constexpr std::string_view description =
      "Measures market momentum by comparing SMA of median price over two periods";
  static constexpr std::array<std::string_view, 2> inputs{"highs", "lows"};
  using Config = AwesomeOscillatorConfig;
  static constexpr auto compute_into = &awesome_oscillator_into;
};

}  // namespace indicators_core::momentum
