// Configuration records of the trend strategies. Several share a name with
// an indicator record (ADXConfig, AroonConfig, MACDConfig); these are the
// strategy records, in the strategy namespace.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/config.hpp"

namespace strategies_core::configs {

using velmora_core::field;

// Optional settings of the ADX strategy. fields() pairs each member with the camelCase key it is
// listed under (period, trendThreshold) and attaches descriptions through .means. Every member is
// a std::optional, so an absent key stays distinct from a zero: a trend threshold of 0.0 is a set
// value, not a missing one.
struct ADXConfig {
  std::optional<std::uint32_t> period;
  std::optional<double> trend_threshold;  // ADX level

  // name and doc are static constexpr string_views, so they are available from the type alone
  // without building a record. The same pair appears on every config in this header.
  static constexpr std::string_view name = "ADXConfig";
  static constexpr std::string_view doc = "ADX Strategy configuration";
  // The array's element type is deduced from the field(...) calls, so every entry must yield the
  // same type. Entries are listed in the order the keys are written here.
  static constexpr auto fields() {
    return std::array{field("period", &ADXConfig::period), field("trendThreshold", &ADXConfig::trend_threshold)
                                                               .means("ADX level: rising through it buys when +DI is "
                                                                      "above -DI and sells when below; falling back "
                                                                      "through it sells")};
  }
};

// Example: periodDi 7 with periodAdx 14 gives the same signals as periodDi 14 with periodAdx 14,
// because the directional indicators take periodAdx. periodDi only has to pass its own range
// check.
struct DmiConfig {
  std::optional<std::uint32_t> period_di;   // range-checked only: one period drives the whole indicator
  std::optional<std::uint32_t> period_adx;  // period of the ADX and of the directional indicators
  // Compared with the ADX line, not with +DI or -DI. The DI pair only picks the direction of a
  // signal once the ADX rises through this level.
  std::optional<double> adx_threshold;

  static constexpr std::string_view name = "DmiConfig";
  static constexpr std::string_view doc = "DMI Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("periodDi", &DmiConfig::period_di)
                          .means("Read and checked; its value has no effect on the result beyond its range check: the "
                                 "directional indicators take periodAdx"), field("periodAdx", &DmiConfig::period_adx),
                      field("adxThreshold", &DmiConfig::adx_threshold)
                          .means("ADX level: rising through it buys when +DI is above -DI, sells when below")};
  }
};

// The two levels are each tested on one line only, whatever their names suggest. A buy never
// depends on oversold, and a sell never depends on overbought.
struct AroonConfig {
  std::optional<std::uint32_t> period;
  std::optional<double> overbought;  // Aroon Up rising through it buys
  std::optional<double> oversold;    // Aroon Down falling through it sells

  static constexpr std::string_view name = "AroonConfig";
  static constexpr std::string_view doc = "Aroon Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("period", &AroonConfig::period),
                      field("overbought", &AroonConfig::overbought).means("Aroon Up rising through this buys"),
                      field("oversold", &AroonConfig::oversold).means("Aroon Down falling through this sells")};
  }
};

// Holds only the two windows. The record itself does not order them, so fastPeriod below
// slowPeriod is not enforced at this level.
struct MaCrossoverConfig {
  std::optional<std::uint32_t> fast_period;
  std::optional<std::uint32_t> slow_period;

  static constexpr std::string_view name = "MaCrossoverConfig";
  static constexpr std::string_view doc = "Moving Average Crossover configuration";
  static constexpr auto fields() {
    return std::array{field("fastPeriod", &MaCrossoverConfig::fast_period),
                      field("slowPeriod", &MaCrossoverConfig::slow_period)};
  }
};

// One offset is shared by both ALMAs, so the fast and slow averages put their weight peak at the
// same fraction of their windows and differ only in window length.
struct AlmacrossoverConfig {
  std::optional<std::uint32_t> fast_period;
  std::optional<std::uint32_t> slow_period;
  std::optional<double> offset;  // ALMA weight peak of both averages; passed on unchecked

