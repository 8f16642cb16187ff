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

struct CointegrationConfig {
  std::optional<std::uint32_t> period;         // window of the spread's z-score
  std::optional<std::uint32_t> beta_period;    // window of the rolling hedge ratio
  std::optional<double> entry_threshold;       // half-width of the z-score band
  std::optional<std::vector<double>> second_closes;

  static constexpr std::string_view name = "CointegrationConfig";
  static constexpr std::string_view doc = "Cointegration Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("period", &CointegrationConfig::period),
                      field("betaPeriod", &CointegrationConfig::beta_period),
                      field("entryThreshold", &CointegrationConfig::entry_threshold),
                      field("secondCloses", &CointegrationConfig::second_closes)};
  }
};

struct CorrelationPairConfig {
  std::optional<std::uint32_t> period;
  std::optional<double> entry_threshold;   // buy level
  std::optional<double> exit_threshold;    // sell level
  std::optional<std::string> spread_method;  // accepted, has no effect on the signals
  std::optional<std::vector<double>> second_closes;

  static constexpr std::string_view name = "CorrelationPairConfig";
  static constexpr std::string_view doc = "Correlation Pair Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("period", &CorrelationPairConfig::period),
                      field("entryThreshold", &CorrelationPairConfig::entry_threshold),
                      field("exitThreshold", &CorrelationPairConfig::exit_threshold),
                      field("spreadMethod", &CorrelationPairConfig::spread_method),
                      field("secondCloses", &CorrelationPairConfig::second_closes)};
  }
};

struct CorrelationReversionConfig {
  std::optional<std::uint32_t> period;
  std::optional<double> reversion_threshold;   // buy level; 1.5 times it is the sell level
  std::optional<std::uint32_t> holding_period;  // accepted, has no effect on the signals
  std::optional<std::vector<double>> second_closes;

  static constexpr std::string_view name = "CorrelationReversionConfig";
  static constexpr std::string_view doc = "Correlation Reversion Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("period", &CorrelationReversionConfig::period),
                      field("reversionThreshold", &CorrelationReversionConfig::reversion_threshold),
                      field("holdingPeriod", &CorrelationReversionConfig::holding_period),
                      field("secondCloses", &CorrelationReversionConfig::second_closes)};
  }
};

struct PercentRankConfig {
  std::optional<std::uint32_t> period;  // preceding closes each close is ranked against
  std::optional<double> entry_percentile;
  std::optional<double> exit_percentile;

  static constexpr std::string_view name = "PercentRankConfig";
  static constexpr std::string_view doc = "Percent Rank Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("period", &PercentRankConfig::period),
                      field("entryPercentile", &PercentRankConfig::entry_percentile),
                      field("exitPercentile", &PercentRankConfig::exit_percentile)};
  }
};

}  // namespace strategies_core::configs
