// The value strategies' definitions (metadata and published defaults), in
// table order.
#pragma once

#include <string_view>

#include "strategies/fundamentals/descriptor.hpp"
#include "strategies/fundamentals/value/value.hpp"

namespace strategies_core::fundamentals::value {

// Each struct here binds one strategy function through run and carries four strings. function
// repeats the C++ name, id is a hyphenated key, and name and description are display text.
// Declaration order matches the Family list at the end, so keep both in step when adding a
// strategy.
struct ValueStrategy : Fundamental {
  // Taking the address with auto needs a single overload of value_strategy. A second overload
  // would make this line ambiguous and stop compilation.
  static constexpr auto run = &value_strategy;
  // This string must match the spelling of the function that run points at. Nothing in this header
  // checks that.
  static constexpr std::string_view function = "value_strategy";
  static constexpr std::string_view id = "value-investing";
  static constexpr std::string_view name = "Value Investing Fundamental";
  static constexpr std::string_view description =
      "A simple value investing strategy that enters when P/E ratio is below a threshold";
};

// Like ValueStrategy, it declares no Published alias. Only the four investor checklists that
// follow do.
struct ClassicValueStrategy : Fundamental {
  static constexpr auto run = &classic_value_strategy;
  static constexpr std::string_view function = "classic_value_strategy";
  static constexpr std::string_view id = "classic-value";
  static constexpr std::string_view name = "Classic Value Investing";
  static constexpr std::string_view description =
      "Classic value investing strategy that ranks stocks by P/E ratio and buys the cheapest quartile";
};

// Published names InvestorChecklistDefaults. The same alias appears on the next three structs,
// matching the four run functions that take ValueChecklistConfig.
struct BenjaminGrahamStrategy : Fundamental {
  // run scores eight points with fixed thresholds, counting positive EPS twice, so only
  // min_criteria_met comes from configuration.
  static constexpr auto run = &benjamin_graham_strategy;
  static constexpr std::string_view function = "benjamin_graham_strategy";
  static constexpr std::string_view id = "benjamin-graham-deep-value";
  static constexpr std::string_view name = "Benjamin Graham Deep Value";
  static constexpr std::string_view description = "Implements the Benjamin Graham Deep Value checklist";
  using Published = InvestorChecklistDefaults;
};

struct BillMillerStrategy : Fundamental {
  // run weighs P/E, revenue against costs, FCF yield, return on equity, operating income over
  // debt, a 500 million market cap floor and price/sales.
  static constexpr auto run = &bill_miller_strategy;
  static constexpr std::string_view function = "bill_miller_strategy";
  static constexpr std::string_view id = "bill-miller-contrarian-growth";
  static constexpr std::string_view name = "Bill Miller Contrarian Growth";
  static constexpr std::string_view description = "Implements the Bill Miller Contrarian Growth checklist";
  using Published = InvestorChecklistDefaults;
};

struct JohnTempletonStrategy : Fundamental {
  // run's eight points include operating cash flow covering dividends twice over, which a filing
  // without positive dividends cannot meet.
  static constexpr auto run = &john_templeton_strategy;
  static constexpr std::string_view function = "john_templeton_strategy";
  static constexpr std::string_view id = "john-templeton-value";
  static constexpr std::string_view name = "John Templeton Global Value";
  static constexpr std::string_view description = "Implements the John Templeton Global Value checklist";
  using Published = InvestorChecklistDefaults;
};

struct WalterSchlossStrategy : Fundamental {
  // run looks for a market cap under one billion, price-to-book under 1.0, liabilities under 0.3
  // of equity and equity above 0.8 of assets.
  static constexpr auto run = &walter_schloss_strategy;
  static constexpr std::string_view function = "walter_schloss_strategy";
  static constexpr std::string_view id = "walter-schloss-asset-based-value";
  static constexpr std::string_view name = "Walter Schloss Asset-Based Value";
  static constexpr std::string_view description = "Implements the Walter Schloss Asset-Based Value checklist";
  using Published = InvestorChecklistDefaults;
};

// No Published alias follows from here on; each remaining struct carries only run and its four
// strings.
struct FreeCashFlowAnalysisStrategy : Fundamental {
  static constexpr auto run = &free_cash_flow_analysis_strategy;
  static constexpr std::string_view function = "free_cash_flow_analysis_strategy";
  static constexpr std::string_view id = "free-cash-flow-analysis";
  static constexpr std::string_view name = "Free Cash Flow Analysis";
  static constexpr std::string_view description =
      "Evaluates cash generation quality: high FCF margins, attractive yields, consistent positive FCF";
};

struct WaccVsRoicSpreadStrategy : Fundamental {
  static constexpr auto run = &wacc_vs_roic_spread_strategy;
  static constexpr std::string_view function = "wacc_vs_roic_spread_strategy";
  static constexpr std::string_view id = "wacc-vs-roic-spread";
  static constexpr std::string_view name = "WACC vs ROIC Spread";
  static constexpr std::string_view description = "Evaluates capital efficiency: ROIC exceeds WACC, positive spread";
};

// run scores EV/EBITDA below ev_ebitda_threshold, a margin above ebitda_margin_threshold, and the
// multiple inside the band. Operating income stands in for the margin when EBITDA is missing.
struct EvEbitdaFairValueStrategy : Fundamental {
  static constexpr auto run = &ev_ebitda_fair_value_strategy;
  static constexpr std::string_view function = "ev_ebitda_fair_value_strategy";
  static constexpr std::string_view id = "ev-ebitda-fair-value";
  static constexpr std::string_view name = "EV/EBITDA Fair Value";
  static constexpr std::string_view description =
      "Evaluates if EV/EBITDA ratio is attractive: below fair value threshold, with healthy EBITDA margins";
};

struct CashBurnRunwayStrategy : Fundamental {
  static constexpr auto run = &cash_burn_runway_strategy;
  static constexpr std::string_view function = "cash_burn_runway_strategy";
  static constexpr std::string_view id = "cash-burn-runway";
  static constexpr std::string_view name = "Cash Burn Runway";
  static constexpr std::string_view description =
      "Evaluates cash sustainability: sufficient runway, cash to burn ratio";
};

struct DebtEbitdarStressTestStrategy : Fundamental {
  static constexpr auto run = &debt_ebitdar_stress_test_strategy;
  static constexpr std::string_view function = "debt_ebitdar_stress_test_strategy";
  static constexpr std::string_view id = "debt-ebitdar-stress-test";
  static constexpr std::string_view name = "Debt/EBITDAR Stress Test";
  static constexpr std::string_view description =
      "Evaluates debt sustainability: debt/EBITDAR below threshold, passes stress test";
};

struct EvFcf10yrBandStrategy : Fundamental {
  // run compares EV over free cash flow with max_ev_fcf and free cash flow itself with
  // fcf_threshold. The band in the name is the range from 0 to max_ev_fcf.
  static constexpr auto run = &ev_fcf_10yr_band_strategy;
  static constexpr std::string_view function = "ev_fcf_10yr_band_strategy";
  static constexpr std::string_view id = "ev-fcf-10yr-band";
  static constexpr std::string_view name = "EV/FCF vs. 10-Yr Band";
  static constexpr std::string_view description =
      "Evaluates valuation: EV/FCF below threshold, positive FCF, within attractive band";
};

struct EvRevenueMultiplesStrategy : Fundamental {
  // run's supporting point is revenue above zero, alongside the EV/revenue multiple and its band.
  static constexpr auto run = &ev_revenue_multiples_strategy;
  static constexpr std::string_view function = "ev_revenue_multiples_strategy";
  static constexpr std::string_view id = "ev-revenue-multiples";
  static constexpr std::string_view name = "EV/Revenue Multiples Valuation";
  static constexpr std::string_view description =
      "Evaluates valuation attractiveness: EV/Revenue below threshold, with growth support";
};

struct EvSalesFairValueStrategy : Fundamental {
  // run passes sales_growth_threshold to revenue_clears_costs as the factor one plus the
  // threshold, for example 1.1 for 0.1.
  static constexpr auto run = &ev_sales_fair_value_strategy;
  static constexpr std::string_view function = "ev_sales_fair_value_strategy";
  static constexpr std::string_view id = "ev-sales-fair-value";
  static constexpr std::string_view name = "EV/Sales Fair Value";
  static constexpr std::string_view description =
      "Evaluates if EV/Sales ratio is attractive: below fair value threshold, with growing sales";
};

struct InterestCoverageBufferStrategy : Fundamental {
  static constexpr auto run = &interest_coverage_buffer_strategy;
  static constexpr std::string_view function = "interest_coverage_buffer_strategy";
  static constexpr std::string_view id = "interest-coverage-buffer";
  static constexpr std::string_view name = "Interest-Coverage Buffer";
  static constexpr std::string_view description =
      "Evaluates debt servicing ability: strong interest coverage, buffer for stress";
};

struct NetCashPositionToggleStrategy : Fundamental {
  static constexpr auto run = &net_cash_position_toggle_strategy;
  static constexpr std::string_view function = "net_cash_position_toggle_strategy";
  static constexpr std::string_view id = "net-cash-position-toggle";
  static constexpr std::string_view name = "Net Cash Position Toggle";
  static constexpr std::string_view description =
      "Evaluates balance sheet strength: net cash positive or manageable debt";
};

struct NormalPeFutureFairValueStrategy : Fundamental {
  // run derives P/E from the filing's market cap and net income, and max_forward_pe bounds it from
  // above.
  static constexpr auto run = &normal_pe_future_fair_value_strategy;
  static constexpr std::string_view function = "normal_pe_future_fair_value_strategy";
  static constexpr std::string_view id = "normal-pe-future-fair-value";
  static constexpr std::string_view name = "Normal PE Future Fair Value";
  static constexpr std::string_view description =
      "Evaluates valuation: forward P/E below threshold, with earnings growth support";
};

struct OcfCoverageDividendsStrategy : Fundamental {
  // run needs operating cash flow over dividends above min_coverage_ratio, yield above
  // dividend_yield_threshold, and dividends paid above zero.
  static constexpr auto run = &ocf_coverage_dividends_strategy;
  static constexpr std::string_view function = "ocf_coverage_dividends_strategy";
  static constexpr std::string_view id = "ocf-coverage-dividends";
  static constexpr std::string_view name = "Operating Cash Flow Coverage of Dividends";
  static constexpr std::string_view description =
      "Evaluates dividend sustainability: OCF covers dividends with margin, attractive yield";
};

struct PriceSalesFairValueStrategy : Fundamental {
  // run shares the cost-factor test with EvSalesFairValueStrategy but divides market cap, not
  // enterprise value, by revenue.
  static constexpr auto run = &price_sales_fair_value_strategy;
  static constexpr std::string_view function = "price_sales_fair_value_strategy";
  static constexpr std::string_view id = "price-sales-fair-value";
  static constexpr std::string_view name = "Price/Sales Fair Value";
  static constexpr std::string_view description =
      "Evaluates if P/S ratio is attractive: below fair value threshold, with growing sales";
};

struct PriceToOwnerEarningsStrategy : Fundamental {
  // run defines owner earnings as operating cash flow minus capital expenditure and caps market
  // cap over them by max_price_to_owner_earnings.
  static constexpr auto run = &price_to_owner_earnings_strategy;
  static constexpr std::string_view function = "price_to_owner_earnings_strategy";
  static constexpr std::string_view id = "price-to-owner-earnings";
  static constexpr std::string_view name = "Price-to-Owner-Earnings";
  static constexpr std::string_view description =
      "Evaluates valuation: P/Owner Earnings below threshold, positive owner earnings";
};

struct QuickRatioStressTestStrategy : Fundamental {
  static constexpr auto run = &quick_ratio_stress_test_strategy;
  static constexpr std::string_view function = "quick_ratio_stress_test_strategy";
  static constexpr std::string_view id = "quick-ratio-stress-test";
  static constexpr std::string_view name = "Quick Ratio Stress Test";
  static constexpr std::string_view description =
      "Evaluates liquidity strength: quick ratio above threshold, passes stress test";
};

struct ReturnOfCapitalVsGrowthStrategy : Fundamental {
  // run bounds dividends over net income by max_payout_ratio and requires yield above
  // min_dividend_yield and positive EPS.
  static constexpr auto run = &return_of_capital_vs_growth_strategy;
  static constexpr std::string_view function = "return_of_capital_vs_growth_strategy";
  static constexpr std::string_view id = "return-of-capital-vs-growth";
  static constexpr std::string_view name = "Return of Capital vs Growth";
  static constexpr std::string_view description = "Evaluates capital allocation: reasonable payout, attractive yield";
};

struct WorkingCapitalHealthStrategy : Fundamental {
  static constexpr auto run = &working_capital_health_strategy;
  static constexpr std::string_view function = "working_capital_health_strategy";
  static constexpr std::string_view id = "working-capital-health";
  static constexpr std::string_view name = "Working Capital Health";
  static constexpr std::string_view description =
      "Evaluates balance sheet liquidity: current ratio above threshold, working capital health";
};

struct IntrinsicValueMultiMetricStrategy : Fundamental {
  static constexpr auto run = &intrinsic_value_multi_metric_strategy;
  static constexpr std::string_view function = "intrinsic_value_multi_metric_strategy";
  static constexpr std::string_view id = "intrinsic-value-multi-metric";
  static constexpr std::string_view name = "Intrinsic Value Range via Multi-Metric Blend";
  static constexpr std::string_view description =
      "Evaluates valuation: current price below intrinsic value range with margin of safety";
};

struct MarginOfSafetyTargetPriceStrategy : Fundamental {
  static constexpr auto run = &margin_of_safety_target_price_strategy;
  static constexpr std::string_view function = "margin_of_safety_target_price_strategy";
  static constexpr std::string_view id = "margin-of-safety-target-price";
  static constexpr std::string_view name = "Margin of Safety From Target Price";
  static constexpr std::string_view description =
      "Evaluates analyst expectations: significant upside to target price, positive rating momentum";
};

using Family = fundamentals::Family<ValueStrategy, ClassicValueStrategy, BenjaminGrahamStrategy, BillMillerStrategy,
                                     JohnTempletonStrategy, WalterSchlossStrategy, FreeCashFlowAnalysisStrategy,
                                     WaccVsRoicSpreadStrategy, EvEbitdaFairValueStrategy, CashBurnRunwayStrategy,
                                     DebtEbitdarStressTestStrategy, EvFcf10yrBandStrategy, EvRevenueMultiplesStrategy,
                                     EvSalesFairValueStrategy, InterestCoverageBufferStrategy,
                                     NetCashPositionToggleStrategy, NormalPeFutureFairValueStrategy,
                                     OcfCoverageDividendsStrategy, PriceSalesFairValueStrategy,
                                     PriceToOwnerEarningsStrategy, QuickRatioStressTestStrategy,
                                     ReturnOfCapitalVsGrowthStrategy, WorkingCapitalHealthStrategy,
                                     IntrinsicValueMultiMetricStrategy, MarginOfSafetyTargetPriceStrategy>;

}  // namespace strategies_core::fundamentals::value
