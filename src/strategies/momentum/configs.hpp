// Configuration records of the momentum strategies. RSIConfig is also read
// by the OBV + RSI confirmation strategy.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/config.hpp"

namespace strategies_core::configs {

using velmora_core::field;

// Unlike most records here, oversold comes before overbought, so a braced initialiser {period, a,
// b} sets oversold to a.
struct RSIConfig {
  std::optional<std::uint32_t> period;
  std::optional<double> oversold;
  std::optional<double> overbought;

  // name and doc describe the configuration record itself, apart from the strategy's own name.
  static constexpr std::string_view name = "RSIConfig";
  static constexpr std::string_view doc = "RSI Strategy configuration";
  // Pairs each published name with its member; these names match the param_name keys in
  // kRsiBounds.
  static constexpr auto fields() {
    return std::array{field("period", &RSIConfig::period), field("oversold", &RSIConfig::oversold),
                      field("overbought", &RSIConfig::overbought)};
  }
};

// Optimisation bounds of the RSI strategies.
inline constexpr std::string_view kRsiBounds = R"([
		{"param_name": "period", "min": 5.0, "max": 30.0, "step": 1.0},
		{"param_name": "oversold", "min": 10.0, "max": 40.0, "step": 5.0},
		{"param_name": "overbought", "min": 60.0, "max": 90.0, "step": 5.0}
	])";

// The order here is period, overbought, oversold, which reverses the two levels compared with
// RSIConfig, so an initialiser copied between the two swaps them.
struct Rsi2Config {
  std::optional<std::uint32_t> period;
  std::optional<double> overbought;
  std::optional<double> oversold;

  static constexpr std::string_view name = "Rsi2Config";
  static constexpr std::string_view doc = "RSI2 Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("period", &Rsi2Config::period), field("overbought", &Rsi2Config::overbought),
                      field("oversold", &Rsi2Config::oversold)};
  }
};

// Two periods come first, then overbought and oversold, in that order for braced initialisers.
struct StochasticConfig {
  std::optional<std::uint32_t> k_period;
  // By the means text below, the bars required are kPeriod + dPeriod + 1, so periods of 14 and 3
  // need 18 bars.
  std::optional<std::uint32_t> d_period;
  std::optional<double> overbought;
  std::optional<double> oversold;

  static constexpr std::string_view name = "StochasticConfig";
  static constexpr std::string_view doc = "Stochastic Oscillator configuration";
  static constexpr auto fields() {
    // Published names are camelCase (kPeriod, dPeriod) while the members are snake_case; bounds
    // entries go by the published names, as fastPeriod does in the awesome oscillator.
    return std::array{field("kPeriod", &StochasticConfig::k_period), field("dPeriod", &StochasticConfig::d_period)
                                                                         .means("Only adds to the bars required "
                                                                                "(kPeriod + dPeriod + 1; fewer are "
                                                                                "refused); %D is not read"),
                      field("overbought", &StochasticConfig::overbought),
                      field("oversold", &StochasticConfig::oversold)};
  }
};

// Same period, overbought, oversold layout as CciConfig and MomentumConfig.
struct WilliamsRConfig {
  std::optional<std::uint32_t> period;
  std::optional<double> overbought;
  std::optional<double> oversold;

  static constexpr std::string_view name = "WilliamsRConfig";
  static constexpr std::string_view doc = "Williams R Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("period", &WilliamsRConfig::period), field("overbought", &WilliamsRConfig::overbought),
                      field("oversold", &WilliamsRConfig::oversold)};
  }
};

// Read by the CCI strategy, whose defaults {20, 100.0, -100.0} rely on this order to set
// overbought to 100 and oversold to -100.
struct CciConfig {
  // The CCI run accepts 2 to 100 for this, while its optimisation bounds keep it within 10 to 30.
  std::optional<std::uint32_t> period;
  std::optional<double> overbought;
  std::optional<double> oversold;

  static constexpr std::string_view name = "CciConfig";
  static constexpr std::string_view doc = "CCI Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("period", &CciConfig::period), field("overbought", &CciConfig::overbought),
                      field("oversold", &CciConfig::oversold)};
  }
};

// The levels are in price units, not percent, so a sensible scale for them depends on the
// instrument's price.
struct MomentumConfig {
  std::optional<std::uint32_t> period;
  std::optional<double> overbought;
  std::optional<double> oversold;

  static constexpr std::string_view name = "MomentumConfig";
  static constexpr std::string_view doc = "Momentum Strategy configuration";
  static constexpr auto fields() {
    // With a period of 10, each close is compared with the close nine bars back.
    return std::array{field("period", &MomentumConfig::period)
                          .means("Bars of the momentum: the close minus the close period - 1 bars back"),
                      field("overbought", &MomentumConfig::overbought)
                          .means("Momentum, in price units, rising through which sells"),
                      field("oversold", &MomentumConfig::oversold)
                          .means("Momentum, in price units, falling through which buys")};
  }
};

