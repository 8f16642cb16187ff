// Stochastic oscillator (%K and its %D average).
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

inline constexpr std::uint32_t kStochDefaultK = 14;
inline constexpr std::uint32_t kStochDefaultD = 3;

struct StochConfig {
  std::optional<std::uint32_t> k_period;  // 0 means the default
  std::optional<std::uint32_t> d_period;  // 0 means the default
  static constexpr std::string_view name = "StochConfig";
  static constexpr auto fields() {
    return std::array{
        velmora_core::field("kPeriod", &StochConfig::k_period).fallback(kStochDefaultK).positive(),
        velmora_core::field("dPeriod", &StochConfig::d_period).fallback(kStochDefaultD).positive()};
  }
};

struct StochResult {
  Series k;
  Series d;
};

// %K over full windows of k_period bars (NaN where the range is 1e-10 or
// less), %D the simple average of %K over d_period from index k_period - 1.
// Unequal input lengths give two empty series; never fails.
StochResult stochastic_oscillator(SeriesView highs, SeriesView lows, SeriesView closes,
                                  const std::optional<StochConfig>& config = std::nullopt);
// The same lines written into lines (k, d; highs.size() values each); writes
// nothing when the lengths differ.
void stochastic_oscillator_into(SeriesView highs, SeriesView lows, SeriesView closes,
                                const std::optional<StochConfig>& config, Lines<InPlaceFinite, 2>& lines);

// The indicator as the registry and the module function state it.
struct StochasticOscillator {
  static constexpr std::string_view id = "stochastic_oscillator";
  static constexpr std::string_view name = "Stochastic Oscillator";
  static constexpr std::string_view description =
      "Position of the close within the high-low range (%K) and its moving average (%D)";
  static constexpr std::array<std::string_view, 3> inputs{"highs", "lows", "closes"};
  using Config = StochConfig;
  static constexpr auto compute_into = &stochastic_oscillator_into;
  static constexpr std::array<std::string_view, 2> outputs{"k", "d"};
};

}  // namespace indicators_core::momentum