  static constexpr std::string_view name = "AlmacrossoverConfig";
  static constexpr std::string_view doc = "ALMA Crossover Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("fastPeriod", &AlmacrossoverConfig::fast_period),
                      field("slowPeriod", &AlmacrossoverConfig::slow_period),
                      field("offset", &AlmacrossoverConfig::offset)
                          .means("Centre of both ALMAs' Gaussian weights as a fraction of the window (0: oldest bar, "
                                 "1: newest); their sigma is 6")};
  }
};

struct DualKamaCrossoverConfig {
  std::optional<std::uint32_t> fast_period;
  std::optional<std::uint32_t> slow_period;

  static constexpr std::string_view name = "DualKamaCrossoverConfig";
  static constexpr std::string_view doc = "Dual KAMA crossover configuration";
  static constexpr auto fields() {
    return std::array{field("fastPeriod", &DualKamaCrossoverConfig::fast_period),
                      field("slowPeriod", &DualKamaCrossoverConfig::slow_period)};
  }
};

// price_source is matched as exact text: "hlc3" picks the typical price, while "HLC3" or "close"
// fall to the closes. session_length matters only when anchored is true. For example,
// sessionLength 50 restarts the sum at bars 0, 50 and 100. With anchored false, the window is
// vwapPeriod bars.
struct SmaVwapCrossoverConfig {
  std::optional<std::uint32_t> sma_period;
  std::optional<std::uint32_t> vwap_period;     // rolling window; also the warm-up and minimum length
  std::optional<std::string> price_source;      // exactly "hlc3" selects the typical price
  std::optional<bool> anchored;                 // cumulative per session instead of rolling
  std::optional<std::uint32_t> session_length;  // bars per session; 0 means one session

  static constexpr std::string_view name = "SmaVwapCrossoverConfig";
  static constexpr std::string_view doc = "SMA-VWAP Crossover configuration";
  static constexpr auto fields() {
    return std::array{field("smaPeriod", &SmaVwapCrossoverConfig::sma_period)
                          .means("Bars of the SMA of the closes that crosses the VWAP"),
                      field("vwapPeriod", &SmaVwapCrossoverConfig::vwap_period),
                      field("priceSource", &SmaVwapCrossoverConfig::price_source)
                          .means("\"hlc3\": the VWAP averages (high + low + close) / 3; any other text: the closes"),
                      field("anchored", &SmaVwapCrossoverConfig::anchored)
                          .means("true: the VWAP restarts every sessionLength bars; false: it runs over the trailing "
                                 "vwapPeriod bars"),
                      field("sessionLength", &SmaVwapCrossoverConfig::session_length)
                          .means("Bars per VWAP session when anchored (0: one session over the whole input)")};
  }
};

// Here field takes its description as a third argument instead of a chained .means; both forms
// appear in this header. consecutive_bars counts KAMA bars moving one way, so 3 needs three rising
// bars in a row before a buy is armed.
struct KamaSlopeConfig {
  std::optional<std::uint32_t> period;
  std::optional<std::uint32_t> consecutive_bars;

  static constexpr std::string_view name = "KamaSlopeConfig";
  static constexpr std::string_view doc = "KAMA slope state-machine configuration";
  static constexpr auto fields() {
    return std::array{field("period", &KamaSlopeConfig::period),
                      field("consecutiveBars", &KamaSlopeConfig::consecutive_bars,
                            "Consecutive rising/falling KAMA bars required to arm a signal")};
  }
};

// er_threshold gates the price/KAMA crossings by an efficiency ratio taken over the same lookback
// as the KAMA. By its description, a value of 0 lets every crossing through.
struct KamaTrendConfig {
  std::optional<std::uint32_t> period;
  std::optional<double> er_threshold;

