// Metadata and defaults documents of the blended and portfolio strategies,
// and their catalog rows.
//
// "params" is the configuration record's defaults written from its field
// table: thresholds and weights as floats, periods and counts as integers.
// The optimisation bounds are stored texts whose numbers are all floats.
#include <optional>
#include <string>
#include <string_view>

#include "core/config.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/framework/registry.hpp"
#include "strategies/fundamentals/blended/portfolio.hpp"
#include "strategies/fundamentals/blended/strategies.hpp"
#include "strategies/fundamentals/catalog.hpp"

namespace strategies_core::velmoras {
namespace {

using velmora_core::JsonValue;

// Every strategy described here gets the category "velmora" and the default timeframes "1d" and
// "1w". The description is always set, so the optional description of StrategyDefinition is never
// absent in these documents. The record is built anew on each call and handed to
// definition_to_json.
JsonValue metadata(std::string_view id, std::string_view name, std::string_view description) {
  return definition_to_json(
      StrategyDefinition{std::string(id), std::string(name), "velmora", {"1d", "1w"}, std::string(description)});
}

// The params half comes from C::defaults() through config_to_json, so a change to a record's
// defaults() shows up here without any edit to a bounds text. The bounds text is passed through as
// given, and each of its param_name keys is a camelCase key of C::fields().
template <velmora_core::ConfigRecord C>
JsonValue defaults_of(std::string_view bounds) {
  return defaults_document(velmora_core::config_to_json(C::defaults()), bounds);
}

}  // namespace

namespace strategies {

JsonValue qarp_strategy_metadata() {
  return metadata("qarp", "Quality at Reasonable Price",
                  "Combines quality filters (ROE>15%, D/E<1.0, PE<20) with Donchian breakout entry");
}
// QarpStrategy::bounds holds the same bounds text as a separate literal, so an edit to one copy
// does not reach the other.
JsonValue qarp_strategy_defaults() {
  return defaults_of<QarpConfig>(R"([
    {"param_name": "roeThreshold", "min": 0.05, "max": 0.3, "step": 0.01},
    {"param_name": "deThreshold", "min": 0.5, "max": 2.0, "step": 0.1},
    {"param_name": "peThreshold", "min": 10.0, "max": 30.0, "step": 1.0},
    {"param_name": "donchianPeriod", "min": 5.0, "max": 50.0, "step": 1.0}
  ])");
}

// Fast 10 and slow 30 in the text are the maFastPeriod and maSlowPeriod defaults of
// CompositeValueMomentumConfig.
JsonValue composite_value_momentum_strategy_metadata() {
  return metadata("composite-value-momentum", "Composite Value Momentum",
                  "Combines PE<20, RSI>50, and SMA crossover(10/30) for entry");
}
// There is one range for each field of CompositeValueMomentumConfig, listed in the record's field
// order.
JsonValue composite_value_momentum_strategy_defaults() {
  return defaults_of<CompositeValueMomentumConfig>(R"([
    {"param_name": "peThreshold", "min": 5.0, "max": 30.0, "step": 1.0},
    {"param_name": "rsiThreshold", "min": 30.0, "max": 70.0, "step": 5.0},
    {"param_name": "rsiPeriod", "min": 7.0, "max": 21.0, "step": 1.0},
    {"param_name": "maFastPeriod", "min": 5.0, "max": 30.0, "step": 1.0},
    {"param_name": "maSlowPeriod", "min": 10.0, "max": 100.0, "step": 5.0}
  ])");
}

// SMA(50) in the text is VelmoraValueMomentumConfig's default smaPeriod, and PE<20 is its default
// peThreshold.
JsonValue velmora_value_momentum_strategy_metadata() {
  return metadata("velmora-value-momentum", "Velmora Value Momentum",
                  "Combines PE<20 threshold with price above SMA(50) for entry");
}
// Both fields of VelmoraValueMomentumConfig are bounded, so every key in params also has a range
// here.
JsonValue velmora_value_momentum_strategy_defaults() {
  return defaults_of<VelmoraValueMomentumConfig>(R"([
    {"param_name": "peThreshold", "min": 5.0, "max": 30.0, "step": 1.0},
    {"param_name": "smaPeriod", "min": 10.0, "max": 200.0, "step": 5.0}
  ])");
}

// "QoQ>10%" and "ROE>15%" are the defaults 0.1 and 0.15 written as percentages. The bounds below
// use the fractional form.
JsonValue growth_quality_strategy_metadata() {
  return metadata("growth-quality", "Growth Quality Strategy",
                  "Combines EPS growth QoQ>10%, ROE>15%, and RSI>50 momentum confirmation");
}
JsonValue growth_quality_strategy_defaults() {
  return defaults_of<GrowthQualityConfig>(R"([
    {"param_name": "minEpsGrowth", "min": 0.05, "max": 0.3, "step": 0.01},
    {"param_name": "minRoe", "min": 0.1, "max": 0.25, "step": 0.01},
    {"param_name": "minRsi", "min": 30.0, "max": 70.0, "step": 5.0},
    {"param_name": "rsiPeriod", "min": 7.0, "max": 21.0, "step": 1.0}
  ])");
}

