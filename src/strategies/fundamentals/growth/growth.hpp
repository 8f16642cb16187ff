// The growth, income, solvency and suite strategies: pure rules over filings
// (or factor values) answering one 0/1 signal per input record, in input
// order. Each rule's definition (metadata and published defaults) is in
// growth/family.hpp (strategies/fundamentals/descriptor.hpp).
//
// A configuration field that is unset takes the default of its record
// (`Config::defaults()`), so a default-constructed record runs with the
// defaults. No rule fails: absent figures and failed denominator guards only
// make the criteria that need them fail. Every record is judged on its own.
#pragma once

#include <span>

#include "factors/types.hpp"
#include "strategies/framework/types.hpp"
#include "strategies/fundamentals/descriptor.hpp"
#include "strategies/fundamentals/growth/configs.hpp"

namespace strategies_core::fundamentals {

using factors_core::types::data::FactorPoint;
using factors_core::types::data::FundamentalPoint;
namespace solvency {
// Low liabilities to assets and operating income well above interest.
SignalSeries solvency_strategy(std::span<const FundamentalPoint> points, const SolvencyConfig& config = {});

}  // namespace solvency

namespace shareholder {
// A moderate payout of earnings and a high yield on the market value.
SignalSeries dividend_strategy(std::span<const FundamentalPoint> points, const DividendConfig& config = {});
// Paid, growing and fast-growing dividend (3 criteria).
SignalSeries dividend_growth_consistency_strategy(std::span<const FundamentalPoint> points,
                                                  const DividendGrowthConsistencyConfig& config = {});

}  // namespace shareholder

namespace composite {
// Vote suites: the share of approaches that vote for a filing must reach the
// threshold.
SignalSeries growth_investing_suite_strategy(std::span<const FundamentalPoint> points,
                                             const SuiteConfig& config = {});
SignalSeries quality_investing_suite_strategy(std::span<const FundamentalPoint> points,
                                              const SuiteConfig& config = {});
SignalSeries value_investing_suite_strategy(std::span<const FundamentalPoint> points,
                                            const SuiteConfig& config = {});
// Weighted earnings yield, operating margin and return on equity.
SignalSeries multi_factor_suite_strategy(std::span<const FundamentalPoint> points,
                                         const MultiFactorSuiteConfig& config = {});

// Screens over factor values (only `value` is read).
SignalSeries altman_z_score_strategy(std::span<const FactorPoint> factors, const AltmanZScoreConfig& config = {});
SignalSeries piotroski_strategy(std::span<const FactorPoint> factors, const PiotroskiConfig& config = {});

// Earnings yield and return on capital both above their thresholds.
SignalSeries magic_formula_strategy(std::span<const FundamentalPoint> points, const MagicFormulaConfig& config = {});
SignalSeries joel_greenblatt_strategy(std::span<const FundamentalPoint> points,
                                      const JoelGreenblattConfig& config = {});

}  // namespace composite

namespace reit {
// Cheap against AFFO, high yield, covered payout, dividend not shrinking.
SignalSeries high_yield_reit_strategy(std::span<const FundamentalPoint> points,
                                      const HighYieldReitConfig& config = {});

}  // namespace reit

namespace growth {
// A PEG value strictly between 0 and the ceiling.
SignalSeries peg_strategy(std::span<const FactorPoint> factors, const PegConfig& config = {});

// Checklists of three (four for the call tone) criteria on a filing's own
// figures. Thresholds named "in millions" are multiplied by 1,000,000.
SignalSeries earnings_growth_vs_competition_strategy(std::span<const FundamentalPoint> points,
                                                     const GrowthVsCompetitionConfig& config = {});
SignalSeries revenue_growth_analysis_strategy(std::span<const FundamentalPoint> points,
                                              const RevenueGrowthAnalysisConfig& config = {});
SignalSeries qoq_revenue_momentum_strategy(std::span<const FundamentalPoint> points,
                                           const QoqRevenueMomentumConfig& config = {});
SignalSeries sustainable_growth_rate_strategy(std::span<const FundamentalPoint> points,
                                              const SustainableGrowthRateConfig& config = {});
SignalSeries earnings_reinvestment_rate_strategy(std::span<const FundamentalPoint> points,
                                                 const EarningsReinvestmentRateConfig& config = {});
// Majority of the listed metrics present and positive. An unset `metrics`
// is the empty list; callers pass `TopQuartileConfig::defaults()` when no
// configuration was given.
SignalSeries top_quartile_strategy(std::span<const FundamentalPoint> points, const TopQuartileConfig& config);
SignalSeries revenue_growth_vs_competitors_strategy(std::span<const FundamentalPoint> points,
                                                    const RevenueGrowthVsCompetitorsConfig& config = {});
SignalSeries revenue_growth_vs_competition_strategy(std::span<const FundamentalPoint> points,
                                                    const GrowthVsCompetitionConfig& config = {});
SignalSeries revenue_volatility_score_strategy(std::span<const FundamentalPoint> points,
                                               const RevenueVolatilityScoreConfig& config = {});
SignalSeries seasonality_index_revenue_strategy(std::span<const FundamentalPoint> points,
                                                const SeasonalityIndexRevenueConfig& config = {});
SignalSeries management_earnings_call_tone_analysis_strategy(std::span<const FundamentalPoint> points,
                                                             const MgmtEarningsCallToneConfig& config = {});
SignalSeries earnings_call_revenue_analysis_strategy(std::span<const FundamentalPoint> points,
                                                     const EarningsCallRevenueConfig& config = {});

}  // namespace growth

}  // namespace strategies_core::fundamentals
