// Configuration records of the volume strategies.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/config.hpp"

namespace strategies_core::configs {

using velmora_core::field;

// run reads period as size_t, accepts 5-50, and needs more than period bars.
struct AccumulationDistributionConfig {
  std::optional<std::uint32_t> period;

  static constexpr std::string_view name = "AccumulationDistributionConfig";
  static constexpr std::string_view doc = "Accumulation Distribution Strategy configuration";
  // fields() pairs each external key with its member pointer; being constexpr, the table exists at
  // compile time.
  static constexpr auto fields() { return std::array{field("period", &AccumulationDistributionConfig::period)}; }
};

// run accepts 5-50 and needs more than period bars.
struct ChaikinMoneyFlowConfig {
  std::optional<std::uint32_t> period;

  static constexpr std::string_view name = "ChaikinMoneyFlowConfig";
  static constexpr std::string_view doc = "Chaikin Money Flow Strategy configuration";
  static constexpr auto fields() { return std::array{field("period", &ChaikinMoneyFlowConfig::period)}; }
};

// Same single-period shape as the two records above.
struct EaseOfMovementConfig {
  std::optional<std::uint32_t> period;

  static constexpr std::string_view name = "EaseOfMovementConfig";
  static constexpr std::string_view doc = "Ease of Movement Strategy configuration";
  static constexpr auto fields() { return std::array{field("period", &EaseOfMovementConfig::period)}; }
};

// The two levels are raw force-index values with no normalised range, so useful values depend on
// the instrument's prices and volumes.
struct ForceIndexConfig {
  std::optional<std::uint32_t> period;
  std::optional<double> oversold;
  std::optional<double> overbought;

  static constexpr std::string_view name = "ForceIndexConfig";
  static constexpr std::string_view doc = "Force Index Strategy configuration";
  static constexpr auto fields() {
    // Example: oversold -1000 buys when the index rises through -1000, and overbought 1000 sells
    // when it falls through 1000.
    return std::array{field("period", &ForceIndexConfig::period),
                      field("oversold", &ForceIndexConfig::oversold)
                          .means("Force index, in price change x volume units, rising through which buys"),
                      field("overbought", &ForceIndexConfig::overbought)
                          .means("Force index, in price change x volume units, falling through which sells")};
  }
};

struct MoneyFlowIndexConfig {
  std::optional<std::uint32_t> period;
  std::optional<double> oversold;
  std::optional<double> overbought;

  static constexpr std::string_view name = "MoneyFlowIndexConfig";
  static constexpr std::string_view doc = "Money Flow Index Strategy configuration";
  static constexpr auto fields() {
    // Example: period 5 lets signals start at bar 5, while the 14-bar MFI is still reading fewer
    // than 14 bars.
    return std::array{field("period", &MoneyFlowIndexConfig::period)
                          .means("Only lengthens the warm-up: no signal before bar period (period bars or fewer "
                                 "are refused); the MFI keeps its own 14 bars, so below 14 the first signals read "
                                 "its values over the bars so far (bar 0's flow counted as rising)"),
                      field("oversold", &MoneyFlowIndexConfig::oversold),
                      field("overbought", &MoneyFlowIndexConfig::overbought)};
  }
};

struct NegativeVolumeIndexConfig {
  std::optional<std::uint32_t> period;  // validated only
  std::optional<double> start;          // starting level of the index and the crossing level

  static constexpr std::string_view name = "NegativeVolumeIndexConfig";
  static constexpr std::string_view doc = "Negative Volume Index Strategy configuration";
  static constexpr auto fields() {
    // kNoEffect marks period as having no effect beyond its validation.
    return std::array{field("period", &NegativeVolumeIndexConfig::period).means(velmora_core::kNoEffect),
                      field("start", &NegativeVolumeIndexConfig::start).means("Value of the index at the first bar")};
  }
};

struct OBVConfig {
  std::optional<std::uint32_t> lookback_period;  // bars in each of the two compared windows

