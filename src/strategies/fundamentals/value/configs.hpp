// Configuration records of the value strategies.
//
// Every field is optional; `defaults()` gives each field the value a run
// applies when the field is not given, and is also the record published by
// the strategy's defaults document. Some fields are read and type-checked but
// do not enter the rule they belong to (noted at the field).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/config.hpp"
#include "strategies/fundamentals/descriptor.hpp"

namespace strategies_core::fundamentals::value {

using velmora_core::field;

// ---------------------------------------------------------------------------
// Screens over factor values.

struct ValueConfig {
  // With the default 15, a P/E of 12 gives 1, while 15 itself (not strictly below), 18 and any
  // negative value do not.
  std::optional<double> pe_threshold;
  std::optional<bool> enable_time_based_exit;     // accepted, no effect on the signal
  std::optional<std::uint32_t> max_hold_bars;     // accepted, no effect on the signal

  // Every record here sets its name as a string view next to fields() and defaults().
  static constexpr std::string_view name = "ValueConfig";
  // fields() binds each camelCase key to its member through a member pointer, and .means attaches
  // the text published with it. kNoEffect marks a field that is read and type-checked but left out
  // of the rule.
  static constexpr auto fields() {
    return std::array{field("peThreshold", &ValueConfig::pe_threshold)
                          .means("A factor value (P/E) gives 1 when above 0 and below this"),
                      field("enableTimeBasedExit", &ValueConfig::enable_time_based_exit).means(velmora_core::kNoEffect),
                      field("maxHoldBars", &ValueConfig::max_hold_bars).means(velmora_core::kNoEffect)};
  }
  // defaults() relies on aggregate initialisation in member order: 15.0 goes to pe_threshold, true
  // to enable_time_based_exit and 60u to max_hold_bars. Reordering the members would silently move
  // these values to other fields.
  static ValueConfig defaults() { return {15.0, true, 60u}; }
};

// ClassicValueConfig screens a value against a cut-off computed from the positive values only.
struct ClassicValueConfig {
  // With the default 1, a value passes only if it does not exceed the cut-off of the lowest
  // quartile of positive values. A setting of 4 or more lets every positive value through.
  std::optional<std::uint32_t> quartile;

  static constexpr std::string_view name = "ClassicValueConfig";
  static constexpr auto fields() {
    return std::array{field("quartile", &ClassicValueConfig::quartile)
                          .means("Quartile of the positive values whose cut-off a "
                                 "value must not exceed (4 or more: every positive "
                                 "value)")};
  }
  static ClassicValueConfig defaults() { return {1u}; }
};

// ---------------------------------------------------------------------------
// Investor checklists (shared by the four of them).

struct ValueChecklistConfig {
  // min_criteria_met is the count of checklist criteria that must hold, and this field has no
  // .means text of its own.
  std::optional<std::uint32_t> min_criteria_met;

  static constexpr std::string_view name = "ValueChecklistConfig";
  static constexpr auto fields() {
    return std::array{field("minCriteriaMet", &ValueChecklistConfig::min_criteria_met)};
  }
  // The default of 7 is far higher than the 2 used by every other checklist record in this file.
  static ValueChecklistConfig defaults() { return {7u}; }
};

// The defaults document the four value investor checklists and the two
// quality ones (Munger, Fisher) publish.
using InvestorChecklistDefaults = ValueChecklistConfig;

// ---------------------------------------------------------------------------
// Intrinsic value and target price (filings judged against price bars).

struct IntrinsicValueMultiMetricConfig {
  std::optional<std::uint32_t> min_criteria_met;
  // With the default 0.2, a DCF value of 100 sets the bar at 100 * (1 - 0.2) = 80. A close of 70
  // passes and a close of 85 fails.
  std::optional<double> margin_of_safety;
  // The default 0.0 is the least DCF value allowed.
  std::optional<double> min_intrinsic_value;

