// The definitions (metadata and published defaults) of the blended and
// portfolio strategies, in table order.
#pragma once

#include <string_view>

#include "strategies/fundamentals/blended/portfolio.hpp"
#include "strategies/fundamentals/blended/strategies.hpp"
#include "strategies/fundamentals/descriptor.hpp"

namespace strategies_core::velmoras {

namespace strategies {

// The static members of each struct describe one strategy. run points to the strategy function and
// function is its C++ name. id, name, description and bounds repeat the literals of the catalog
// builders as separate copies, which must be edited together to stay alike.
struct QarpStrategy : fundamentals::Blended {
  // auto keeps the exact pointer type of qarp_strategy, whatever signature that function has.
  static constexpr auto run = &qarp_strategy;
  // This is the same text as the first field of this strategy's catalog::blended row.
  static constexpr std::string_view function = "qarp_strategy";
  // The id is kebab-case, as in the metadata, while function spells the same words with
  // underscores.
  static constexpr std::string_view id = "qarp";
  static constexpr std::string_view name = "Quality at Reasonable Price";
  static constexpr std::string_view description =
      "Combines quality filters (ROE>15%, D/E<1.0, PE<20) with Donchian breakout entry";
  // A raw string keeps the JSON free of escapes. Each param_name is a key of QarpConfig::fields().
  static constexpr std::string_view bounds = R"([
    {"param_name": "roeThreshold", "min": 0.05, "max": 0.3, "step": 0.01},
    {"param_name": "deThreshold", "min": 0.5, "max": 2.0, "step": 0.1},
    {"param_name": "peThreshold", "min": 10.0, "max": 30.0, "step": 1.0},
    {"param_name": "donchianPeriod", "min": 5.0, "max": 50.0, "step": 1.0}
  ])";
};

// The crossover periods named in the description, 10 and 30, are the defaults of
// CompositeValueMomentumConfig.
struct CompositeValueMomentumStrategy : fundamentals::Blended {
  static constexpr auto run = &composite_value_momentum_strategy;
  static constexpr std::string_view function = "composite_value_momentum_strategy";
  static constexpr std::string_view id = "composite-value-momentum";
  static constexpr std::string_view name = "Composite Value Momentum";
  static constexpr std::string_view description = "Combines PE<20, RSI>50, and SMA crossover(10/30) for entry";
  static constexpr std::string_view bounds = R"([
    {"param_name": "peThreshold", "min": 5.0, "max": 30.0, "step": 1.0},
    {"param_name": "rsiThreshold", "min": 30.0, "max": 70.0, "step": 5.0},
    {"param_name": "rsiPeriod", "min": 7.0, "max": 21.0, "step": 1.0},
    {"param_name": "maFastPeriod", "min": 5.0, "max": 30.0, "step": 1.0},
    {"param_name": "maSlowPeriod", "min": 10.0, "max": 100.0, "step": 5.0}
  ])";
};

// The description's PE<20 and SMA(50) are the defaults of VelmoraValueMomentumConfig.
struct VelmoraValueMomentumStrategy : fundamentals::Blended {
  static constexpr auto run = &velmora_value_momentum_strategy;
  static constexpr std::string_view function = "velmora_value_momentum_strategy";
  static constexpr std::string_view id = "velmora-value-momentum";
  static constexpr std::string_view name = "Velmora Value Momentum";
  static constexpr std::string_view description = "Combines PE<20 threshold with price above SMA(50) for entry";
  static constexpr std::string_view bounds = R"([
    {"param_name": "peThreshold", "min": 5.0, "max": 30.0, "step": 1.0},
    {"param_name": "smaPeriod", "min": 10.0, "max": 200.0, "step": 5.0}
  ])";
};