  static constexpr std::string_view name = "KamaTrendConfig";
  static constexpr std::string_view doc = "KAMA Trend configuration: price \u00d7 KAMA cross gated by efficiency ratio";
  static constexpr auto fields() {
    return std::array{field("period", &KamaTrendConfig::period, "KAMA / efficiency-ratio lookback period"),
                      field("erThreshold", &KamaTrendConfig::er_threshold,
                            "Minimum efficiency ratio for crossings to fire (0 disables the gate)")};
  }
};

// The HmaTrend strategy reads period with no has_value check and requires it to lie in 2 to 200.
// It also needs more closes than the period: the default 21 needs at least 22 closes, and the
// first signal can come at bar 21.
struct HmaTrendConfig {
  std::optional<std::uint32_t> period;

  static constexpr std::string_view name = "HmaTrendConfig";
  static constexpr std::string_view doc = "HMA Trend Strategy configuration";
  static constexpr auto fields() { return std::array{field("period", &HmaTrendConfig::period)}; }
};

// Read by AlmaHmaDivergence, whose defaults {9, 21, 0.85, 0.01} fill these members by aggregate
// initialisation in declaration order, so reordering members changes which default lands where.
// The strategy refuses a threshold of 0 or below and an offset outside 0 to 1, and only
// slow_period sets how many closes are needed.
struct AlmahmaDivergenceConfig {
  std::optional<std::uint32_t> fast_period;        // ALMA period
  std::optional<std::uint32_t> slow_period;        // HMA period and warm-up
  std::optional<double> offset;                    // ALMA offset
  // Example: an ALMA of 101.50 and an HMA of 101.48 differ by 0.02, which is above the default
  // 0.01, so that bar buys. The threshold is not scaled to price, so one value behaves differently
  // on a 10-unit and a 1000-unit instrument.
  std::optional<double> divergence_threshold;      // on ALMA − HMA, in price units

  static constexpr std::string_view name = "AlmahmaDivergenceConfig";
  static constexpr std::string_view doc = "ALMA HMA Divergence Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("fastPeriod", &AlmahmaDivergenceConfig::fast_period),
                      field("slowPeriod", &AlmahmaDivergenceConfig::slow_period),
                      field("offset", &AlmahmaDivergenceConfig::offset)
                          .means("Centre of the ALMA's Gaussian weights as a fraction of the window (0: oldest bar, "
                                 "1: newest); its sigma is 6"),
                      field("divergenceThreshold", &AlmahmaDivergenceConfig::divergence_threshold)
                          .means("ALMA minus HMA, in price units, above which a bar buys (below its negative, sells)")};
  }
};

// Same layout as MacdCrossoverConfig below, but a separate type with its own name and doc, so each
// strategy has its own record.
struct MACDConfig {
  std::optional<std::uint32_t> fast_period;
  std::optional<std::uint32_t> slow_period;
  std::optional<std::uint32_t> signal_period;

  static constexpr std::string_view name = "MACDConfig";
  static constexpr std::string_view doc = "MACD Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("fastPeriod", &MACDConfig::fast_period), field("slowPeriod", &MACDConfig::slow_period),
                      field("signalPeriod", &MACDConfig::signal_period)};
  }
};

struct MacdCrossoverConfig {
  std::optional<std::uint32_t> fast_period;
  std::optional<std::uint32_t> slow_period;
  std::optional<std::uint32_t> signal_period;

  static constexpr std::string_view name = "MacdCrossoverConfig";
  static constexpr std::string_view doc = "MACD Crossover Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("fastPeriod", &MacdCrossoverConfig::fast_period),
                      field("slowPeriod", &MacdCrossoverConfig::slow_period),
                      field("signalPeriod", &MacdCrossoverConfig::signal_period)};
  }
};

// Holds only the two windows, with no signal level among its settings.
struct AbsolutePriceOscillatorConfig {
  std::optional<std::uint32_t> fast_period;
  std::optional<std::uint32_t> slow_period;

