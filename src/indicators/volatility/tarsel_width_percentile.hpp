// Tarsel width percentile: the percentile rank of the first ribbon pair's
// relative width among the widths of the preceding bars.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/error.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::volatility {

struct TarselWidthPercentileConfig {
  static constexpr std::uint32_t default_period = 20;
  static constexpr std::uint32_t default_atr_period = 14;
  static constexpr double default_s1_mult = 1.5;
  static constexpr std::uint32_t default_lookback = 100;

  std::optional<std::uint32_t> period;      // midline period of the ribbons
  std::optional<std::uint32_t> atr_period;  // true-range average period of the ribbons
  std::optional<double> s1_mult;            // multiplier of the ranked pair
  std::optional<std::uint32_t> lookback;    // number of preceding bars ranked against

  static constexpr std::string_view name = "TarselWidthPercentileConfig";
  static constexpr auto fields() {
    return std::array{
        velmora_core::field("period", &TarselWidthPercentileConfig::period, "Midline period of the ribbons")
            .fallback(default_period),
        velmora_core::field("atrPeriod", &TarselWidthPercentileConfig::atr_period,
                            "True range average period of the ribbons")
            .fallback(default_atr_period),
        velmora_core::field("s1Mult", &TarselWidthPercentileConfig::s1_mult, "Multiplier of the ranked band pair")
            .fallback(default_s1_mult),
        velmora_core::field("lookback", &TarselWidthPercentileConfig::lookback,
                            "Bars against which each width is ranked")
            .fallback(default_lookback)};
  }
};

namespace tarsel_width_percentile {

// width[i] = (r1 - s1) / |midline| * 100 (NaN where the midline is NaN or 0);
// out[i] = 100 * (number of defined widths among the `lookback` bars before i
// that are <= width[i]) / (number of defined widths among them), for
// i >= lookback; NaN elsewhere or when no width is defined in the window.
// Errors, in this order: LengthMismatch; Computation "Input contains a
// non-finite value (NaN or Infinity)"; InvalidPeriod(0) (period, atrPeriod or
// lookback); Computation "TarselWidthPercentile s1_mult must be finite and > 0".
// The ranking step alone: out[i] = 100 * (defined values among
// values[i - lookback .. i - 1] that are <= values[i]) / (defined values
// among them) for i >= lookback and values[i] defined; NaN elsewhere and
// where the window holds no defined value. Counted afresh for every bar
// (counted_percent_ranks) up to 256 values, through a tree of counts beyond.
Series rank_against_preceding(SeriesView values, std::size_t lookback);

Result<Series> tarsel_width_percentile(SeriesView highs, SeriesView lows, SeriesView closes,
                                       const std::optional<TarselWidthPercentileConfig>& config = std::nullopt);

}  // namespace tarsel_width_percentile
}  // namespace indicators_core::volatility

namespace indicators_core::volatility {

// The indicator as the registry and the module function state it.
struct TarselWidthPercentile {
  static constexpr std::string_view id = "tarsel_width_percentile";
  static constexpr std::string_view name = "Tarsel Width Percentile";
  static constexpr std::string_view description = "Percentile rank of the Tarsel ribbon width over a lookback window";
  using Config = TarselWidthPercentileConfig;
  static constexpr declare::Body body = declare::Body::custom;
  static constexpr bool heavy = true;
  static constexpr std::array<declare::Alias, 1> aliases{
      declare::Alias("twp").named("TWP")};
};

}  // namespace indicators_core::volatility
