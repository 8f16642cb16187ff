// Configuration records of the volatility strategies. BollingerBandsConfig,
// DonchianTurtleConfig and KeltnerChannelConfig are each read by two
// strategies (a breakout and a reversion).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/config.hpp"

namespace strategies_core::configs {

using velmora_core::field;

// By the multiplier's description, for a bar with high 110, low 90 and multiplier 2: (110 - 90) /
// (110 + 90) = 0.1, and times 2 that is 0.2. The upper band then comes from 110 x 1.2 = 132 and
// the lower band from 90 x 0.8 = 72, so a wider bar relative to its price widens both bands.
struct AccelerationBandsConfig {
  std::optional<std::uint32_t> period;
  std::optional<double> multiplier;

  static constexpr std::string_view name = "AccelerationBandsConfig";
  static constexpr std::string_view doc = "Acceleration Bands Strategy configuration";
  // Evaluated at compile time into a std::array with one element per listed key. The quoted key is
  // the external name a configuration uses, not the C++ member name, and a chained .means(...)
  // gives that key its description text.
  static constexpr auto fields() {
    return std::array{field("period", &AccelerationBandsConfig::period),
                      field("multiplier", &AccelerationBandsConfig::multiplier)
                          .means("Widening of the bands: each high and low is scaled by 1 +/- multiplier x (high - "
                                 "low) / (high + low)")};
  }
};

// By the description, with an ATR of 2.0 and a multiplier of 1.5, a bar range under 3.0 buys and a
// bar range over 3.0 sells. The level therefore scales with the ATR rather than being a fixed
// price distance.
struct AtrThresholdConfig {
  std::optional<std::uint32_t> period;
  std::optional<double> multiplier;

  static constexpr std::string_view name = "AtrThresholdConfig";
  static constexpr std::string_view doc = "ATR Threshold Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("period", &AtrThresholdConfig::period),
                      field("multiplier", &AtrThresholdConfig::multiplier)
                          .means("A bar range below this many ATRs buys, above it sells")};
  }
};

// The threshold is an absolute ATR value in price units.
struct AtrVolatilityThresholdConfig {
  // The key is spelled volatilityThreshold. Because the level is absolute, a threshold of 1.2 buys
  // when the ATR is 0.9 and sells when it is 1.5, whatever the instrument's price scale. A value
  // tuned on one price scale does not carry over to another.
  std::optional<std::uint32_t> period;
  std::optional<double> volatility_threshold;

  static constexpr std::string_view name = "AtrVolatilityThresholdConfig";
  static constexpr std::string_view doc = "ATR Volatility Threshold Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("period", &AtrVolatilityThresholdConfig::period),
                      field("volatilityThreshold", &AtrVolatilityThresholdConfig::volatility_threshold)
                          .means("ATR below this buys, above it sells")};
  }
};

// Only the keys period and stdDev are declared here, and neither has a description text attached.
struct BollingerBandsConfig {
  std::optional<std::uint32_t> period;
  std::optional<double> std_dev;

  static constexpr std::string_view name = "BollingerBandsConfig";
  static constexpr std::string_view doc = "Bollinger Bands Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("period", &BollingerBandsConfig::period),
                      field("stdDev", &BollingerBandsConfig::std_dev)};
  }
};

// Both Donchian strategies read this record, default period to 20 and refuse any period that
// within() rejects for the range 2 to 100. Their run dereferences period without checking, so it
// must hold a value when run is called.
struct DonchianTurtleConfig {
  std::optional<std::uint32_t> period;

  static constexpr std::string_view name = "DonchianTurtleConfig";
  static constexpr std::string_view doc = "Donchian Turtle Strategy configuration";
  static constexpr auto fields() { return std::array{field("period", &DonchianTurtleConfig::period)}; }
};

// The band width factor of the channel is fixed at 2.
struct KeltnerChannelConfig {
  // Both Keltner crossing strategies read this record through channel_crossing, which defaults
  // period to 20 and checks it against 2 and 100. No member sets the band width.
  std::optional<std::uint32_t> period;

  static constexpr std::string_view name = "KeltnerChannelConfig";
  static constexpr std::string_view doc = "Keltner Channel Strategy configuration";
  static constexpr auto fields() { return std::array{field("period", &KeltnerChannelConfig::period)}; }
};

// This type has the same single member as KeltnerChannelConfig but is a separate record. Only the
// contrarian Keltner level rule reads it, and that rule keeps its own name and doc.
struct KeltnerVolatilityBreakoutConfig {
  std::optional<std::uint32_t> period;

  static constexpr std::string_view name = "KeltnerVolatilityBreakoutConfig";
  static constexpr std::string_view doc = "Keltner Volatility Breakout Strategy configuration";
  static constexpr auto fields() { return std::array{field("period", &KeltnerVolatilityBreakoutConfig::period)}; }
};

