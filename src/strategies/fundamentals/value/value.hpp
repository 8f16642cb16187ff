// The value strategies: pure rules over filings (or factor values, or filings
// paired with price bars) answering one 0/1 signal per input record, in input
// order. Each rule's definition (metadata and published defaults) is in
// value/family.hpp (strategies/fundamentals/descriptor.hpp).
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
#include "strategies/fundamentals/value/configs.hpp"

namespace strategies_core::fundamentals::value {

using factors_core::types::data::Bar;
using factors_core::types::data::FactorPoint;
using factors_core::types::data::FundamentalPoint;

// Screens over factor values (only `value` is read).
SignalSeries value_strategy(std::span<const FactorPoint> factors, const ValueConfig& config = {});
SignalSeries classic_value_strategy(std::span<const FactorPoint> factors, const ClassicValueConfig& config = {});

// Investor checklists (at most 8 points each).
SignalSeries benjamin_graham_strategy(std::span<const FundamentalPoint> points,
                                      const ValueChecklistConfig& config = {});
SignalSeries bill_miller_strategy(std::span<const FundamentalPoint> points, const ValueChecklistConfig& config = {});
SignalSeries john_templeton_strategy(std::span<const FundamentalPoint> points, const ValueChecklistConfig& config = {});
SignalSeries walter_schloss_strategy(std::span<const FundamentalPoint> points, const ValueChecklistConfig& config = {});

// Filing i is judged against the close of bar i; filings without a bar at
// their position signal 0, bars beyond the last filing are ignored. The
// result has one signal per filing.
SignalSeries intrinsic_value_multi_metric_strategy(std::span<const FundamentalPoint> points,
                                                   std::span<const Bar> prices,
                                                   const IntrinsicValueMultiMetricConfig& config = {});
SignalSeries margin_of_safety_target_price_strategy(std::span<const FundamentalPoint> points,
                                                    std::span<const Bar> prices,
                                                    const MarginOfSafetyTargetPriceConfig& config = {});

// Enterprise-value multiples.
SignalSeries ev_ebitda_fair_value_strategy(std::span<const FundamentalPoint> points,
                                           const EvEbitdaFairValueConfig& config = {});
SignalSeries ev_fcf_10yr_band_strategy(std::span<const FundamentalPoint> points,
                                       const EvFcf10yrBandConfig& config = {});
SignalSeries ev_revenue_multiples_strategy(std::span<const FundamentalPoint> points,
                                           const EvRevenueMultiplesConfig& config = {});
SignalSeries ev_sales_fair_value_strategy(std::span<const FundamentalPoint> points,
                                          const EvSalesFairValueConfig& config = {});

// Cash flow and capital return.
SignalSeries free_cash_flow_analysis_strategy(std::span<const FundamentalPoint> points,
                                              const FreeCashFlowAnalysisConfig& config = {});
SignalSeries wacc_vs_roic_spread_strategy(std::span<const FundamentalPoint> points,
                                          const WaccVsRoicSpreadConfig& config = {});
SignalSeries cash_burn_runway_strategy(std::span<const FundamentalPoint> points,
                                       const CashBurnRunwayConfig& config = {});

// Leverage and interest coverage.
SignalSeries debt_ebitdar_stress_test_strategy(std::span<const FundamentalPoint> points,
                                               const DebtEbitdarStressTestConfig& config = {});
SignalSeries interest_coverage_buffer_strategy(std::span<const FundamentalPoint> points,
                                               const InterestCoverageBufferConfig& config = {});

// Balance-sheet liquidity.
SignalSeries net_cash_position_toggle_strategy(std::span<const FundamentalPoint> points,
                                               const NetCashPositionToggleConfig& config = {});
SignalSeries quick_ratio_stress_test_strategy(std::span<const FundamentalPoint> points,
                                              const QuickRatioStressTestConfig& config = {});
SignalSeries working_capital_health_strategy(std::span<const FundamentalPoint> points,
                                             const WorkingCapitalHealthConfig& config = {});

// Earnings and sales valuation.
SignalSeries normal_pe_future_fair_value_strategy(std::span<const FundamentalPoint> points,
                                                  const NormalPeFutureFairValueConfig& config = {});
SignalSeries price_sales_fair_value_strategy(std::span<const FundamentalPoint> points,
                                             const PriceSalesFairValueConfig& config = {});
SignalSeries price_to_owner_earnings_strategy(std::span<const FundamentalPoint> points,
                                              const PriceToOwnerEarningsConfig& config = {});

// Dividends and capital return.
SignalSeries ocf_coverage_dividends_strategy(std::span<const FundamentalPoint> points,
                                             const OcfCoverageDividendsConfig& config = {});
SignalSeries return_of_capital_vs_growth_strategy(std::span<const FundamentalPoint> points,
                                                  const ReturnOfCapitalVsGrowthConfig& config = {});

}  // namespace strategies_core::fundamentals::value
