// Configuration records of the blended and portfolio strategies.
//
// Every field is optional; `defaults()` gives each field the value a run
// applies when it is not given, and is also the record the strategy's
// defaults document publishes. Fields marked "no effect" are read and
// type-checked but change no result.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/config.hpp"
#include "strategies/fundamentals/descriptor.hpp"

namespace strategies_core::velmoras {

using fundamentals::resolved;

}  // namespace strategies_core::velmoras

namespace strategies_core::velmoras::strategies {

using velmora_core::field;

// ---------------------------------------------------------------------------
// Filings confirmed by indicators over price bars.

struct QarpConfig {
  // This value is compared with return on equity as of each bar; the default 0.15 reads as 15
  // percent.
  std::optional<double> roe_threshold;
  std::optional<double> de_threshold;
  std::optional<double> pe_threshold;
  // The field is unsigned, so it cannot hold a negative period. The default is 20 bars.
  std::optional<std::uint32_t> donchian_period;

  static constexpr std::string_view name = "QarpConfig";
  // Each entry ties a camelCase key to a member pointer and a description. These keys are the ones
  // a configuration carries, since RunFn receives keys already in camelCase, and they are the ones
  // the bounds texts name as param_name.
  static constexpr auto fields() {
    return std::array{field("roeThreshold", &QarpConfig::roe_threshold)
                          .means("Return on equity as of the bar must exceed this"),
                      field("deThreshold", &QarpConfig::de_threshold)
                          .means("Debt / equity as of the bar must be below this"),
                      field("peThreshold", &QarpConfig::pe_threshold).means("P/E as of the bar must be below this"),
                      field("donchianPeriod", &QarpConfig::donchian_period)
                          .means("Bars of the Donchian channel the entry breaks out of")};
  }
  // The values fill the fields in declaration order: roe_threshold 0.15, de_threshold 1.0,
  // pe_threshold 20.0, donchian_period 20. Reordering the fields without reordering this list
  // would hand the defaults to other fields wherever the types convert.
  static QarpConfig defaults() { return {0.15, 1.0, 20.0, 20u}; }
};

// The record has three tests: P/E below peThreshold, RSI above rsiThreshold, and the fast and slow
// SMA periods of the crossover.
struct CompositeValueMomentumConfig {
  std::optional<double> pe_threshold;
  std::optional<double> rsi_threshold;
  std::optional<std::uint32_t> rsi_period;
  std::optional<std::uint32_t> ma_fast_period;
  std::optional<std::uint32_t> ma_slow_period;

  static constexpr std::string_view name = "CompositeValueMomentumConfig";
  static constexpr auto fields() {
    return std::array{field("peThreshold", &CompositeValueMomentumConfig::pe_threshold)
                          .means("P/E as of the bar must be below this"),
                      field("rsiThreshold", &CompositeValueMomentumConfig::rsi_threshold)
                          .means("RSI must be above this"),
                      field("rsiPeriod", &CompositeValueMomentumConfig::rsi_period).means("Bars of the RSI"),
                      field("maFastPeriod", &CompositeValueMomentumConfig::ma_fast_period)
                          .means("Bars of the fast SMA"),
                      field("maSlowPeriod", &CompositeValueMomentumConfig::ma_slow_period)
                          .means("Bars of the slow SMA")};
  }
  // In declaration order the defaults are P/E 20.0, RSI threshold 50.0, RSI period 14, fast SMA 10
  // and slow SMA 30.
  static CompositeValueMomentumConfig defaults() { return {20.0, 50.0, 14u, 10u, 30u}; }
};

// The record has two tests: P/E below peThreshold and the SMA whose period is smaPeriod.
struct VelmoraValueMomentumConfig {
  std::optional<double> pe_threshold;
  std::optional<std::uint32_t> sma_period;

  static constexpr std::string_view name = "VelmoraValueMomentumConfig";
  static constexpr auto fields() {
    return std::array{field("peThreshold", &VelmoraValueMomentumConfig::pe_threshold)
                          .means("P/E as of the bar must be below this"),
                      field("smaPeriod", &VelmoraValueMomentumConfig::sma_period).means("Bars of the SMA")};
  }
  // The defaults are P/E 20.0 and an SMA of 50 bars.
  static VelmoraValueMomentumConfig defaults() { return {20.0, 50u}; }
};

// All three thresholds are lower bounds that the bar's values must exceed, as each field's
// description states.
struct GrowthQualityConfig {
  std::optional<double> min_eps_growth;
  std::optional<double> min_roe;
  std::optional<double> min_rsi;
  std::optional<std::uint32_t> rsi_period;