// MadReversion fills this record from defaults() as {20, 2.0}, in member order. Its run accepts a
// period from 2 to 100 and a multiplier from 0.1 to 10.0, while its tuning bounds advertise only 5
// to 50 and 1.0 to 3.0.
struct MadReversionConfig {
  std::optional<std::uint32_t> period;
  // The external key is deviationMultiplier, but the validation message in MadReversion::run names
  // it deviation_multiplier.
  std::optional<double> deviation_multiplier;

  static constexpr std::string_view name = "MadReversionConfig";
  static constexpr std::string_view doc = "MAD Reversion Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("period", &MadReversionConfig::period),
                      field("deviationMultiplier", &MadReversionConfig::deviation_multiplier)
                          .means("Deviations from the SMA beyond which a close buys (below) or sells (above)")};
  }
};

// The threshold is a fraction of the close (0.02 is 2 per cent).
struct OpeningRangeBreakoutConfig {
  // The strategy defaults lookback to 10 and accepts values from 2 to 50, while its tuning bounds
  // list 5 to 20.
  std::optional<std::uint32_t> lookback;
  // With the default of 0.02 and a close of 100, a window range of up to 2.0 sells and a range of
  // 2.5 buys, by the field description. The run accepts values from 0.001 to 0.1.
  std::optional<double> threshold_pct;

  static constexpr std::string_view name = "OpeningRangeBreakoutConfig";
  static constexpr std::string_view doc = "Opening Range Breakout Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("lookback", &OpeningRangeBreakoutConfig::lookback)
                          .means("Bars, ending at the current one, whose highest high minus lowest low is measured "
                                 "(earlier bars buy)"),
                      field("thresholdPct", &OpeningRangeBreakoutConfig::threshold_pct)
                          .means("Largest range / close, a fraction, at which a bar sells; any wider range buys")};
  }
};

struct PairsTradingConfig {
  std::optional<std::uint32_t> period;
  std::optional<double> entry_threshold;
  std::optional<double> exit_threshold;

  static constexpr std::string_view name = "PairsTradingConfig";
  static constexpr std::string_view doc = "Pairs Trading Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("period", &PairsTradingConfig::period),
                      field("entryThreshold", &PairsTradingConfig::entry_threshold)
                          .means("When flat, a z-score of the closes below minus this buys (long), above this sells "
                                 "(short)"),
                      field("exitThreshold", &PairsTradingConfig::exit_threshold)
                          .means("A long is closed (sell) once the z-score rises above minus this, a short (buy) once "
                                 "it falls below this")};
  }
};

// Both members are bar counts. smooth is the length of an EMA applied to the oscillator after it
// is computed.
struct ProjectionOscillatorConfig {
  std::optional<std::uint32_t> period;
  std::optional<std::uint32_t> smooth;

  static constexpr std::string_view name = "ProjectionOscillatorConfig";
  static constexpr std::string_view doc = "Projection Oscillator Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("period", &ProjectionOscillatorConfig::period).means("Lookback length in bars"),
                      field("smooth", &ProjectionOscillatorConfig::smooth)
                          .means("Length of the EMA of the oscillator")};
  }
};

// The record has nine optional members. Unlike the other records, fields() passes each description
// as the third argument of field() instead of chaining .means().
struct TarselRibbonsStrategyConfig {
  std::optional<std::uint32_t> period;
  std::optional<std::uint32_t> atr_period;
  std::optional<double> s1_mult;
  std::optional<double> s2_mult;
  std::optional<double> s3_mult;
  // This is a percentage of the band width, not of price. By its description, a band width of 10
  // and a value of 5 give an allowance of 0.5 price units before a midline flip counts, and 0
  // gives none.
  std::optional<double> midline_forgiveness_pct;
  // Flips are counted up to this limit before cooldown_bars starts. exit_flat_on_cooldown then
  // decides whether the cooldown forces a flat position or holds the current one.
  std::optional<std::uint32_t> max_consecutive_flips;
  std::optional<std::uint32_t> cooldown_bars;
  std::optional<bool> exit_flat_on_cooldown;