  static constexpr std::string_view name = "IntrinsicValueMultiMetricConfig";
  static constexpr auto fields() {
    return std::array{field("minCriteriaMet", &IntrinsicValueMultiMetricConfig::min_criteria_met),
                      field("marginOfSafety", &IntrinsicValueMultiMetricConfig::margin_of_safety)
                          .means("The close must be below the DCF value times 1 - this"),
                      field("minIntrinsicValue", &IntrinsicValueMultiMetricConfig::min_intrinsic_value)
                          .means("Least DCF value")};
  }
  static IntrinsicValueMultiMetricConfig defaults() { return {2u, 0.2, 0.0}; }
};

struct MarginOfSafetyTargetPriceConfig {
  std::optional<std::uint32_t> min_criteria_met;
  // The test is strict. With the default 0.2, an analyst target of 60 over a close of 50 gives
  // exactly 0.2 and fails, while a target of 61 gives 0.22 and passes.
  std::optional<double> upside_threshold;
  std::optional<std::uint32_t> momentum_period;  // accepted, no effect on the signal

  static constexpr std::string_view name = "MarginOfSafetyTargetPriceConfig";
  static constexpr auto fields() {
    return std::array{field("minCriteriaMet", &MarginOfSafetyTargetPriceConfig::min_criteria_met),
                      field("upsideThreshold", &MarginOfSafetyTargetPriceConfig::upside_threshold)
                          .means("(analyst target - close) / close must exceed this"),
                      field("momentumPeriod", &MarginOfSafetyTargetPriceConfig::momentum_period)
                          .means(velmora_core::kNoEffect)};
  }
  // The 30u fills momentum_period, which is published but left out of the signal.
  static MarginOfSafetyTargetPriceConfig defaults() { return {2u, 0.2, 30u}; }
};

// ---------------------------------------------------------------------------
// Enterprise-value multiples.

struct EvEbitdaFairValueConfig {
  std::optional<std::uint32_t> min_criteria_met;
  // With the default 10.0, an EV of 800 over an EBITDA of 100 gives 8 and passes. A negative
  // EBITDA gives a negative multiple and fails the above-0 bound.
  std::optional<double> ev_ebitda_threshold;
  // The default 0.1 requires an EBITDA margin of at least ten percent of revenue.
  std::optional<double> ebitda_margin_threshold;

  static constexpr std::string_view name = "EvEbitdaFairValueConfig";
  static constexpr auto fields() {
    return std::array{field("minCriteriaMet", &EvEbitdaFairValueConfig::min_criteria_met),
                      field("evEbitdaThreshold", &EvEbitdaFairValueConfig::ev_ebitda_threshold)
                          .means("EV / EBITDA must stay below this (and above 0)"),
                      field("ebitdaMarginThreshold", &EvEbitdaFairValueConfig::ebitda_margin_threshold)
                          .means("Least EBITDA margin")};
  }
  static EvEbitdaFairValueConfig defaults() { return {2u, 10.0, 0.1}; }
};

struct EvFcf10yrBandConfig {
  std::optional<std::uint32_t> min_criteria_met;
  // With the default 15.0, an EV of 1200 over a free cash flow of 100 gives 12 and passes. A free
  // cash flow of -100 gives -12 and fails the above-0 bound.
  std::optional<double> max_ev_fcf;
  // The default 0.0 sets the least free cash flow a filing may show.
  std::optional<double> fcf_threshold;

  static constexpr std::string_view name = "EvFcf10yrBandConfig";
  static constexpr auto fields() {
    return std::array{field("minCriteriaMet", &EvFcf10yrBandConfig::min_criteria_met),
                      field("maxEvFcf", &EvFcf10yrBandConfig::max_ev_fcf)
                          .means("EV / free cash flow must stay below this (and above 0)"),
                      field("fcfThreshold", &EvFcf10yrBandConfig::fcf_threshold).means("Least free cash flow")};
  }
  static EvFcf10yrBandConfig defaults() { return {2u, 15.0, 0.0}; }
};

struct EvRevenueMultiplesConfig {
  std::optional<std::uint32_t> min_criteria_met;
  // With the default 3.0, an EV of 500 over a revenue of 200 gives 2.5 and passes.
  std::optional<double> ev_revenue_threshold;
  std::optional<double> revenue_growth_threshold;  // accepted, no effect on the signal