// The percentages in the description correspond to the fractional defaults 0.1 and 0.15.
struct GrowthQualityStrategy : fundamentals::Blended {
  static constexpr auto run = &growth_quality_strategy;
  static constexpr std::string_view function = "growth_quality_strategy";
  static constexpr std::string_view id = "growth-quality";
  static constexpr std::string_view name = "Growth Quality Strategy";
  static constexpr std::string_view description =
      "Combines EPS growth QoQ>10%, ROE>15%, and RSI>50 momentum confirmation";
  static constexpr std::string_view bounds = R"([
    {"param_name": "minEpsGrowth", "min": 0.05, "max": 0.3, "step": 0.01},
    {"param_name": "minRoe", "min": 0.1, "max": 0.25, "step": 0.01},
    {"param_name": "minRsi", "min": 30.0, "max": 70.0, "step": 5.0},
    {"param_name": "rsiPeriod", "min": 7.0, "max": 21.0, "step": 1.0}
  ])";
};

// This strategy's bounds cover all three fields of ValueMomentumPatternConfig.
struct ValueMomentumPatternStrategy : fundamentals::Blended {
  static constexpr auto run = &value_momentum_pattern_strategy;
  static constexpr std::string_view function = "value_momentum_pattern_strategy";
  static constexpr std::string_view id = "value-momentum-pattern";
  static constexpr std::string_view name = "Value + Momentum Pattern Strategy";
  static constexpr std::string_view description =
      "Combines P/FCF<15 threshold with Inverse Head and Shoulders pattern detection";
  static constexpr std::string_view bounds = R"([
    {"param_name": "pfcfThreshold", "min": 5.0, "max": 25.0, "step": 1.0},
    {"param_name": "patternMinDistance", "min": 3.0, "max": 10.0, "step": 1.0},
    {"param_name": "patternTolerance", "min": 0.005, "max": 0.05, "step": 0.005}
  ])";
};

struct MultiFactorValueStrategy : fundamentals::Blended {
  static constexpr auto run = &multi_factor_value_strategy;
  static constexpr std::string_view function = "multi_factor_value_strategy";
  static constexpr std::string_view id = "multi-factor-value";
  static constexpr std::string_view name = "Multi-Factor Value Strategy";
  static constexpr std::string_view description =
      "Combines P/FCF<15, PE<15, PB<1.5 with SuperTrend bullish confirmation, requiredFactors:1-3";
  // No bounds for the super trend's period and multiplier.
  static constexpr std::string_view bounds = R"([
    {"param_name": "pfcfThreshold", "min": 5.0, "max": 30.0, "step": 1.0},
    {"param_name": "peThreshold", "min": 5.0, "max": 30.0, "step": 1.0},
    {"param_name": "pbThreshold", "min": 0.5, "max": 3.0, "step": 0.1},
    {"param_name": "requiredFactors", "min": 1.0, "max": 3.0, "step": 1.0}
  ])";
};

// Its run function pairs the two momentum series by position, not by date.
struct AlternativeDataStrategy : fundamentals::Blended {
  static constexpr auto run = &alternative_data_strategy;
  static constexpr std::string_view function = "alternative_data_strategy";
  static constexpr std::string_view id = "alternative-data";
  static constexpr std::string_view name = "Alternative Data Strategy";
  static constexpr std::string_view description =
      "Combines exchange flow momentum with prediction odds momentum signals";
  static constexpr std::string_view bounds = R"([
    {"param_name": "exchangeThreshold", "min": 0.01, "max": 0.2, "step": 0.01},
    {"param_name": "exchangePeriod", "min": 3.0, "max": 30.0, "step": 1.0},
    {"param_name": "oddsThreshold", "min": 0.01, "max": 0.1, "step": 0.01},
    {"param_name": "oddsPeriod", "min": 1.0, "max": 10.0, "step": 1.0}
  ])";
};

// The "odds" in the description are the highest recorded at or before each bar over every market.
struct EventDrivenStrategy : fundamentals::Blended {
  static constexpr auto run = &event_driven_strategy;
  static constexpr std::string_view function = "event_driven_strategy";
  static constexpr std::string_view id = "event-driven";
  static constexpr std::string_view name = "Event Driven Strategy";
  static constexpr std::string_view description = "Enters when prediction market odds>0.7 and price is above SMA(20)";
  static constexpr std::string_view bounds = R"([
    {"param_name": "oddsThreshold", "min": 0.3, "max": 0.95, "step": 0.05},
    {"param_name": "smaPeriod", "min": 5.0, "max": 100.0, "step": 5.0}
  ])";
};

