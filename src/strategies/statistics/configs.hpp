// Configuration records of the statistics strategies.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/config.hpp"

namespace strategies_core::configs {

using velmora_core::field;

// Every field is optional; Cointegration::run dereferences all four, so each must be set by the
// time it runs.
struct CointegrationConfig {
  std::optional<std::uint32_t> period;         // window of the spread's z-score
  std::optional<std::uint32_t> beta_period;    // window of the rolling hedge ratio
  std::optional<double> entry_threshold;       // half-width of the z-score band
  // Second price series, paired bar by bar with the closes; a length that differs from theirs
  // makes every strategy that reads it return invalid.
  std::optional<std::vector<double>> second_closes;

  static constexpr std::string_view name = "CointegrationConfig";
  static constexpr std::string_view doc = "Cointegration Strategy configuration";
  // Maps each member to its external camel-case key, the same spelling that param_name uses in the
  // strategies' bounds.
  static constexpr auto fields() {
    return std::array{field("period", &CointegrationConfig::period),
                      field("betaPeriod", &CointegrationConfig::beta_period)
                          .means("Bars of the rolling least-squares hedge ratio"),
                      field("entryThreshold", &CointegrationConfig::entry_threshold)
                          .means("Spread z-score falling through minus this buys, rising through this sells"),
                      field("secondCloses", &CointegrationConfig::second_closes)};
  }
};

// CorrelationPair::run requires both levels to lie in 0..1; the defaults, 0.7 to buy and 0.3 to
// sell, put the sell level below the buy level.
struct CorrelationPairConfig {
  std::optional<std::uint32_t> period;
  std::optional<double> entry_threshold;   // buy level
  std::optional<double> exit_threshold;    // sell level
  std::optional<std::string> spread_method;  // accepted, has no effect on the signals
  // Must have the same length as the closes, as in CointegrationConfig.
  std::optional<std::vector<double>> second_closes;

  static constexpr std::string_view name = "CorrelationPairConfig";
  static constexpr std::string_view doc = "Correlation Pair Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("period", &CorrelationPairConfig::period),
                      field("entryThreshold", &CorrelationPairConfig::entry_threshold)
                          .means("Rolling correlation rising through this buys"),
                      field("exitThreshold", &CorrelationPairConfig::exit_threshold)
                          .means("Rolling correlation falling through this sells"),
                      field("spreadMethod", &CorrelationPairConfig::spread_method).means(velmora_core::kNoEffect),
                      field("secondCloses", &CorrelationPairConfig::second_closes)};
  }
};

// CorrelationReversion::run keeps reversion_threshold in 0..1, so the derived sell level can go up
// to 1.5; with the default 0.2 it is 0.3.
struct CorrelationReversionConfig {
  std::optional<std::uint32_t> period;
  std::optional<double> reversion_threshold;   // buy level; 1.5 times it is the sell level
  std::optional<std::uint32_t> holding_period;  // accepted, has no effect on the signals
  std::optional<std::vector<double>> second_closes;

  static constexpr std::string_view name = "CorrelationReversionConfig";
  static constexpr std::string_view doc = "Correlation Reversion Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("period", &CorrelationReversionConfig::period),
                      field("reversionThreshold", &CorrelationReversionConfig::reversion_threshold)
                          .means("Rolling correlation below this buys, above 1.5 times this sells"),
                      field("holdingPeriod", &CorrelationReversionConfig::holding_period)
                          .means(velmora_core::kNoEffect),
                      field("secondCloses", &CorrelationReversionConfig::second_closes)};
  }
};

// Has no second series: the closes are ranked against their own earlier values.
struct PercentRankConfig {
  std::optional<std::uint32_t> period;  // preceding closes each close is ranked against
  // Buy level on the rank's 0..100 scale, default 80; run refuses values outside 0..100.
  std::optional<double> entry_percentile;
  // Sell level, default 50; it is checked only against 0..100, so nothing requires it to lie below
  // the entry level.
  std::optional<double> exit_percentile;

  static constexpr std::string_view name = "PercentRankConfig";
  static constexpr std::string_view doc = "Percent Rank Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("period", &PercentRankConfig::period),
                      field("entryPercentile", &PercentRankConfig::entry_percentile)
                          .means("Percent rank crossed upwards to buy"),
                      field("exitPercentile", &PercentRankConfig::exit_percentile)
                          .means("Percent rank crossed downwards to sell")};
  }
};

}  // namespace strategies_core::configs