  static constexpr std::string_view name = "GrowthQualityConfig";
  static constexpr auto fields() {
    return std::array{field("minEpsGrowth", &GrowthQualityConfig::min_eps_growth)
                          .means("EPS growth as of the bar must exceed this"),
                      field("minRoe", &GrowthQualityConfig::min_roe)
                          .means("Return on equity as of the bar must exceed this"),
                      field("minRsi", &GrowthQualityConfig::min_rsi).means("RSI must be above this"),
                      field("rsiPeriod", &GrowthQualityConfig::rsi_period).means("Bars of the RSI")};
  }
  // In declaration order the defaults are EPS growth 0.1, return on equity 0.15, RSI above 50, and
  // an RSI over 14 bars.
  static GrowthQualityConfig defaults() { return {0.1, 0.15, 50.0, 14u}; }
};

struct ValueMomentumPatternConfig {
  std::optional<double> pfcf_threshold;
  // This is an unsigned bar count. With the default 5, the head and each shoulder lie at least
  // five bars apart.
  std::optional<std::uint32_t> pattern_min_distance;
  // Example: shoulders at 98 and 100 differ by 2 against a mean of 99, about 0.0202, which is just
  // above the 0.02 default.
  std::optional<double> pattern_tolerance;

  static constexpr std::string_view name = "ValueMomentumPatternConfig";
  static constexpr auto fields() {
    return std::array{field("pfcfThreshold", &ValueMomentumPatternConfig::pfcf_threshold)
                          .means("Price / free cash flow as of the bar must be below this"),
                      field("patternMinDistance", &ValueMomentumPatternConfig::pattern_min_distance)
                          .means("Least bars between each shoulder and the head"),
                      field("patternTolerance", &ValueMomentumPatternConfig::pattern_tolerance)
                          .means("Largest difference of the shoulders, as a fraction of their mean")};
  }
  // The defaults are P/FCF 15.0, 5 bars of distance and a tolerance of 0.02.
  static ValueMomentumPatternConfig defaults() { return {15.0, 5u, 0.02}; }
};

struct MultiFactorValueConfig {
  std::optional<double> pfcf_threshold;
  std::optional<double> pe_threshold;
  std::optional<double> pb_threshold;
  std::optional<std::uint32_t> super_trend_period;
  std::optional<double> super_trend_multiplier;
  // This counts only the three valuation factors above; the SuperTrend fields take no part in the
  // count. With the default 2, a bar with P/E 12 and price / book 1.2 but P/FCF 20 counts two
  // factors, which meets the requirement.
  std::optional<std::uint32_t> required_factors;

  static constexpr std::string_view name = "MultiFactorValueConfig";
  static constexpr auto fields() {
    return std::array{field("pfcfThreshold", &MultiFactorValueConfig::pfcf_threshold)
                          .means("Price / free cash flow below this counts one factor"),
                      field("peThreshold", &MultiFactorValueConfig::pe_threshold)
                          .means("P/E below this counts one factor"),
                      field("pbThreshold", &MultiFactorValueConfig::pb_threshold)
                          .means("Price / book below this counts one factor"),
                      field("superTrendPeriod", &MultiFactorValueConfig::super_trend_period)
                          .means("Bars of the SuperTrend's true-range average"),
                      field("superTrendMultiplier", &MultiFactorValueConfig::super_trend_multiplier)
                          .means("SuperTrend band distance in average true ranges"),
                      field("requiredFactors", &MultiFactorValueConfig::required_factors)
                          .means("Factors that must count for a 1")};
  }
  // In declaration order the defaults are P/FCF 15.0, P/E 15.0, price / book 1.5, a SuperTrend
  // over 14 bars at 3.0 average true ranges, and 2 factors required.
  static MultiFactorValueConfig defaults() { return {15.0, 15.0, 1.5, 14u, 3.0, 2u}; }
};

// ---------------------------------------------------------------------------
// On-chain and prediction-market data.

struct AlternativeDataConfig {
  std::optional<double> exchange_threshold;
  // The strategy passes this day count to exchange_flow_momentum as a double.
  std::optional<std::uint32_t> exchange_period;  // days
  std::optional<double> odds_threshold;
  // This value is passed unchanged to odds_momentum. The two momentum series are then paired by
  // position, not by date, and positions past the shorter series get 0.
  std::optional<std::uint32_t> odds_period;      // records of one market

  static constexpr std::string_view name = "AlternativeDataConfig";
  static constexpr auto fields() {
    return std::array{field("exchangeThreshold", &AlternativeDataConfig::exchange_threshold)
                          .means("Exchange flow momentum must exceed this"),
                      field("exchangePeriod", &AlternativeDataConfig::exchange_period)
                          .means("Days of the exchange flow momentum"),
                      field("oddsThreshold", &AlternativeDataConfig::odds_threshold)
                          .means("Odds momentum must exceed this"),
                      field("oddsPeriod", &AlternativeDataConfig::odds_period).means("Samples of the odds momentum")};
  }
  // The defaults are 0.05 over 7 days for exchange flow, and 0.02 over 3 records for odds.
  static AlternativeDataConfig defaults() { return {0.05, 7u, 0.02, 3u}; }
};

struct EventDrivenConfig {
  // The highest price seen up to a bar stands until a higher one arrives. Once the odds have
  // passed 0.7, every later bar meets the default even if the market falls back. Before any record
  // the odds count as 0.0.
  std::optional<double> odds_threshold;
  // The bars before index smaPeriod always get 0, because the test starts at that index.
  std::optional<std::uint32_t> sma_period;