// The crossover is tested only from index slowEma onward, with the netflow as of each bar.
struct OnChainConfirmationStrategy : fundamentals::Blended {
  static constexpr auto run = &on_chain_confirmation_strategy;
  static constexpr std::string_view function = "on_chain_confirmation_strategy";
  static constexpr std::string_view id = "on-chain-confirmation";
  static constexpr std::string_view name = "On-Chain Confirmation";
  static constexpr std::string_view description =
      "Uses EMA(12/26) crossover with exchange net outflow threshold confirmation";
  static constexpr std::string_view bounds = R"([
    {"param_name": "fastEma", "min": 5.0, "max": 50.0, "step": 1.0},
    {"param_name": "slowEma", "min": 10.0, "max": 100.0, "step": 1.0},
    {"param_name": "netflowThreshold", "min": 0.01, "max": 0.5, "step": 0.01}
  ])";
};

}  // namespace strategies

namespace portfolio {

// The id "multi-factor-portfolio" does not follow the function name multi_factor_strategy. It
// differs from MultiFactorValueStrategy's id "multi-factor-value".
struct MultiFactorStrategy : fundamentals::Blended {
  static constexpr auto run = &multi_factor_strategy;
  static constexpr std::string_view function = "multi_factor_strategy";
  static constexpr std::string_view id = "multi-factor-portfolio";
  static constexpr std::string_view name = "Multi-Factor Portfolio Strategy";
  static constexpr std::string_view description =
      "Z-score normalizes value/quality/momentum factors, composites with weights, selects top percentile, "
      "equal-weight allocation";
  // rebalanceInterval is published as 20 although it changes no weight.
  static constexpr std::string_view bounds = R"([
    {"param_name": "topPercentile", "min": 0.05, "max": 0.5, "step": 0.05},
    {"param_name": "valueWeight", "min": 0.0, "max": 3.0, "step": 0.5},
    {"param_name": "qualityWeight", "min": 0.0, "max": 3.0, "step": 0.5},
    {"param_name": "momentumWeight", "min": 0.0, "max": 3.0, "step": 0.5}
  ])";
};

// riskTarget is bounded here although RiskParityConfig marks it as having no effect.
struct RiskParityStrategy : fundamentals::Blended {
  static constexpr auto run = &risk_parity_strategy;
  static constexpr std::string_view function = "risk_parity_strategy";
  static constexpr std::string_view id = "risk-parity";
  static constexpr std::string_view name = "Risk Parity Portfolio Strategy";
  static constexpr std::string_view description =
      "Allocates weights inversely proportional to each asset's historical volatility";
  static constexpr std::string_view bounds = R"([
    {"param_name": "volatilityPeriod", "min": 10.0, "max": 500.0, "step": 10.0},
    {"param_name": "riskTarget", "min": 0.02, "max": 0.3, "step": 0.01}
  ])";
};

// This is the last of the twelve structs. Family lists them in this order, and catalog::blended
// lists its rows in the same order.
struct DualMomentumStrategy : fundamentals::Blended {
  static constexpr auto run = &dual_momentum_strategy;
  static constexpr std::string_view function = "dual_momentum_strategy";
  static constexpr std::string_view id = "dual-momentum";
  static constexpr std::string_view name = "Dual Momentum Strategy";
  static constexpr std::string_view description =
      "Allocates 100% to the best performing asset with positive absolute momentum";
  // There is a single range; riskFreeRate gets none.
  static constexpr std::string_view bounds = R"([
    {"param_name": "momentumPeriod", "min": 20.0, "max": 500.0, "step": 10.0}
  ])";
};

}  // namespace portfolio

namespace strategies {

using Family = fundamentals::Family<QarpStrategy, CompositeValueMomentumStrategy, VelmoraValueMomentumStrategy,
                                     GrowthQualityStrategy, ValueMomentumPatternStrategy, MultiFactorValueStrategy,
                                     AlternativeDataStrategy, EventDrivenStrategy, OnChainConfirmationStrategy,
                                     portfolio::MultiFactorStrategy, portfolio::RiskParityStrategy,
                                     portfolio::DualMomentumStrategy>;

}  // namespace strategies

}  // namespace strategies_core::velmoras