  static constexpr std::string_view name = "EvRevenueMultiplesConfig";
  static constexpr auto fields() {
    return std::array{field("minCriteriaMet", &EvRevenueMultiplesConfig::min_criteria_met),
                      field("evRevenueThreshold", &EvRevenueMultiplesConfig::ev_revenue_threshold)
                          .means("EV / revenue must stay below this (and above 0)"),
                      field("revenueGrowthThreshold", &EvRevenueMultiplesConfig::revenue_growth_threshold)
                          .means(velmora_core::kNoEffect)};
  }
  static EvRevenueMultiplesConfig defaults() { return {2u, 3.0, 0.1}; }
};

struct EvSalesFairValueConfig {
  std::optional<std::uint32_t> min_criteria_met;
  // With the default 2.0, an EV of 300 over sales of 200 gives 1.5 and passes.
  std::optional<double> ev_sales_threshold;
  // With the default 0.05, costs of 100 require revenue above 105.
  std::optional<double> sales_growth_threshold;

  static constexpr std::string_view name = "EvSalesFairValueConfig";
  static constexpr auto fields() {
    return std::array{field("minCriteriaMet", &EvSalesFairValueConfig::min_criteria_met),
                      field("evSalesThreshold", &EvSalesFairValueConfig::ev_sales_threshold)
                          .means("EV / sales must stay below this (and above 0)"),
                      field("salesGrowthThreshold", &EvSalesFairValueConfig::sales_growth_threshold)
                          .means("Revenue must exceed costs times 1 + this")};
  }
  static EvSalesFairValueConfig defaults() { return {2u, 2.0, 0.05}; }
};

// ---------------------------------------------------------------------------
// Cash flow and capital return.

struct FreeCashFlowAnalysisConfig {
  std::optional<std::uint32_t> min_criteria_met;
  // cash_flow.cpp reads this value once as margin_threshold and compares it with free cash flow
  // over revenue.
  std::optional<double> fcf_margin_threshold;
  // cash_flow.cpp reads this value once as yield_threshold and compares it with free cash flow
  // over market cap.
  std::optional<double> fcf_yield_threshold;

  static constexpr std::string_view name = "FreeCashFlowAnalysisConfig";
  static constexpr auto fields() {
    return std::array{field("minCriteriaMet", &FreeCashFlowAnalysisConfig::min_criteria_met),
                      field("fcfMarginThreshold", &FreeCashFlowAnalysisConfig::fcf_margin_threshold)
                          .means("Least free cash flow / revenue"),
                      field("fcfYieldThreshold", &FreeCashFlowAnalysisConfig::fcf_yield_threshold)
                          .means("Least free cash flow yield")};
  }
  static FreeCashFlowAnalysisConfig defaults() { return {2u, 0.1, 0.05}; }
};

struct WaccVsRoicSpreadConfig {
  std::optional<std::uint32_t> min_criteria_met;
  // cash_flow.cpp compares this with net income over shareholders' equity, so a filing with a
  // return of 0.12 passes the default 0.1.
  std::optional<double> min_roic;
  // The default 0.05 applies to the return minus interest over debt plus equity. A return of 0.12
  // against a cost of 0.08 gives a spread of 0.04, which fails.
  std::optional<double> min_spread;

