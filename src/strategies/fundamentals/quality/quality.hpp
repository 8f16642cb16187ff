// The quality strategies: pure rules over filings (or, for the return-on-
// equity screen, factor values) answering one 0/1 signal per input record,
// in input order. Each rule's definition (metadata and published defaults)
// is in quality/family.hpp (strategies/fundamentals/descriptor.hpp).
//
// A configuration field that is unset takes the default of its record
// (`Config::defaults()`), so a default-constructed record runs with the
// defaults. No rule fails: absent figures and failed denominator guards only
// make the criteria that need them fail.
#pragma once

#include <span>

#include "factors/types.hpp"
#include "strategies/framework/types.hpp"
#include "strategies/fundamentals/descriptor.hpp"
#include "strategies/fundamentals/quality/configs.hpp"

namespace strategies_core::fundamentals::quality {

using factors_core::types::data::FactorPoint;
using factors_core::types::data::FundamentalPoint;

// Return-on-equity screen over factor values (only `value` is read).
SignalSeries quality_strategy(std::span<const FactorPoint> factors, const QualityConfig& config = {});

// Investor checklists (eight points each).
SignalSeries charlie_munger_strategy(std::span<const FundamentalPoint> points,
                                     const QualityChecklistConfig& config = {});
SignalSeries philip_fisher_strategy(std::span<const FundamentalPoint> points,
                                    const QualityChecklistConfig& config = {});

// Returns on capital.
SignalSeries dupont_roe_strategy(std::span<const FundamentalPoint> points, const DupontRoeConfig& config = {});
SignalSeries return_on_capital_strategy(std::span<const FundamentalPoint> points,
                                        const ReturnOnCapitalConfig& config = {});
SignalSeries roic_durability_sweep_strategy(std::span<const FundamentalPoint> points,
                                            const RoicDurabilityConfig& config = {});

// Margin levels and earnings quality.
SignalSeries operating_margin_strategy(std::span<const FundamentalPoint> points,
                                       const MarginChecklistConfig& config = {});
SignalSeries earnings_quality_analysis_strategy(std::span<const FundamentalPoint> points,
                                                const EarningsQualityConfig& config = {});
SignalSeries ebitda_margin_strategy(std::span<const FundamentalPoint> points, const EbitdaMarginConfig& config = {});
SignalSeries gross_profit_analysis_strategy(std::span<const FundamentalPoint> points,
                                            const GrossProfitConfig& config = {});
SignalSeries operating_cashflow_analysis_strategy(std::span<const FundamentalPoint> points,
                                                  const OcfAnalysisConfig& config = {});
SignalSeries eps_vs_fcf_divergence_strategy(std::span<const FundamentalPoint> points,
                                            const EpsVsFcfDivergenceConfig& config = {});

// Margin trends, growth and expenses, judged from one filing's levels.
SignalSeries operating_leverage_trend_strategy(std::span<const FundamentalPoint> points,
                                               const OperatingLeverageConfig& config = {});
SignalSeries five_year_margin_expansion_strategy(std::span<const FundamentalPoint> points,
                                                 const MarginExpansionConfig& config = {});
SignalSeries ebitda_growth_vs_competition_strategy(std::span<const FundamentalPoint> points,
                                                   const EbitdaGrowthVsCompetitionConfig& config = {});
SignalSeries expense_surprise_detector_strategy(std::span<const FundamentalPoint> points,
                                                const ExpenseSurpriseConfig& config = {});

// Capital spending, cash conversion and working capital. The check strategy
// also compares each filing with the one before it in the list.
SignalSeries capex_discipline_strategy(std::span<const FundamentalPoint> points,
                                       const CapexDisciplineConfig& config = {});
SignalSeries cash_conversion_cycle_analysis_strategy(std::span<const FundamentalPoint> points,
                                                     const CccAnalysisConfig& config = {});
SignalSeries cash_conversion_cycle_check_strategy(std::span<const FundamentalPoint> points,
                                                  const CccCheckConfig& config = {});
SignalSeries working_capital_efficiency_strategy(std::span<const FundamentalPoint> points,
                                                 const WorkingCapitalEfficiencyConfig& config = {});

// Efficiency, size, productivity and research spending.
SignalSeries revenue_assets_efficiency_strategy(std::span<const FundamentalPoint> points,
                                                const RevenueAssetsEfficiencyConfig& config = {});
SignalSeries revenue_diversification_proxy_strategy(std::span<const FundamentalPoint> points,
                                                    const RevenueDiversificationConfig& config = {});
SignalSeries revenue_per_employee_strategy(std::span<const FundamentalPoint> points,
                                           const RevenuePerEmployeeConfig& config = {});
SignalSeries rnd_intensity_tracker_strategy(std::span<const FundamentalPoint> points,
                                            const RndIntensityConfig& config = {});

}  // namespace strategies_core::fundamentals::quality