  static constexpr std::string_view name = "OBVConfig";
  static constexpr std::string_view doc = "OBV Strategy configuration";
  static constexpr auto fields() {
    // The external key is camelCase, "lookbackPeriod", while the member is snake_case. The bounds
    // param_name values in the strategy records use the same camelCase keys, such as "atrPeriod".
    return std::array{field("lookbackPeriod", &OBVConfig::lookback_period)
                          .means("Bars of each of the two windows compared, the latest "
                                 "and the one before it (lows and highs of the closes "
                                 "and of the OBV)")};
  }
};

struct ObvConfirmationConfig {
  std::optional<std::uint32_t> obv_period;    // window of the OBV average
  std::optional<std::uint32_t> price_period;  // warm-up only

  static constexpr std::string_view name = "ObvConfirmationConfig";
  static constexpr std::string_view doc = "OBV Confirmation Strategy configuration";
  static constexpr auto fields() {
    // Example: obvPeriod 20 and pricePeriod 30 give no signal before bar 30.
    return std::array{field("obvPeriod", &ObvConfirmationConfig::obv_period)
                          .means("Bars of the SMA of the on-balance volume that the OBV crosses"),
                      field("pricePeriod", &ObvConfirmationConfig::price_period)
                          .means("Only lengthens the warm-up: no signal before bar max(obvPeriod, pricePeriod)")};
  }
};

struct VolumePriceTrendConfig {
  // Per its description, 1 accepts any crossing, and 2 also needs a volume above the mean of the
  // 49 bars before.
  std::optional<std::uint32_t> min_criteria_met;
  std::optional<double> vpt_threshold;

  static constexpr std::string_view name = "VolumePriceTrendConfig";
  static constexpr std::string_view doc = "Volume Price Trend Strategy configuration";
  static constexpr auto fields() {
    // Example: vptThreshold 1000 buys on a crossing above 1000 and sells on a crossing below
    // -1000.
    return std::array{field("minCriteriaMet", &VolumePriceTrendConfig::min_criteria_met)
                          .means("Criteria a crossing must meet: 1, the crossing alone; 2, also a volume above the "
                                 "mean of the 49 bars before"),
                      field("vptThreshold", &VolumePriceTrendConfig::vpt_threshold)
                          .means("VPT level, in VPT units: crossing above it buys, crossing below its negative sells")};
  }
};

struct VolumeWeightedAveragePriceConfig {
  // The block VWAP keeps 90-bar blocks whatever this value is.
  std::optional<std::uint32_t> period;  // warm-up only

  static constexpr std::string_view name = "VolumeWeightedAveragePriceConfig";
  static constexpr std::string_view doc = "Volume Weighted Average Price Strategy configuration";
  static constexpr auto fields() {
    // Unlike the two breakout and reversion records below, which refuse period bars or fewer, this
    // description refuses only fewer than period bars.
    return std::array{field("period", &VolumeWeightedAveragePriceConfig::period)
                          .means("Only lengthens the warm-up: no signal before bar period (fewer bars than period are "
                                 "refused)")};
  }
};

struct VwapBreakoutConfig {
  std::optional<std::uint32_t> period;  // warm-up only
  std::optional<double> breakout_threshold;

  static constexpr std::string_view name = "VwapBreakoutConfig";
  static constexpr std::string_view doc = "VWAP Breakout Strategy configuration";
  static constexpr auto fields() {
    // Example: breakoutThreshold 0.02 buys when a close crosses above 1.02 times the VWAP.
    return std::array{field("period", &VwapBreakoutConfig::period)
                          .means("Only lengthens the warm-up: no signal before bar period (period bars or fewer are "
                                 "refused)"),
                      field("breakoutThreshold", &VwapBreakoutConfig::breakout_threshold)
                          .means("Fraction above the VWAP a close must cross to buy")};
  }
};

struct VwapReversionConfig {
  std::optional<std::uint32_t> period;  // warm-up only
  std::optional<double> deviation_threshold;

  static constexpr std::string_view name = "VwapReversionConfig";
  static constexpr std::string_view doc = "VWAP Reversion Strategy configuration";
  static constexpr auto fields() {
    // Example: deviationThreshold 0.03 buys when a close crosses below 0.97 times the VWAP.
    return std::array{field("period", &VwapReversionConfig::period)
                          .means("Only lengthens the warm-up: no signal before bar period (period bars or fewer are "
                                 "refused)"),
                      field("deviationThreshold", &VwapReversionConfig::deviation_threshold)
                          .means("Fraction below the VWAP a close must cross to buy (a sell is a cross above the "
                                 "VWAP itself)")};
  }
};

}  // namespace strategies_core::configs