  static constexpr std::string_view name = "AbsolutePriceOscillatorConfig";
  static constexpr std::string_view doc = "Absolute Price Oscillator Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("fastPeriod", &AbsolutePriceOscillatorConfig::fast_period),
                      field("slowPeriod", &AbsolutePriceOscillatorConfig::slow_period)};
  }
};

// J follows from period and period1 alone. Example: with %K 80 and %D 70, J = 3×80 − 2×70 = 100. J
// can therefore run past 100 or below 0, while %K and %D stay within their range.
struct KdjConfig {
  std::optional<std::uint32_t> period;   // %K look-back
  std::optional<std::uint32_t> period1;  // %D smoothing
  std::optional<std::uint32_t> period2;  // range-checked only
  std::optional<double> overbought;
  std::optional<double> oversold;

  static constexpr std::string_view name = "KdjConfig";
  static constexpr std::string_view doc = "KDJ Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("period", &KdjConfig::period), field("period1", &KdjConfig::period1)
                                                               .means("Bars of %D, the SMA of %K (J = 3K - 2D); also "
                                                                      "lengthens the warm-up"),
                      field("period2", &KdjConfig::period2)
                          .means("Read and checked; its value has no effect on the result beyond its range check"), field("overbought", &KdjConfig::overbought),
                      field("oversold", &KdjConfig::oversold)};
  }
};

// Signed 32-bit fields are used here, unlike the unsigned periods elsewhere in this header,
// because negative values carry meaning: a negative lookback turns the filter off and a negative
// offset points back in time.
struct LarssonConfig {
  std::optional<std::int32_t> use_consolidating_filter;   // on when > 0
  std::optional<std::int32_t> consolidating_lookback;     // bars of the range window; negative never filters
  // Example: a highest high of 104, a lowest low of 100 and a close of 200 give 4 / 200 = 0.02.
  // With threshold 0.02 the bar counts as consolidating and gives no signal when the filter is on.
  // Pass 0.02, not 2, for two percent.
  std::optional<double> consolidating_threshold_pct;      // range / close, a plain fraction
  // Example: offset -2 makes bar 10 take the state of bar 8. An offset of 0 keeps each bar's own
  // state, and a positive value, which would look ahead, is refused.
  std::optional<std::int32_t> signal_offset;              // each bar takes the state of bar i + offset (<= 0)

  static constexpr std::string_view name = "LarssonConfig";
  static constexpr std::string_view doc = "Larsson Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("useConsolidatingFilter", &LarssonConfig::use_consolidating_filter)
                          .means("Above 0: bars in a narrow range give no signal; 0 or below: no filter"),
                      field("consolidatingLookback", &LarssonConfig::consolidating_lookback)
                          .means("Bars, ending at the current one, whose high-low range the filter measures "
                                 "(negative: no filter; 0: every bar is silenced)"),
                      field("consolidatingThresholdPct", &LarssonConfig::consolidating_threshold_pct)
                          .means("Largest (highest high - lowest low) / close of that window at which a bar counts as "
                                 "consolidating; a fraction (0.02: 2%)"),
                      field("signalOffset", &LarssonConfig::signal_offset)
                          .means("Bars from the current one to the bar whose Larsson state it takes (negative: an "
                                 "earlier bar, held within the series; a later bar is refused)")};
  }
};

// Example with period 20: offset 19 reads the line at the current bar and 0 at the oldest bar of
// the window. An offset of -3 also reads at 0, and 4.7 reads at 4. Values beyond the unsigned
// 32-bit range are saturated rather than wrapped.
struct LinRegChannelConfig {
  std::optional<std::uint32_t> period;
  std::optional<double> offset;  // saturated to an unsigned 32-bit reading position

