// Metadata and defaults documents of the value strategies, and their catalog
// rows.
#include <optional>
#include <string>
#include <string_view>

#include "core/config.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/framework/registry.hpp"
#include "strategies/fundamentals/catalog.hpp"
#include "strategies/fundamentals/value/value.hpp"

namespace strategies_core::fundamentals {

namespace value {

// Each metadata function passes fundamental_metadata an id, a display name, the default timeframes
// and a description. Every value strategy in this file lists the same two timeframes, "1d" and
// "1w", so an entry that needs others must pass its own list.
JsonValue value_strategy_metadata() {
  return fundamental_metadata("value-investing", "Value Investing Fundamental", {"1d", "1w"},
                              "A simple value investing strategy that enters when P/E ratio is below a threshold");
}
// The id "classic-value" differs in form from the catalog key "classic_value_strategy" that points
// at this function. Ids use hyphens, while catalog keys use underscores and end in _strategy. The
// two are joined only by the row in catalog::value, so renaming either side means editing that
// row.
JsonValue classic_value_strategy_metadata() {
  return fundamental_metadata("classic-value", "Classic Value Investing", {"1d", "1w"},
                              "Classic value investing strategy that ranks stocks by P/E ratio and buys the cheapest quartile");
}
// Graham, Templeton and Schloss each publish metadata of their own, but no defaults function of
// their own exists in this file. Their catalog rows carry nullptr in the defaults slot.
JsonValue benjamin_graham_strategy_metadata() {
  return fundamental_metadata("benjamin-graham-deep-value", "Benjamin Graham Deep Value", {"1d", "1w"},
                              "Implements the Benjamin Graham Deep Value checklist");
}
// The Bill Miller entry owns the one defaults function the four investor checklists share, built
// from ValueChecklistConfig.
JsonValue bill_miller_strategy_metadata() {
  return fundamental_metadata("bill-miller-contrarian-growth", "Bill Miller Contrarian Growth", {"1d", "1w"},
                              "Implements the Bill Miller Contrarian Growth checklist");
}
JsonValue john_templeton_strategy_metadata() {
  return fundamental_metadata("john-templeton-value", "John Templeton Global Value", {"1d", "1w"},
                              "Implements the John Templeton Global Value checklist");
}
// The description text is published as written. Nothing in this file checks it against the rule
// the id names.
JsonValue walter_schloss_strategy_metadata() {
  return fundamental_metadata("walter-schloss-asset-based-value", "Walter Schloss Asset-Based Value", {"1d", "1w"},
                              "Implements the Walter Schloss Asset-Based Value checklist");
}
// The rule behind this id is free_cash_flow_analysis_strategy, configured by
// FreeCashFlowAnalysisConfig.
JsonValue free_cash_flow_analysis_strategy_metadata() {
  return fundamental_metadata("free-cash-flow-analysis", "Free Cash Flow Analysis", {"1d", "1w"},
                              "Evaluates cash generation quality: high FCF margins, attractive yields, consistent positive FCF");
}
// The rule behind this id is wacc_vs_roic_spread_strategy, whose return is net income over equity
// and whose cost is interest over debt plus equity.
JsonValue wacc_vs_roic_spread_strategy_metadata() {
  return fundamental_metadata("wacc-vs-roic-spread", "WACC vs ROIC Spread", {"1d", "1w"},
                              "Evaluates capital efficiency: ROIC exceeds WACC, positive spread");
}
// The description is two adjacent string literals, which the compiler joins into one string before
// the call.
JsonValue ev_ebitda_fair_value_strategy_metadata() {
  return fundamental_metadata("ev-ebitda-fair-value", "EV/EBITDA Fair Value", {"1d", "1w"},
                              "Evaluates if EV/EBITDA ratio is attractive: below fair value threshold, "
                  "with healthy EBITDA margins");
}
// The rule behind this id, cash_burn_runway_strategy, tests only whether cash and equivalents are
// positive.
JsonValue cash_burn_runway_strategy_metadata() {
  return fundamental_metadata("cash-burn-runway", "Cash Burn Runway", {"1d", "1w"},
                              "Evaluates cash sustainability: sufficient runway, cash to burn ratio");
}
JsonValue debt_ebitdar_stress_test_strategy_metadata() {
  return fundamental_metadata("debt-ebitdar-stress-test", "Debt/EBITDAR Stress Test", {"1d", "1w"},
                              "Evaluates debt sustainability: debt/EBITDAR below threshold, passes stress test");
}
JsonValue ev_fcf_10yr_band_strategy_metadata() {
  return fundamental_metadata("ev-fcf-10yr-band", "EV/FCF vs. 10-Yr Band", {"1d", "1w"},
                              "Evaluates valuation: EV/FCF below threshold, positive FCF, within attractive band");
}
JsonValue ev_revenue_multiples_strategy_metadata() {
  return fundamental_metadata("ev-revenue-multiples", "EV/Revenue Multiples Valuation", {"1d", "1w"},
                              "Evaluates valuation attractiveness: EV/Revenue below threshold, with growth support");
}
JsonValue ev_sales_fair_value_strategy_metadata() {
  return fundamental_metadata("ev-sales-fair-value", "EV/Sales Fair Value", {"1d", "1w"},
                              "Evaluates if EV/Sales ratio is attractive: below fair value threshold, with growing sales");
}
JsonValue interest_coverage_buffer_strategy_metadata() {
  return fundamental_metadata("interest-coverage-buffer", "Interest-Coverage Buffer", {"1d", "1w"},
                              "Evaluates debt servicing ability: strong interest coverage, buffer for stress");
}
JsonValue net_cash_position_toggle_strategy_metadata() {
  return fundamental_metadata("net-cash-position-toggle", "Net Cash Position Toggle", {"1d", "1w"},
                              "Evaluates balance sheet strength: net cash positive or manageable debt");
}
JsonValue normal_pe_future_fair_value_strategy_metadata() {
  return fundamental_metadata("normal-pe-future-fair-value", "Normal PE Future Fair Value", {"1d", "1w"},
                              "Evaluates valuation: forward P/E below threshold, with earnings growth support");
}
JsonValue ocf_coverage_dividends_strategy_metadata() {
  return fundamental_metadata("ocf-coverage-dividends", "Operating Cash Flow Coverage of Dividends", {"1d", "1w"},
                              "Evaluates dividend sustainability: OCF covers dividends with margin, attractive yield");
}
JsonValue price_sales_fair_value_strategy_metadata() {
  return fundamental_metadata("price-sales-fair-value", "Price/Sales Fair Value", {"1d", "1w"},
                              "Evaluates if P/S ratio is attractive: below fair value threshold, with growing sales");
}
JsonValue price_to_owner_earnings_strategy_metadata() {
  return fundamental_metadata("price-to-owner-earnings", "Price-to-Owner-Earnings", {"1d", "1w"},
                              "Evaluates valuation: P/Owner Earnings below threshold, positive owner earnings");
}
JsonValue quick_ratio_stress_test_strategy_metadata() {
  return fundamental_metadata("quick-ratio-stress-test", "Quick Ratio Stress Test", {"1d", "1w"},
                              "Evaluates liquidity strength: quick ratio above threshold, passes stress test");
}
JsonValue return_of_capital_vs_growth_strategy_metadata() {
  return fundamental_metadata("return-of-capital-vs-growth", "Return of Capital vs Growth", {"1d", "1w"},
                              "Evaluates capital allocation: reasonable payout, attractive yield");
}
JsonValue working_capital_health_strategy_metadata() {
  return fundamental_metadata("working-capital-health", "Working Capital Health", {"1d", "1w"},
                              "Evaluates balance sheet liquidity: current ratio above threshold, working capital health");
}
JsonValue intrinsic_value_multi_metric_strategy_metadata() {
  // The call has the same shape as the others; the timeframe list is simply wrapped onto its own
  // line.
  return fundamental_metadata("intrinsic-value-multi-metric", "Intrinsic Value Range via Multi-Metric Blend",
                              {"1d", "1w"},
                              "Evaluates valuation: current price below intrinsic value range with margin of safety");
}
JsonValue margin_of_safety_target_price_strategy_metadata() {
  return fundamental_metadata("margin-of-safety-target-price", "Margin of Safety From Target Price", {"1d", "1w"},
                              "Evaluates analyst expectations: significant upside to target price, positive rating momentum");
}

// Each defaults function publishes the defaults() record of one configuration type through
// record_defaults_document. The type named here decides which fields and values the published
// document shows.
JsonValue value_strategy_defaults() { return record_defaults_document<ValueConfig>(); }
JsonValue classic_value_strategy_defaults() { return record_defaults_document<ClassicValueConfig>(); }
// ValueChecklistConfig publishes a single field, minCriteriaMet, with the default 7. No separate
// Graham, Templeton or Schloss defaults function exists to pair with it.
JsonValue bill_miller_strategy_defaults() { return record_defaults_document<ValueChecklistConfig>(); }
JsonValue free_cash_flow_analysis_strategy_defaults() { return record_defaults_document<FreeCashFlowAnalysisConfig>(); }
JsonValue wacc_vs_roic_spread_strategy_defaults() { return record_defaults_document<WaccVsRoicSpreadConfig>(); }
JsonValue ev_ebitda_fair_value_strategy_defaults() { return record_defaults_document<EvEbitdaFairValueConfig>(); }
// This document still publishes minRunwayMonths 12 and minCashToBurnRatio 0.5, even though both
// are marked kNoEffect in CashBurnRunwayConfig.
JsonValue cash_burn_runway_strategy_defaults() { return record_defaults_document<CashBurnRunwayConfig>(); }
JsonValue debt_ebitdar_stress_test_strategy_defaults() {
  return record_defaults_document<DebtEbitdarStressTestConfig>();
}
JsonValue ev_fcf_10yr_band_strategy_defaults() { return record_defaults_document<EvFcf10yrBandConfig>(); }
JsonValue ev_revenue_multiples_strategy_defaults() { return record_defaults_document<EvRevenueMultiplesConfig>(); }
JsonValue ev_sales_fair_value_strategy_defaults() { return record_defaults_document<EvSalesFairValueConfig>(); }
// The published bufferMultiplier default is 1.5, the same value as the fixed buffer factor noted
// at that field.
JsonValue interest_coverage_buffer_strategy_defaults() {
  return record_defaults_document<InterestCoverageBufferConfig>();
}
JsonValue net_cash_position_toggle_strategy_defaults() {
  return record_defaults_document<NetCashPositionToggleConfig>();
}
JsonValue normal_pe_future_fair_value_strategy_defaults() {
  return record_defaults_document<NormalPeFutureFairValueConfig>();
}
JsonValue ocf_coverage_dividends_strategy_defaults() { return record_defaults_document<OcfCoverageDividendsConfig>(); }
JsonValue price_sales_fair_value_strategy_defaults() { return record_defaults_document<PriceSalesFairValueConfig>(); }
JsonValue price_to_owner_earnings_strategy_defaults() { return record_defaults_document<PriceToOwnerEarningsConfig>(); }
JsonValue quick_ratio_stress_test_strategy_defaults() { return record_defaults_document<QuickRatioStressTestConfig>(); }
JsonValue return_of_capital_vs_growth_strategy_defaults() {
  return record_defaults_document<ReturnOfCapitalVsGrowthConfig>();
}
JsonValue working_capital_health_strategy_defaults() { return record_defaults_document<WorkingCapitalHealthConfig>(); }
JsonValue intrinsic_value_multi_metric_strategy_defaults() {
  return record_defaults_document<IntrinsicValueMultiMetricConfig>();
}
JsonValue margin_of_safety_target_price_strategy_defaults() {
  return record_defaults_document<MarginOfSafetyTargetPriceConfig>();
}

}  // namespace value

// Each row pairs a catalog key with a metadata function and an optional defaults function.
// Twenty-four rows are listed. Exactly three rows have nullptr for defaults, so a caller reading
// the defaults slot must expect a null pointer. Row order here is the order the span returns.
std::span<const CatalogEntry> catalog::value() {
  using namespace strategies_core::fundamentals::value;
  // Graham, Templeton and Schloss answer Bill Miller's defaults document.
  static constexpr CatalogEntry entries[] = {
      {"value_strategy", &value_strategy_metadata, &value_strategy_defaults},
      {"classic_value_strategy", &classic_value_strategy_metadata, &classic_value_strategy_defaults},
      {"benjamin_graham_strategy", &benjamin_graham_strategy_metadata, nullptr},
      {"bill_miller_strategy", &bill_miller_strategy_metadata, &bill_miller_strategy_defaults},
      {"john_templeton_strategy", &john_templeton_strategy_metadata, nullptr},
      {"walter_schloss_strategy", &walter_schloss_strategy_metadata, nullptr},
      {"free_cash_flow_analysis_strategy", &free_cash_flow_analysis_strategy_metadata,
       &free_cash_flow_analysis_strategy_defaults},
      {"wacc_vs_roic_spread_strategy", &wacc_vs_roic_spread_strategy_metadata, &wacc_vs_roic_spread_strategy_defaults},
      {"ev_ebitda_fair_value_strategy", &ev_ebitda_fair_value_strategy_metadata,
       &ev_ebitda_fair_value_strategy_defaults},
      {"cash_burn_runway_strategy", &cash_burn_runway_strategy_metadata, &cash_burn_runway_strategy_defaults},
      {"debt_ebitdar_stress_test_strategy", &debt_ebitdar_stress_test_strategy_metadata,
       &debt_ebitdar_stress_test_strategy_defaults},
      {"ev_fcf_10yr_band_strategy", &ev_fcf_10yr_band_strategy_metadata, &ev_fcf_10yr_band_strategy_defaults},
      {"ev_revenue_multiples_strategy", &ev_revenue_multiples_strategy_metadata,
       &ev_revenue_multiples_strategy_defaults},
      {"ev_sales_fair_value_strategy", &ev_sales_fair_value_strategy_metadata, &ev_sales_fair_value_strategy_defaults},
      {"interest_coverage_buffer_strategy", &interest_coverage_buffer_strategy_metadata,
       &interest_coverage_buffer_strategy_defaults},
      {"net_cash_position_toggle_strategy", &net_cash_position_toggle_strategy_metadata,
       &net_cash_position_toggle_strategy_defaults},
      {"normal_pe_future_fair_value_strategy", &normal_pe_future_fair_value_strategy_metadata,
       &normal_pe_future_fair_value_strategy_defaults},
      {"ocf_coverage_dividends_strategy", &ocf_coverage_dividends_strategy_metadata,
       &ocf_coverage_dividends_strategy_defaults},
      {"price_sales_fair_value_strategy", &price_sales_fair_value_strategy_metadata,
       &price_sales_fair_value_strategy_defaults},
      {"price_to_owner_earnings_strategy", &price_to_owner_earnings_strategy_metadata,
       &price_to_owner_earnings_strategy_defaults},
      {"quick_ratio_stress_test_strategy", &quick_ratio_stress_test_strategy_metadata,
       &quick_ratio_stress_test_strategy_defaults},
      {"return_of_capital_vs_growth_strategy", &return_of_capital_vs_growth_strategy_metadata,
       &return_of_capital_vs_growth_strategy_defaults},
      {"working_capital_health_strategy", &working_capital_health_strategy_metadata,
       &working_capital_health_strategy_defaults},
      {"intrinsic_value_multi_metric_strategy", &intrinsic_value_multi_metric_strategy_metadata,
       &intrinsic_value_multi_metric_strategy_defaults},
      {"margin_of_safety_target_price_strategy", &margin_of_safety_target_price_strategy_metadata,
       &margin_of_safety_target_price_strategy_defaults},
  };
  // The array is static constexpr, so the span returned here points at storage that outlives the
  // call and is built once, without any runtime initialisation.
  return entries;
}

}  // namespace strategies_core::fundamentals
