// Tarsel momentum oscillator: four component scores on a -100..100 scale
// (time on the present side of an EMA midline, distance from it, separation
// of a fast and a slow EMA, re-centred RSI) and their mean.
// Its midline and true-range average are those of the Tarsel ribbons
// (volatility/tarsel_ribbons.hpp) in kind.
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

struct TarselMomentumOscillatorConfig {
  static constexpr std::uint32_t default_period = 20;
  static constexpr std::uint32_t default_fast_period = 10;
  static constexpr std::uint32_t default_slow_period = 30;
  static constexpr std::uint32_t default_rsi_period = 14;

  std::optional<std::uint32_t> period;       // midline and true-range average; sets the duration scale
  std::optional<std::uint32_t> fast_period;  // fast EMA
  std::optional<std::uint32_t> slow_period;  // slow EMA
  std::optional<std::uint32_t> rsi_period;   // relative strength index

  static constexpr std::string_view name = "TarselMomentumOscillatorConfig";
  static constexpr auto fields() {
    return std::array{
        velmora_core::field("period", &TarselMomentumOscillatorConfig::period).fallback(default_period),
        velmora_core::field("fastPeriod", &TarselMomentumOscillatorConfig::fast_period).fallback(default_fast_period),
        velmora_core::field("slowPeriod", &TarselMomentumOscillatorConfig::slow_period).fallback(default_slow_period),
        velmora_core::field("rsiPeriod", &TarselMomentumOscillatorConfig::rsi_period).fallback(default_rsi_period)};
  }
};

// Five series as long as the input, NaN where undefined (everything below
// period - 1, where the midline is undefined).
struct TarselMomentumOscillatorResult {
  Series duration;    // bars since the last midline crossing, signed by side, 100 after 2 * period bars
  Series price_move;  // (close - midline) / ATR * 10, clamped
  Series separation;  // (fast EMA - slow EMA) / ATR * 10, clamped
  Series level;       // (RSI - 50) * 2, clamped
  Series combined;    // mean of the components defined at the bar
};

namespace tarsel_momentum_oscillator {

// Errors, in this order: LengthMismatch (lows, then closes, against highs);
// Computation "Input contains a non-finite value (NaN or Infinity)";
// InvalidPeriod(0) for any period 0.
Result<TarselMomentumOscillatorResult> tarsel_momentum_oscillator(
    SeriesView highs, SeriesView lows, SeriesView closes,
    const std::optional<TarselMomentumOscillatorConfig>& config = std::nullopt);
// The five lines written into `lines` (duration, price_move, separation,
// level, combined; highs.size() values each); same errors, checked before
// anything is written.
std::optional<IndicatorError> tarsel_momentum_oscillator_into(
    SeriesView highs, SeriesView lows, SeriesView closes, const std::optional<TarselMomentumOscillatorConfig>& config,
    Lines<InPlaceFinite, 5>& lines);

}  // namespace tarsel_momentum_oscillator

// The indicator as the registry and the module functions state it. Its
// module functions check their bars as the Tarsel ribbons do, and `tmo`
// must be given its configuration: both bodies are written by hand.
struct TarselMomentumOscillator {
  static constexpr std::string_view id = "tarsel_momentum_oscillator";
  static constexpr std::string_view name = "Tarsel Momentum Oscillator";
  static constexpr std::string_view description =
      "Tarsel Momentum Oscillator (TMO) open approximation: duration, priceMove, separation, level, combined";
  using Config = TarselMomentumOscillatorConfig;
  static constexpr declare::Body body = declare::Body::custom;
  static constexpr bool heavy = true;
  static constexpr std::array<declare::Alias, 1> aliases{declare::Alias("tmo").named("TMO")};
};
}  // namespace indicators_core::momentum