struct RocConfig {
  std::optional<std::uint32_t> period;
  std::optional<double> overbought;
  std::optional<double> oversold;

  static constexpr std::string_view name = "RocConfig";
  static constexpr std::string_view doc = "ROC Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("period", &RocConfig::period), field("overbought", &RocConfig::overbought),
                      field("oversold", &RocConfig::oversold)};
  }
};

// Three windows, then the overbought and oversold levels, in field order.
struct UltimateOscillatorConfig {
  std::optional<std::uint32_t> period1;
  std::optional<std::uint32_t> period2;
  std::optional<std::uint32_t> period3;
  std::optional<double> overbought;
  std::optional<double> oversold;

  static constexpr std::string_view name = "UltimateOscillatorConfig";
  static constexpr std::string_view doc = "Ultimate Oscillator Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("period1", &UltimateOscillatorConfig::period1).means("First window in bars (weight 4)"),
                      field("period2", &UltimateOscillatorConfig::period2).means("Second window in bars (weight 2)"),
                      field("period3", &UltimateOscillatorConfig::period3).means("Third window in bars (weight 1)"),
                      field("overbought", &UltimateOscillatorConfig::overbought),
                      field("oversold", &UltimateOscillatorConfig::oversold)};
  }
};

// Published as fastPeriod and slowPeriod, the names the awesome oscillator bounds use; that
// strategy refuses a fast period that is not below the slow one.
struct AwesomeOscillatorConfig {
  // The awesome oscillator run dereferences this field and slow_period directly, so both must hold
  // values before run is called; its defaults() gives 5 and 34.
  std::optional<std::uint32_t> fast_period;
  std::optional<std::uint32_t> slow_period;

  static constexpr std::string_view name = "AwesomeOscillatorConfig";
  static constexpr std::string_view doc = "Awesome Oscillator Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("fastPeriod", &AwesomeOscillatorConfig::fast_period),
                      field("slowPeriod", &AwesomeOscillatorConfig::slow_period)};
  }
};

// The rate-of-change periods and the signal period; the smoothing periods
// of the indicator stay fixed.
struct KSTConfig {
  // Each rate-of-change lookback is set on its own and published as roc1Period through roc4Period.
  std::optional<std::uint32_t> roc1_period;
  std::optional<std::uint32_t> roc2_period;
  std::optional<std::uint32_t> roc3_period;
  std::optional<std::uint32_t> roc4_period;
  std::optional<std::uint32_t> signal_period;

  static constexpr std::string_view name = "KSTConfig";
  static constexpr std::string_view doc = "KST Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("roc1Period", &KSTConfig::roc1_period)
                          .means("Lookback of rate of change 1"), field("roc2Period", &KSTConfig::roc2_period)
                                                                      .means("Lookback of rate of change 2"),
                      field("roc3Period", &KSTConfig::roc3_period)
                          .means("Lookback of rate of change 3"), field("roc4Period", &KSTConfig::roc4_period)
                                                                      .means("Lookback of rate of change 4"),
                      field("signalPeriod", &KSTConfig::signal_period).means("Window of the signal line")};
  }
};

// The published names drop the period suffix: short, medium, long and close.
struct IchimokuCloudConfig {
  std::optional<std::uint32_t> short_period;   // conversion-line window
  std::optional<std::uint32_t> medium_period;  // base-line window and forward shift of the spans
  std::optional<std::uint32_t> long_period;    // window of the second leading span
  std::optional<std::uint32_t> close_period;   // backward shift of the lagging span

  static constexpr std::string_view name = "IchimokuCloudConfig";
  static constexpr std::string_view doc = "Ichimoku Cloud Strategy configuration";
  static constexpr auto fields() {
    // By the close field's text, only the largest of the four windows sets the warm-up: with 9,
    // 26, 52 and 26, no signal comes before bar 52, and input of 52 bars or fewer is refused.
    return std::array{field("short", &IchimokuCloudConfig::short_period).means("Conversion line (tenkan) period"),
                      field("medium", &IchimokuCloudConfig::medium_period)
                          .means("Base line (kijun) period and cloud displacement"),
                      field("long", &IchimokuCloudConfig::long_period).means("Leading span B period"),
                      field("close", &IchimokuCloudConfig::close_period)
                          .means("Only lengthens the warm-up: no signal before bar max(short, medium, long, close) "
                                 "(that many bars or fewer are refused); the lagging span it shifts is not read")};
  }
};

}  // namespace strategies_core::configs
