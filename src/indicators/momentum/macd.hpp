// Moving average convergence divergence.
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

inline constexpr std::uint32_t kMacdDefaultFast = 12;
inline constexpr std::uint32_t kMacdDefaultSlow = 26;
inline constexpr std::uint32_t kMacdDefaultSignal = 9;

struct MACDConfig {
  std::optional<std::uint32_t> fast_period;
  std::optional<std::uint32_t> slow_period;
  std::optional<std::uint32_t> signal_period;
  static constexpr std::string_view name = "MACDConfig";
  static constexpr auto fields() {
    return std::array{
        velmora_core::field("fastPeriod", &MACDConfig::fast_period).fallback(kMacdDefaultFast),
        velmora_core::field("slowPeriod", &MACDConfig::slow_period).fallback(kMacdDefaultSlow),
        velmora_core::field("signalPeriod", &MACDConfig::signal_period).fallback(kMacdDefaultSignal)};
  }
};

struct MACDResult {
  Series macd;
  Series signal;
  Series histogram;
};

// macd = EMA(fast) - EMA(slow); signal = EMA(signal) restarted on the defined
// part of the macd line; histogram = macd - signal. Each series as long as
// the input, NaN where undefined. Errors: InvalidPeriod(0) for any zero
// period; Computation "Input contains a non-finite value (NaN or Infinity)".
Result<MACDResult> macd(SeriesView values, const std::optional<MACDConfig>& config = std::nullopt);
// The same lines written into lines (macd, signal, histogram; values.size()
// values each); same errors, checked before anything is written.
std::optional<IndicatorError> macd_into(SeriesView values, const std::optional<MACDConfig>& config,
                                        Lines<InPlaceFinite, 3>& lines);

// The indicator as the registry and the module function state it.
struct Macd {
  static constexpr std::string_view id = "macd";
  static constexpr std::string_view name = "MACD";
  static constexpr std::string_view description = "Moving Average Convergence Divergence";
  static constexpr std::array<std::string_view, 1> inputs{"closes"};
  using Config = MACDConfig;
  static constexpr auto compute_into = &macd_into;
  static constexpr std::array<std::string_view, 3> outputs{"macd", "signal", "histogram"};
};

}  // namespace indicators_core::momentum