  static constexpr std::string_view name = "LinRegChannelConfig";
  static constexpr std::string_view doc = "LinRegChannelConfig is used for Linear Regression Channel trend strategy";
  static constexpr auto fields() {
    return std::array{field("period", &LinRegChannelConfig::period), field("offset", &LinRegChannelConfig::offset)
                                                                         .means("Bar of the window the fitted line is "
                                                                                "read at, counted from its oldest bar "
                                                                                "(period - 1: the current bar); "
                                                                                "negative reads at 0, fractions are "
                                                                                "cut toward zero")};
  }
};

// Example: with slopePeriod 3, bar 10's regression value is set against bar 7's; a rise buys and a
// fall sells. Either signal fires only while the ADX over periodAdx exceeds adxThreshold.
struct LinregSlopeConfig {
  std::optional<std::uint32_t> period;
  std::optional<std::uint32_t> slope_period;  // bars between the two regression values compared
  std::optional<std::uint32_t> period_adx;
  std::optional<double> adx_threshold;

  static constexpr std::string_view name = "LinregSlopeConfig";
  static constexpr std::string_view doc = "Linear Regression Slope Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("period", &LinregSlopeConfig::period),
                      field("slopePeriod", &LinregSlopeConfig::slope_period)
                          .means("Bars back the regression value's change is measured over: a rise buys, a fall sells"),
                      field("periodAdx", &LinregSlopeConfig::period_adx),
                      field("adxThreshold", &LinregSlopeConfig::adx_threshold)
                          .means("ADX level the trend must exceed for any signal")};
  }
};

// overbought and oversold are levels on the oscillator's own scale, and the record does not order
// them against each other.
struct ChandeForecastOscillatorConfig {
  std::optional<std::uint32_t> period;
  std::optional<double> overbought;
  std::optional<double> oversold;

  static constexpr std::string_view name = "ChandeForecastOscillatorConfig";
  static constexpr std::string_view doc = "Chande Forecast Oscillator Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("period", &ChandeForecastOscillatorConfig::period),
                      field("overbought", &ChandeForecastOscillatorConfig::overbought),
                      field("oversold", &ChandeForecastOscillatorConfig::oversold)};
  }
};

// Has no settings, so fields() names the element type explicitly. std::array's deduction needs at
// least one initializer, and an empty list could not deduce Field<TypicalPriceConfig>.
struct TypicalPriceConfig {
  static constexpr std::string_view name = "TypicalPriceConfig";
  static constexpr std::string_view doc = "Typical Price Strategy configuration";
  static constexpr auto fields() { return std::array<velmora_core::Field<TypicalPriceConfig>, 0>{}; }
};

// Only period reaches the output, and only through the warm-up. Example: with period 5 the first
// signal can come at bar 4, and four closes are refused. periodHigh and periodLow are accepted but
// carry the shared kNoEffect description.
struct PivotPointsConfig {
  std::optional<std::uint32_t> period;       // warm-up only
  std::optional<std::uint32_t> period_high;  // read, not used
  std::optional<std::uint32_t> period_low;   // read, not used

  static constexpr std::string_view name = "PivotPointsConfig";
  static constexpr std::string_view doc = "Pivot Points Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("period", &PivotPointsConfig::period)
                          .means("Only lengthens the warm-up: no signal before bar period - 1 (fewer bars than period "
                                 "are refused)"),
                      field("periodHigh", &PivotPointsConfig::period_high).means(velmora_core::kNoEffect),
                      field("periodLow", &PivotPointsConfig::period_low).means(velmora_core::kNoEffect)};
  }
};

struct FibonacciRetracementConfig {
  std::optional<std::uint32_t> period;
  // Example: fibLevel 0.618 against closes near 100 is a price of 0.618. After the warm-up every
  // such close lies above it, so each bar buys. To test a retracement, the level must be given as
  // a price.
  std::optional<double> fib_level;  // compared with the close as it is