// P/FCF<15 is the default pfcfThreshold of ValueMomentumPatternConfig.
JsonValue value_momentum_pattern_strategy_metadata() {
  return metadata("value-momentum-pattern", "Value + Momentum Pattern Strategy",
                  "Combines P/FCF<15 threshold with Inverse Head and Shoulders pattern detection");
}
// patternTolerance is a fraction of the shoulders' mean, so its upper bound of 0.05 lets the
// shoulders differ by up to five percent of that mean.
JsonValue value_momentum_pattern_strategy_defaults() {
  return defaults_of<ValueMomentumPatternConfig>(R"([
    {"param_name": "pfcfThreshold", "min": 5.0, "max": 25.0, "step": 1.0},
    {"param_name": "patternMinDistance", "min": 3.0, "max": 10.0, "step": 1.0},
    {"param_name": "patternTolerance", "min": 0.005, "max": 0.05, "step": 0.005}
  ])");
}

// "requiredFactors:1-3" is the range of its bound below. The default of 2 asks for two of the
// three valuation factors.
JsonValue multi_factor_value_strategy_metadata() {
  return metadata("multi-factor-value", "Multi-Factor Value Strategy",
                  "Combines P/FCF<15, PE<15, PB<1.5 with SuperTrend bullish confirmation, requiredFactors:1-3");
}
JsonValue multi_factor_value_strategy_defaults() {
  // No bounds for the super trend's period and multiplier.
  return defaults_of<MultiFactorValueConfig>(R"([
    {"param_name": "pfcfThreshold", "min": 5.0, "max": 30.0, "step": 1.0},
    {"param_name": "peThreshold", "min": 5.0, "max": 30.0, "step": 1.0},
    {"param_name": "pbThreshold", "min": 0.5, "max": 3.0, "step": 0.1},
    {"param_name": "requiredFactors", "min": 1.0, "max": 3.0, "step": 1.0}
  ])");
}

// The description names no period or threshold. The strategy gives a 1 only where both momentum
// values exceed their thresholds at the same position.
JsonValue alternative_data_strategy_metadata() {
  return metadata("alternative-data", "Alternative Data Strategy",
                  "Combines exchange flow momentum with prediction odds momentum signals");
}
// exchangePeriod counts days and oddsPeriod counts records of one market, so these two ranges are
// in different units.
JsonValue alternative_data_strategy_defaults() {
  return defaults_of<AlternativeDataConfig>(R"([
    {"param_name": "exchangeThreshold", "min": 0.01, "max": 0.2, "step": 0.01},
    {"param_name": "exchangePeriod", "min": 3.0, "max": 30.0, "step": 1.0},
    {"param_name": "oddsThreshold", "min": 0.01, "max": 0.1, "step": 0.01},
    {"param_name": "oddsPeriod", "min": 1.0, "max": 10.0, "step": 1.0}
  ])");
}

// "odds>0.7" is the default oddsThreshold. It is compared with the highest odds recorded so far
// over every market, not with the latest odds. SMA(20) is the default smaPeriod.
JsonValue event_driven_strategy_metadata() {
  return metadata("event-driven", "Event Driven Strategy",
                  "Enters when prediction market odds>0.7 and price is above SMA(20)");
}
JsonValue event_driven_strategy_defaults() {
  return defaults_of<EventDrivenConfig>(R"([
    {"param_name": "oddsThreshold", "min": 0.3, "max": 0.95, "step": 0.05},
    {"param_name": "smaPeriod", "min": 5.0, "max": 100.0, "step": 5.0}
  ])");
}

// "Net outflow" means the netflow as of the bar lies below minus netflowThreshold. EMA(12/26) are
// the fastEma and slowEma defaults.
JsonValue on_chain_confirmation_strategy_metadata() {
  return metadata("on-chain-confirmation", "On-Chain Confirmation",
                  "Uses EMA(12/26) crossover with exchange net outflow threshold confirmation");
}
JsonValue on_chain_confirmation_strategy_defaults() {
  return defaults_of<OnChainConfirmationConfig>(R"([
    {"param_name": "fastEma", "min": 5.0, "max": 50.0, "step": 1.0},
    {"param_name": "slowEma", "min": 10.0, "max": 100.0, "step": 1.0},
    {"param_name": "netflowThreshold", "min": 0.01, "max": 0.5, "step": 0.01}
  ])");
}

}  // namespace strategies

