// The quality strategies: pure rules over filings (or, for the return-on-
// equity screen, factor values) answering one 0/1 signal per input record,
// in input order; and the metadata and defaults documents of each strategy.
//
// A configuration field that is unset takes the default of its record
// (`Config::defaults()`), so a default-constructed record runs with the
// defaults. No rule fails: absent figures and failed denominator guards only
// make the criteria that need them fail.
#pragma once

#include <span>

#include "core/json.hpp"
#include "factors/types.hpp"
#include "strategies/framework/types.hpp"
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
// ---------------------------------------------------------------------------
// Documents. Metadata: {"id", "name", "category", "default_timeframes",
// "description"}; defaults: {"params", "optimization_bounds"}. Each call
// builds a new value. The catalog lets the two investor checklists answer the
// value checklists' defaults document and the EBITDA growth strategy the
// revenue growth one; their own builders give equal documents.

using velmora_core::JsonValue;

JsonValue capex_discipline_strategy_metadata();
JsonValue cash_conversion_cycle_analysis_strategy_metadata();
JsonValue cash_conversion_cycle_check_strategy_metadata();
JsonValue charlie_munger_strategy_metadata();
JsonValue dupont_roe_strategy_metadata();
JsonValue earnings_quality_analysis_strategy_metadata();
JsonValue ebitda_growth_vs_competition_strategy_metadata();
JsonValue ebitda_margin_strategy_metadata();
JsonValue eps_vs_fcf_divergence_strategy_metadata();
JsonValue expense_surprise_detector_strategy_metadata();
JsonValue five_year_margin_expansion_strategy_metadata();
JsonValue gross_profit_analysis_strategy_metadata();
JsonValue operating_cashflow_analysis_strategy_metadata();
JsonValue operating_leverage_trend_strategy_metadata();
JsonValue operating_margin_strategy_metadata();
JsonValue philip_fisher_strategy_metadata();
JsonValue quality_strategy_metadata();
JsonValue return_on_capital_strategy_metadata();
JsonValue revenue_assets_efficiency_strategy_metadata();
JsonValue revenue_diversification_proxy_strategy_metadata();
JsonValue revenue_per_employee_strategy_metadata();
JsonValue rnd_intensity_tracker_strategy_metadata();
JsonValue roic_durability_sweep_strategy_metadata();
JsonValue working_capital_efficiency_strategy_metadata();

JsonValue capex_discipline_strategy_defaults();
JsonValue cash_conversion_cycle_analysis_strategy_defaults();
JsonValue cash_conversion_cycle_check_strategy_defaults();
JsonValue charlie_munger_strategy_defaults();
JsonValue dupont_roe_strategy_defaults();
JsonValue earnings_quality_analysis_strategy_defaults();
JsonValue ebitda_growth_vs_competition_strategy_defaults();
JsonValue ebitda_margin_strategy_defaults();
JsonValue eps_vs_fcf_divergence_strategy_defaults();
JsonValue expense_surprise_detector_strategy_defaults();
JsonValue five_year_margin_expansion_strategy_defaults();
JsonValue gross_profit_analysis_strategy_defaults();
JsonValue operating_cashflow_analysis_strategy_defaults();
JsonValue operating_leverage_trend_strategy_defaults();
JsonValue operating_margin_strategy_defaults();
JsonValue philip_fisher_strategy_defaults();
JsonValue quality_strategy_defaults();
JsonValue return_on_capital_strategy_defaults();
JsonValue revenue_assets_efficiency_strategy_defaults();
JsonValue revenue_diversification_proxy_strategy_defaults();
JsonValue revenue_per_employee_strategy_defaults();
JsonValue rnd_intensity_tracker_strategy_defaults();
JsonValue roic_durability_sweep_strategy_defaults();
JsonValue working_capital_efficiency_strategy_defaults();

}  // namespace strategies_core::fundamentals::quality