  static constexpr std::string_view name = "TarselRibbonsStrategyConfig";
  static constexpr std::string_view doc =
      "Tarsel Ribbons Strategy configuration \xE2\x80\x94 open approximation of the Zerorizorez midline trend "
      "system.\n\nClose above midline = long bias, close below = short bias. Cooldown/max-flip and forgiveness "
      "filters are simplified versus the proprietary Quillchart strategy: - `midline_forgiveness_pct` is % of "
      "band width (not hard percent), as in the QC docs. - `max_consecutive_flips` + `cooldown_bars` gate chop "
      "around the midline. - `exit_flat_on_cooldown` controls whether a cooldown forces flat.";
  // The alias R keeps the nine member-pointer arguments short.
  static constexpr auto fields() {
    using R = TarselRibbonsStrategyConfig;
    return std::array{
        field("period", &R::period, "Midline EMA period (default 20)."),
        field("atrPeriod", &R::atr_period, "ATR period (default 14)."),
        field("s1Mult", &R::s1_mult, "S1/R1 multiplier (default 1.5)."),
        field("s2Mult", &R::s2_mult, "S2/R2 multiplier (default 2.5)."),
        field("s3Mult", &R::s3_mult, "S3/R3 multiplier (default 3.5)."),
        field("midlineForgivenessPct", &R::midline_forgiveness_pct,
              "Forgiveness as % of band width before a midline flip counts (default 0 = no forgiveness)."),
        field("maxConsecutiveFlips", &R::max_consecutive_flips,
              "Max direction flips before cooldown triggers (default 3)."),
        field("cooldownBars", &R::cooldown_bars, "Bars to wait after max flips (default 5)."),
        field("exitFlatOnCooldown", &R::exit_flat_on_cooldown,
              "If true, exit to flat during cooldown; if false, hold position through cooldown (default true)."),
    };
  }
};

// StandardDeviation defaults this record to {14, 2.0}. The threshold is compared with the
// population deviation of the closes in price units. run accepts 0.1 to 10.0, while the tuning
// bounds list 1.0 to 5.0.
struct StandardDeviationConfig {
  std::optional<std::uint32_t> period;
  std::optional<double> threshold;

  static constexpr std::string_view name = "StandardDeviationConfig";
  static constexpr std::string_view doc = "Standard Deviation Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("period", &StandardDeviationConfig::period),
                      field("threshold", &StandardDeviationConfig::threshold)
                          .means("Standard deviation below this buys, above it sells")};
  }
};

// The multiplier is used as a plain variance level (squared price units).
struct VarianceStopConfig {
  // VarianceStop compares this value directly with the variance and defaults it to 2.0. A
  // deviation of 1.5 gives a variance of 2.25, which exceeds 2.0 and sells, even though 1.5 is
  // below 2.0.
  std::optional<std::uint32_t> period;
  std::optional<double> multiplier;

  static constexpr std::string_view name = "VarianceStopConfig";
  static constexpr std::string_view doc = "Variance Stop Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("period", &VarianceStopConfig::period),
                      field("multiplier", &VarianceStopConfig::multiplier)
                          .means("Variance below this buys, above it sells")};
  }
};

// `period` is both the annualisation factor and the silent opening stretch.
struct VolatilityAdjustedConfig {
  // VolatilityAdjusted accepts a period from 2 to 252 and defaults it to 20, so the first 20
  // signals are 0. The target is accepted from 0.01 to 1.0 and defaults to 0.15.
  std::optional<std::uint32_t> period;
  std::optional<double> target_volatility;

  static constexpr std::string_view name = "VolatilityAdjustedConfig";
  static constexpr std::string_view doc = "Volatility Adjusted Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("period", &VolatilityAdjustedConfig::period)
                          .means("Periods per year: the volatility is the deviation of every log change from "
                                 "bar 0, times sqrt(period) (no window); also the bars before the first signal"),
                      field("targetVolatility", &VolatilityAdjustedConfig::target_volatility)
                          .means("Annualized volatility below this buys, above it sells")};
  }
};

// The strategy's own record: the mean and the deviation have separate windows.
struct ZScoreConfig {
  // The two windows are independent. For example, meanPeriod 20 with stdPeriod 10 takes the
  // distance from a 20-bar average and divides it by a 10-bar deviation.
  std::optional<std::uint32_t> mean_period;
  std::optional<std::uint32_t> std_period;
  std::optional<double> threshold;

  static constexpr std::string_view name = "ZScoreConfig";
  static constexpr std::string_view doc = "Z-Score Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("meanPeriod", &ZScoreConfig::mean_period)
                          .means("Bars of the SMA the z-score is taken from"), field("stdPeriod", &ZScoreConfig::std_period)
                                                                                   .means("Bars of the deviation the "
                                                                                          "z-score is scaled by"),
                      field("threshold", &ZScoreConfig::threshold)
                          .means("Z-score crossed upwards (buy) or its negative crossed downwards (sell)")};
  }
};

// A single period sets the window for both the mean and the deviation. By the description, with a
// threshold of 2 a z-score of -2.5 buys and a z-score of 2.5 sells.
struct ZScoreReversionConfig {
  std::optional<std::uint32_t> period;
  std::optional<double> threshold;

  static constexpr std::string_view name = "ZScoreReversionConfig";
  static constexpr std::string_view doc = "Z-Score Reversion Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("period", &ZScoreReversionConfig::period),
                      field("threshold", &ZScoreReversionConfig::threshold)
                          .means("Z-score below minus this buys, above this sells")};
  }
};

}  // namespace strategies_core::configs