  static constexpr std::string_view name = "WaccVsRoicSpreadConfig";
  static constexpr auto fields() {
    return std::array{field("minCriteriaMet", &WaccVsRoicSpreadConfig::min_criteria_met),
                      field("minRoic", &WaccVsRoicSpreadConfig::min_roic).means("Least return on invested capital"),
                      field("minSpread", &WaccVsRoicSpreadConfig::min_spread)
                          .means("Least return on invested capital minus the cost of capital")};
  }
  static WaccVsRoicSpreadConfig defaults() { return {2u, 0.1, 0.05}; }
};

struct CashBurnRunwayConfig {
  // The resolved value is the only field cash_burn_runway_strategy reads from this record.
  std::optional<std::uint32_t> min_criteria_met;
  std::optional<double> min_runway_months;       // accepted, no effect on the signal
  std::optional<double> min_cash_to_burn_ratio;  // accepted, no effect on the signal

  static constexpr std::string_view name = "CashBurnRunwayConfig";
  static constexpr auto fields() {
    return std::array{field("minCriteriaMet", &CashBurnRunwayConfig::min_criteria_met),
                      field("minRunwayMonths", &CashBurnRunwayConfig::min_runway_months).means(velmora_core::kNoEffect),
                      field("minCashToBurnRatio", &CashBurnRunwayConfig::min_cash_to_burn_ratio)
                          .means(velmora_core::kNoEffect)};
  }
  static CashBurnRunwayConfig defaults() { return {2u, 12.0, 0.5}; }
};

// ---------------------------------------------------------------------------
// Leverage and interest coverage.

struct DebtEbitdarStressTestConfig {
  std::optional<std::uint32_t> min_criteria_met;
  // The default 4.0 lets a debt of 300 pass against an EBITDAR of 100, since 3 is below 4.
  std::optional<double> max_debt_ebitdar;
  // With the default 0.2, an EBITDAR of 100 counts as 80 in the stress case.
  std::optional<double> stress_ebitdar_reduction;

  static constexpr std::string_view name = "DebtEbitdarStressTestConfig";
  static constexpr auto fields() {
    return std::array{field("minCriteriaMet", &DebtEbitdarStressTestConfig::min_criteria_met),
                      field("maxDebtEbitdar", &DebtEbitdarStressTestConfig::max_debt_ebitdar)
                          .means("Largest debt / EBITDAR"),
                      field("stressEbitdarReduction", &DebtEbitdarStressTestConfig::stress_ebitdar_reduction)
                          .means("Fraction EBITDAR is cut by in the stress case")};
  }
  static DebtEbitdarStressTestConfig defaults() { return {2u, 4.0, 0.2}; }
};

struct InterestCoverageBufferConfig {
  std::optional<std::uint32_t> min_criteria_met;
  // The default 3.0 is the least interest coverage a filing must show.
  std::optional<double> min_interest_coverage;
  std::optional<double> buffer_multiplier;  // accepted; the buffer factor is a fixed 1.5

  static constexpr std::string_view name = "InterestCoverageBufferConfig";
  static constexpr auto fields() {
    return std::array{field("minCriteriaMet", &InterestCoverageBufferConfig::min_criteria_met),
                      field("minInterestCoverage", &InterestCoverageBufferConfig::min_interest_coverage)
                          .means("Least interest coverage"),
                      field("bufferMultiplier", &InterestCoverageBufferConfig::buffer_multiplier)
                          .means(velmora_core::kNoEffect)};
  }
  static InterestCoverageBufferConfig defaults() { return {2u, 3.0, 1.5}; }
};

// ---------------------------------------------------------------------------
// Balance-sheet liquidity.

struct NetCashPositionToggleConfig {
  std::optional<std::uint32_t> min_criteria_met;
  // With the default 0.0, cash of 300 and debt of 200 give a net cash of 100, which clears the
  // bar.
  std::optional<double> min_net_cash;
  // The default 1.0 is an alternative route through the first criterion: liabilities of 400 over
  // equity of 500 give 0.8, which passes even when net cash falls short.
  std::optional<double> max_debt_to_equity;