  static constexpr std::string_view name = "EventDrivenConfig";
  static constexpr auto fields() {
    return std::array{field("oddsThreshold", &EventDrivenConfig::odds_threshold)
                          .means("The highest odds recorded at or before the bar, over every market, must exceed this (the "
                                 "latest odds may be lower)"),
                      field("smaPeriod", &EventDrivenConfig::sma_period)
                          .means("Bars of the SMA the close must be above")};
  }
  // The defaults are an odds threshold of 0.7 and a 20-bar SMA.
  static EventDrivenConfig defaults() { return {0.7, 20u}; }
};

struct OnChainConfirmationConfig {
  std::optional<std::uint32_t> fast_ema;
  // The bars before index slowEma get 0, because the crossover test starts there and reads the bar
  // before. A slow period of 0 yields no signals at all.
  std::optional<std::uint32_t> slow_ema;
  // Example: with the default 0.1, a netflow of -0.15 passes and -0.05 does not. Before the first
  // netflow record the value counts as 0.0, which passes only for a negative threshold.
  std::optional<double> netflow_threshold;

  static constexpr std::string_view name = "OnChainConfirmationConfig";
  static constexpr auto fields() {
    return std::array{field("fastEma", &OnChainConfirmationConfig::fast_ema).means("Bars of the fast EMA"),
                      field("slowEma", &OnChainConfirmationConfig::slow_ema).means("Bars of the slow EMA"),
                      field("netflowThreshold", &OnChainConfirmationConfig::netflow_threshold)
                          .means("Exchange net flow as of the bar must be below minus this")};
  }
  // The defaults are a fast EMA of 12 bars, a slow EMA of 26 bars and a threshold of 0.1.
  static OnChainConfirmationConfig defaults() { return {12u, 26u, 0.1}; }
};

}  // namespace strategies_core::velmoras::strategies

namespace strategies_core::velmoras::portfolio {

using velmora_core::field;

struct MultiFactorConfig {
  std::optional<std::uint32_t> rebalance_interval;  // no effect
  // This is a fraction of the rows, not a count. The description ensures that at least one row is
  // picked.
  std::optional<double> top_percentile;
  std::optional<double> value_weight;
  std::optional<double> quality_weight;
  std::optional<double> momentum_weight;

  static constexpr std::string_view name = "MultiFactorConfig";
  static constexpr auto fields() {
    return std::array{field("rebalanceInterval", &MultiFactorConfig::rebalance_interval).means(velmora_core::kNoEffect),
                      field("topPercentile", &MultiFactorConfig::top_percentile)
                          .means("Share of the rows, best scores first, that get equal weights (at least one row)"),
                      field("valueWeight", &MultiFactorConfig::value_weight).means("Weight of the value z-score"),
                      field("qualityWeight", &MultiFactorConfig::quality_weight).means("Weight of the quality z-score"),
                      field("momentumWeight", &MultiFactorConfig::momentum_weight)
                          .means("Weight of the momentum z-score")};
  }
  // The defaults are rebalance_interval 20, a top share of 0.2, and 1.0 for all three weights, so
  // by default the factors count equally.
  static MultiFactorConfig defaults() { return {20u, 0.2, 1.0, 1.0, 1.0}; }
};

struct RiskParityConfig {
  // With the default 252, each row needs 253 prices.
  std::optional<std::uint32_t> volatility_period;
  std::optional<double> risk_target;  // no effect

  static constexpr std::string_view name = "RiskParityConfig";
  static constexpr auto fields() {
    return std::array{field("volatilityPeriod", &RiskParityConfig::volatility_period)
                          .means("Latest simple returns of each row its volatility is measured over: it needs "
                                 "period + 1 prices and a period of 2 or more, else every weight is 0"),
                      field("riskTarget", &RiskParityConfig::risk_target).means(velmora_core::kNoEffect)};
  }
  // The defaults are 252 returns and a risk target of 0.1.
  static RiskParityConfig defaults() { return {252u, 0.1}; }
};

struct DualMomentumConfig {
  // Momentum is measured from the price this many entries back in each row.
  std::optional<std::uint32_t> momentum_period;
  std::optional<double> risk_free_rate;  // no effect: the hurdle is always 0

  static constexpr std::string_view name = "DualMomentumConfig";
  static constexpr auto fields() {
    return std::array{field("momentumPeriod", &DualMomentumConfig::momentum_period)
                          .means("Prices back each row's momentum is measured from"),
                      field("riskFreeRate", &DualMomentumConfig::risk_free_rate).means(velmora_core::kNoEffect)};
  }
  // The defaults are a momentum period of 252 prices and a rate of 0.02 that changes nothing.
  static DualMomentumConfig defaults() { return {252u, 0.02}; }
};

}  // namespace strategies_core::velmoras::portfolio
