// Tarsel ribbons: an EMA midline with three pairs of bands at multiples of
// the average true range and two half-way lines.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/error.hpp"
#include "indicators/internal.hpp"
#include "indicators/kernels.hpp"
#include "indicators/lines.hpp"

namespace indicators_core::volatility {

struct TarselRibbonsConfig {
  static constexpr std::uint32_t default_period = 20;
  static constexpr std::uint32_t default_atr_period = 14;
  static constexpr double default_s1_mult = 1.5;
  static constexpr double default_s2_mult = 2.5;
  static constexpr double default_s3_mult = 3.5;

  std::optional<std::uint32_t> period;      // EMA period of the midline
  std::optional<std::uint32_t> atr_period;  // running-average period of the true range
  std::optional<double> s1_mult;            // multiplier of the (s1, r1) pair
  std::optional<double> s2_mult;            // multiplier of the (s2, r2) pair
  std::optional<double> s3_mult;            // multiplier of the (s3, r3) pair

  static constexpr std::string_view name = "TarselRibbonsConfig";
  static constexpr auto fields() {
    return std::array{
        velmora_core::field("period", &TarselRibbonsConfig::period, "Period of the EMA midline")
            .fallback(default_period),
        velmora_core::field("atrPeriod", &TarselRibbonsConfig::atr_period, "Period of the true range average")
            .fallback(default_atr_period),
        velmora_core::field("s1Mult", &TarselRibbonsConfig::s1_mult, "Multiplier of the first band pair")
            .fallback(default_s1_mult),
        velmora_core::field("s2Mult", &TarselRibbonsConfig::s2_mult, "Multiplier of the second band pair")
            .fallback(default_s2_mult),
        velmora_core::field("s3Mult", &TarselRibbonsConfig::s3_mult, "Multiplier of the third band pair")
            .fallback(default_s3_mult)};
  }
};

// Nine series as long as the input, NaN below period - 1.
struct TarselRibbonsResult {
  Series midline;    // EMA of the closes
  Series s1;         // midline - s1Mult * atr
  Series r1;         // midline + s1Mult * atr
  Series s2;
  Series r2;
  Series s3;
  Series r3;
  Series mid_upper;  // (r1 + midline) * 0.5
  Series mid_lower;  // (midline + s1) * 0.5
};

namespace tarsel_ribbons {

// The lines a caller takes: all nine, or only the midline and the first
// band pair (s1, r1), the other six left empty (the same values where
// written, and no memory for the lines a caller never reads).
enum class RibbonLines : std::uint8_t { all, first_pair };

// Errors, in this order: LengthMismatch (lows, then closes, against highs);
// Computation "Input contains a non-finite value (NaN or Infinity)";
// InvalidPeriod(0) (period, then atrPeriod); Computation "TarselRibbons
// multipliers must be finite"; Computation "TarselRibbons multipliers must be
// > 0". Empty inputs give nine empty series.
Result<TarselRibbonsResult> tarsel_ribbons(SeriesView highs, SeriesView lows, SeriesView closes,
                                           const std::optional<TarselRibbonsConfig>& config = std::nullopt,
                                           RibbonLines lines = RibbonLines::all);
// The nine lines written into `lines` (midline, s1, r1, s2, r2, s3, r3,
// mid_upper, mid_lower; highs.size() values each); same errors, checked
// before anything is written.
std::optional<IndicatorError> tarsel_ribbons_into(SeriesView highs, SeriesView lows, SeriesView closes,
                                                  const std::optional<TarselRibbonsConfig>& config,
                                                  Lines<InPlaceFinite, 9>& lines);

// The two averages of the ribbons, a chunk at a time, chunks in order from
// bar 0: the midline, ema_internal(closes, period), and the average true
// range, rma_internal(tr_internal(highs, lows, closes), atr_period), with the
// very values of those series, without either series. The Tarsel momentum
// oscillator reads the same pair (at one period). Series of one length;
// periods from 1.
class RibbonAverages {
 public:
  RibbonAverages(SeriesView highs, SeriesView lows, SeriesView closes, std::size_t period, std::size_t atr_period);
  // The midline and the average of bars first .. first + count - 1 (count
  // <= kChunkValues) into midline[0 .. count) and atr[0 .. count).
  void chunk(std::size_t first, std::size_t count, double* midline, double* atr);

 private:
  const double* h_;
  const double* l_;
  const double* c_;
  kernels::EmaChunks midline_;
  kernels::WilderAverage average_;
};

}  // namespace tarsel_ribbons
}  // namespace indicators_core::volatility

namespace indicators_core::volatility {

// The indicator as the registry and the module function state it.
struct TarselRibbons {
  static constexpr std::string_view id = "tarsel_ribbons";
  static constexpr std::string_view name = "Tarsel Ribbons";
  static constexpr std::string_view description = "EMA midline with three ATR band pairs";
  using Config = TarselRibbonsConfig;
  static constexpr declare::Body body = declare::Body::custom;
  static constexpr bool heavy = true;
};

}  // namespace indicators_core::volatility