  static constexpr std::string_view name = "NetCashPositionToggleConfig";
  static constexpr auto fields() {
    return std::array{field("minCriteriaMet", &NetCashPositionToggleConfig::min_criteria_met),
                      field("minNetCash", &NetCashPositionToggleConfig::min_net_cash)
                          .means("Least cash minus total debt"),
                      field("maxDebtToEquity", &NetCashPositionToggleConfig::max_debt_to_equity)
                          .means("Largest total liabilities / equity (the other way to pass the first criterion)")};
  }
  static NetCashPositionToggleConfig defaults() { return {2u, 0.0, 1.0}; }
};

struct QuickRatioStressTestConfig {
  std::optional<std::uint32_t> min_criteria_met;
  // The default 1.2 is the least quick ratio a filing must show.
  std::optional<double> min_quick_ratio;
  // With the default 0.2, quick assets of 150 count as 120 in the stress case.
  std::optional<double> stress_reduction;

  static constexpr std::string_view name = "QuickRatioStressTestConfig";
  static constexpr auto fields() {
    return std::array{field("minCriteriaMet", &QuickRatioStressTestConfig::min_criteria_met),
                      field("minQuickRatio", &QuickRatioStressTestConfig::min_quick_ratio).means("Least quick ratio"),
                      field("stressReduction", &QuickRatioStressTestConfig::stress_reduction)
                          .means("Fraction the quick assets are cut by in the stress case")};
  }
  static QuickRatioStressTestConfig defaults() { return {2u, 1.2, 0.2}; }
};

struct WorkingCapitalHealthConfig {
  std::optional<std::uint32_t> min_criteria_met;
  // With the default 1.5, current assets of 300 over current liabilities of 150 give 2.0, which
  // passes.
  std::optional<double> min_current_ratio;
  // With the default 0.1, a working capital of 150 over total assets of 1000 gives 0.15, which
  // passes.
  std::optional<double> min_working_capital_to_assets;

  static constexpr std::string_view name = "WorkingCapitalHealthConfig";
  static constexpr auto fields() {
    return std::array{field("minCriteriaMet", &WorkingCapitalHealthConfig::min_criteria_met),
                      field("minCurrentRatio", &WorkingCapitalHealthConfig::min_current_ratio)
                          .means("Least current assets / current liabilities"),
                      field("minWorkingCapitalToAssets", &WorkingCapitalHealthConfig::min_working_capital_to_assets)
                          .means("Least working capital / total assets")};
  }
  static WorkingCapitalHealthConfig defaults() { return {2u, 1.5, 0.1}; }
};

// ---------------------------------------------------------------------------
// Earnings and sales valuation.

struct NormalPeFutureFairValueConfig {
  std::optional<std::uint32_t> min_criteria_met;
  // With the default 20.0, a P/E of 18 passes, while 25 and any P/E at or below 0 fail.
  std::optional<double> max_forward_pe;
  std::optional<double> earnings_growth_threshold;  // accepted, no effect on the signal

  static constexpr std::string_view name = "NormalPeFutureFairValueConfig";
  static constexpr auto fields() {
    return std::array{field("minCriteriaMet", &NormalPeFutureFairValueConfig::min_criteria_met),
                      field("maxForwardPe", &NormalPeFutureFairValueConfig::max_forward_pe)
                          .means("P/E must stay below this (and above 0)"),
                      field("earningsGrowthThreshold", &NormalPeFutureFairValueConfig::earnings_growth_threshold)
                          .means(velmora_core::kNoEffect)};
  }
  static NormalPeFutureFairValueConfig defaults() { return {2u, 20.0, 0.08}; }
};

struct PriceSalesFairValueConfig {
  std::optional<std::uint32_t> min_criteria_met;
  // With the default 1.5, a price-to-sales figure of 1.2 passes.
  std::optional<double> ps_threshold;
  // With the default 0.05, costs of 200 require revenue above 210.
  std::optional<double> sales_growth_threshold;