namespace portfolio {

// This id is "multi-factor-portfolio", which is distinct from the "multi-factor-value" id above
// although both names begin alike.
JsonValue multi_factor_strategy_metadata() {
  return metadata("multi-factor-portfolio", "Multi-Factor Portfolio Strategy",
                  "Z-score normalizes value/quality/momentum factors, composites with weights, selects top "
                  "percentile, equal-weight allocation");
}
// Four of MultiFactorConfig's five fields are bounded. rebalanceInterval appears only in params.
JsonValue multi_factor_strategy_defaults() {
  // rebalanceInterval is published as 20 although it changes no weight.
  return defaults_of<MultiFactorConfig>(R"([
    {"param_name": "topPercentile", "min": 0.05, "max": 0.5, "step": 0.05},
    {"param_name": "valueWeight", "min": 0.0, "max": 3.0, "step": 0.5},
    {"param_name": "qualityWeight", "min": 0.0, "max": 3.0, "step": 0.5},
    {"param_name": "momentumWeight", "min": 0.0, "max": 3.0, "step": 0.5}
  ])");
}

JsonValue risk_parity_strategy_metadata() {
  return metadata("risk-parity", "Risk Parity Portfolio Strategy",
                  "Allocates weights inversely proportional to each asset's historical volatility");
}
// riskTarget gets a range here although RiskParityConfig marks it as changing no weight.
JsonValue risk_parity_strategy_defaults() {
  return defaults_of<RiskParityConfig>(R"([
    {"param_name": "volatilityPeriod", "min": 10.0, "max": 500.0, "step": 10.0},
    {"param_name": "riskTarget", "min": 0.02, "max": 0.3, "step": 0.01}
  ])");
}

JsonValue dual_momentum_strategy_metadata() {
  return metadata("dual-momentum", "Dual Momentum Strategy",
                  "Allocates 100% to the best performing asset with positive absolute momentum");
}
// Only momentumPeriod is bounded. riskFreeRate still appears in params with its 0.02 default, and
// it changes no weight.
JsonValue dual_momentum_strategy_defaults() {
  return defaults_of<DualMomentumConfig>(R"([
    {"param_name": "momentumPeriod", "min": 20.0, "max": 500.0, "step": 10.0}
  ])");
}

}  // namespace portfolio
}  // namespace strategies_core::velmoras

namespace strategies_core::fundamentals {

// The table has twelve rows: the nine blended strategies, then the three portfolio ones, in the
// same order as the Family list. Each row's first field is the run function's name, the same text
// as the function member of the matching family struct. That name is paired with the metadata and
// defaults builders above.
std::span<const CatalogEntry> catalog::blended() {
  namespace vs = strategies_core::velmoras::strategies;
  namespace vp = strategies_core::velmoras::portfolio;
  // static constexpr gives the array static storage, so the span returned from here outlives the
  // call. The builders are only pointed to here and run when a caller invokes them.
  static constexpr CatalogEntry entries[] = {
      {"qarp_strategy", &vs::qarp_strategy_metadata, &vs::qarp_strategy_defaults},
      {"composite_value_momentum_strategy", &vs::composite_value_momentum_strategy_metadata,
       &vs::composite_value_momentum_strategy_defaults},
      {"velmora_value_momentum_strategy", &vs::velmora_value_momentum_strategy_metadata,
       &vs::velmora_value_momentum_strategy_defaults},
      {"growth_quality_strategy", &vs::growth_quality_strategy_metadata, &vs::growth_quality_strategy_defaults},
      {"value_momentum_pattern_strategy", &vs::value_momentum_pattern_strategy_metadata,
       &vs::value_momentum_pattern_strategy_defaults},
      {"multi_factor_value_strategy", &vs::multi_factor_value_strategy_metadata,
       &vs::multi_factor_value_strategy_defaults},
      {"alternative_data_strategy", &vs::alternative_data_strategy_metadata, &vs::alternative_data_strategy_defaults},
      {"event_driven_strategy", &vs::event_driven_strategy_metadata, &vs::event_driven_strategy_defaults},
      {"on_chain_confirmation_strategy", &vs::on_chain_confirmation_strategy_metadata,
       &vs::on_chain_confirmation_strategy_defaults},
      {"multi_factor_strategy", &vp::multi_factor_strategy_metadata, &vp::multi_factor_strategy_defaults},
      {"risk_parity_strategy", &vp::risk_parity_strategy_metadata, &vp::risk_parity_strategy_defaults},
      {"dual_momentum_strategy", &vp::dual_momentum_strategy_metadata, &vp::dual_momentum_strategy_defaults},
  };
  // The array converts to a span over all twelve rows.
  return entries;
}

}  // namespace strategies_core::fundamentals