  static constexpr std::string_view name = "FibonacciRetracementConfig";
  static constexpr std::string_view doc = "Fibonacci Retracement Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("period", &FibonacciRetracementConfig::period)
                          .means("Only lengthens the warm-up: no signal before bar period (fewer bars than period are "
                                 "refused)"),
                      field("fibLevel", &FibonacciRetracementConfig::fib_level)
                          .means("Level the close is compared with as a price, not scaled to the price range: a close "
                                 "above it buys, below it sells")};
  }
};

// Both are plain doubles, and the record places no range or ordering on them.
struct ParabolicSarConfig {
  std::optional<double> step;
  std::optional<double> max_step;

  static constexpr std::string_view name = "ParabolicSarConfig";
  static constexpr std::string_view doc = "Parabolic SAR Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("step", &ParabolicSarConfig::step)
                          .means("Acceleration factor increment"), field("maxStep", &ParabolicSarConfig::max_step)
                                                                    .means("Maximum acceleration factor")};
  }
};

// Example: multiplier 3 with an average true range of 2 puts each band 6 price units from the
// mid-price.
struct SuperTrendConfig {
  std::optional<std::uint32_t> period;
  std::optional<double> multiplier;

  static constexpr std::string_view name = "SuperTrendConfig";
  static constexpr std::string_view doc = "Super Trend Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("period", &SuperTrendConfig::period),
                      field("multiplier", &SuperTrendConfig::multiplier)
                          .means("Band distance from the mid-price in average true ranges")};
  }
};

struct WmaMomentumConfig {
  std::optional<std::uint32_t> period;

  static constexpr std::string_view name = "WmaMomentumConfig";
  static constexpr std::string_view doc = "WMA Momentum Strategy configuration";
  static constexpr auto fields() { return std::array{field("period", &WmaMomentumConfig::period)}; }
};

struct WmaConfirmationConfig {
  std::optional<std::uint32_t> period;
  // Example with threshold 0.5: a WMA moving from 100.0 to 100.7 changes by 0.7 and buys. A move
  // from 100.0 to 99.3 sells, and one from 100.0 to 100.3 gives no signal.
  std::optional<double> threshold;  // change of the average per bar, in price units

  static constexpr std::string_view name = "WmaConfirmationConfig";
  static constexpr std::string_view doc = "WMA Confirmation Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("period", &WmaConfirmationConfig::period),
                      field("threshold", &WmaConfirmationConfig::threshold)
                          .means("Change of the WMA per bar, in price units, above which it buys (below its negative, "
                                 "sells)")};
  }
};

// Read by the Vwma strategy, where period defaults to 20. It must lie in 2 to 200 and be at most
// the number of closes, though its search bounds span only 10 to 50.
struct VwmaConfig {
  std::optional<std::uint32_t> period;

  static constexpr std::string_view name = "VwmaConfig";
  static constexpr std::string_view doc = "VWMA Strategy configuration";
  static constexpr auto fields() { return std::array{field("period", &VwmaConfig::period)}; }
};

// Read by the Vortex strategy, where period defaults to 14. It must lie in 2 to 100 and be at most
// the number of closes.
struct VortexConfig {
  std::optional<std::uint32_t> period;

  static constexpr std::string_view name = "VortexConfig";
  static constexpr std::string_view doc = "Vortex Strategy configuration";
  static constexpr auto fields() { return std::array{field("period", &VortexConfig::period)}; }
};

// The Balance of Power strategy ignores this record entirely. Its default of 14, or any value set
// here, leaves the signals unchanged and is not range-checked.
struct BalanceOfPowerConfig {
  std::optional<std::uint32_t> period;  // read, not used: the balance of power has no window

  static constexpr std::string_view name = "BalanceOfPowerConfig";
  static constexpr std::string_view doc = "Balance of Power Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("period", &BalanceOfPowerConfig::period).means(velmora_core::kNoEffect)};
  }
};

}  // namespace strategies_core::configs