  static constexpr std::string_view name = "PriceSalesFairValueConfig";
  static constexpr auto fields() {
    return std::array{field("minCriteriaMet", &PriceSalesFairValueConfig::min_criteria_met),
                      field("psThreshold", &PriceSalesFairValueConfig::ps_threshold)
                          .means("Price / sales must stay below this (and above 0)"),
                      field("salesGrowthThreshold", &PriceSalesFairValueConfig::sales_growth_threshold)
                          .means("Revenue must exceed costs times 1 + this")};
  }
  static PriceSalesFairValueConfig defaults() { return {2u, 1.5, 0.05}; }
};

struct PriceToOwnerEarningsConfig {
  std::optional<std::uint32_t> min_criteria_met;
  // With the default 15.0, a price-to-owner-earnings figure of 12 passes.
  std::optional<double> max_price_to_owner_earnings;
  std::optional<double> owner_earnings_threshold;  // accepted; owner earnings are compared with a fixed 0

  static constexpr std::string_view name = "PriceToOwnerEarningsConfig";
  static constexpr auto fields() {
    return std::array{field("minCriteriaMet", &PriceToOwnerEarningsConfig::min_criteria_met),
                      field("maxPriceToOwnerEarnings", &PriceToOwnerEarningsConfig::max_price_to_owner_earnings)
                          .means("Price / owner earnings must stay below this"),
                      field("ownerEarningsThreshold", &PriceToOwnerEarningsConfig::owner_earnings_threshold)
                          .means(velmora_core::kNoEffect)};
  }
  static PriceToOwnerEarningsConfig defaults() { return {2u, 15.0, 0.0}; }
};

// ---------------------------------------------------------------------------
// Dividends and capital return.

struct OcfCoverageDividendsConfig {
  std::optional<std::uint32_t> min_criteria_met;
  // With the default 1.5, an operating cash flow of 150 over dividends paid of 100 gives exactly
  // 1.5.
  std::optional<double> min_coverage_ratio;
  // The default 0.02 is the least dividend yield a filing must show.
  std::optional<double> dividend_yield_threshold;

  static constexpr std::string_view name = "OcfCoverageDividendsConfig";
  static constexpr auto fields() {
    return std::array{field("minCriteriaMet", &OcfCoverageDividendsConfig::min_criteria_met),
                      field("minCoverageRatio", &OcfCoverageDividendsConfig::min_coverage_ratio)
                          .means("Least operating cash flow / dividends paid"),
                      field("dividendYieldThreshold", &OcfCoverageDividendsConfig::dividend_yield_threshold)
                          .means("Least dividend yield")};
  }
  static OcfCoverageDividendsConfig defaults() { return {2u, 1.5, 0.02}; }
};

struct ReturnOfCapitalVsGrowthConfig {
  std::optional<std::uint32_t> min_criteria_met;
  // With the default 0.6, dividends of 60 over a net income of 100 give 0.6, the largest payout
  // allowed.
  std::optional<double> max_payout_ratio;
  // The default 0.02 is the same least dividend yield OcfCoverageDividendsConfig uses.
  std::optional<double> min_dividend_yield;

  static constexpr std::string_view name = "ReturnOfCapitalVsGrowthConfig";
  static constexpr auto fields() {
    return std::array{field("minCriteriaMet", &ReturnOfCapitalVsGrowthConfig::min_criteria_met),
                      field("maxPayoutRatio", &ReturnOfCapitalVsGrowthConfig::max_payout_ratio)
                          .means("Largest dividends paid / net income"),
                      field("minDividendYield", &ReturnOfCapitalVsGrowthConfig::min_dividend_yield)
                          .means("Least dividend yield")};
  }
  static ReturnOfCapitalVsGrowthConfig defaults() { return {2u, 0.6, 0.02}; }
};

}  // namespace strategies_core::fundamentals::value
