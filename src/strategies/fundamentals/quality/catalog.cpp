// Metadata and defaults documents of the quality strategies, and their
// catalog rows.
#include "strategies/fundamentals/catalog.hpp"
#include "strategies/fundamentals/quality/quality.hpp"

namespace strategies_core::fundamentals {

namespace quality {

// Each metadata function hands fundamental_metadata four values in a fixed order: the hyphenated
// identifier, the display title, the timeframes offered, and a short description of what the
// strategy screens. The hyphenated identifier is a separate string from the underscored row name
// in catalog::quality, and neither is derived from the other. Renaming one of them therefore
// leaves the other unchanged.
JsonValue capex_discipline_strategy_metadata() {
  return fundamental_metadata("capex-discipline", "CapEx Discipline", {"1d", "1w"}, "Capital allocation efficiency");
}
JsonValue cash_conversion_cycle_analysis_strategy_metadata() {
  return fundamental_metadata("cash-conversion-cycle-analysis", "Cash Conversion Cycle Analysis", {"1d", "1w"},
                              "CCC threshold, receivables efficiency");
}
JsonValue cash_conversion_cycle_check_strategy_metadata() {
  return fundamental_metadata("cash-conversion-cycle-check", "Cash Conversion Cycle Check", {"1d", "1w"},
                              "CCC below threshold, improving, positive");
}
// The identifier carries a "-quality" suffix that the row name "charlie_munger_strategy" lacks.
// The description speaks of an eight-criteria checklist, while QualityChecklistConfig, the
// defaults record this strategy shares with the Fisher checklist, sets minCriteriaMet to 7.
JsonValue charlie_munger_strategy_metadata() {
  return fundamental_metadata("charlie-munger-quality", "Charlie Munger Quality at Fair Price", {"1d", "1w"},
                              "8-criteria checklist");
}
JsonValue dupont_roe_strategy_metadata() {
  return fundamental_metadata("dupont-roe-analysis", "DuPont ROE Analysis", {"1d", "1w"},
                              "ROE breakdown: profitability, efficiency, leverage");
}
JsonValue earnings_quality_analysis_strategy_metadata() {
  return fundamental_metadata("earnings-quality-analysis", "Earnings Quality Analysis", {"1d", "1w"},
                              "Sloan Ratio, Cash Flow Coverage, Earnings Persistence");
}
JsonValue ebitda_growth_vs_competition_strategy_metadata() {
  return fundamental_metadata("ebitda-growth-vs-competition", "EBITDA Growth vs. Competitors", {"1d", "1w"},
                              "EBITDA growth exceeds peers");
}
JsonValue ebitda_margin_strategy_metadata() {
  return fundamental_metadata("ebitda-margin-analysis", "EBITDA Margin Analysis", {"1d", "1w"},
                              "EBITDA margin quality");
}
JsonValue eps_vs_fcf_divergence_strategy_metadata() {
  return fundamental_metadata("eps-vs-fcf-divergence", "EPS vs. FCF Per-Share Divergence", {"1d", "1w"},
                              "Earnings quality via EPS/FCF alignment");
}
// This is one of two entries whose timeframes are not "1d" and "1w"; it offers "1m" and "3m"
// instead.
JsonValue expense_surprise_detector_strategy_metadata() {
  return fundamental_metadata("expense-surprise-detector", "Expense Surprise Detector", {"1m", "3m"},
                              "Expense beat expectations");
}
JsonValue five_year_margin_expansion_strategy_metadata() {
  return fundamental_metadata("five-year-margin-expansion", "Five-Year Margin Expansion", {"1d", "1w"},
                              "Net margin expansion over 5 years");
}
JsonValue gross_profit_analysis_strategy_metadata() {
  return fundamental_metadata("gross-profit-analysis", "Gross Profit Analysis", {"1d", "1w"},
                              "Gross margin threshold and stability");
}
JsonValue operating_cashflow_analysis_strategy_metadata() {
  return fundamental_metadata("operating-cashflow-analysis", "Operating Cashflow Analysis", {"1d", "1w"},
                              "OCF margin, growth, positivity");
}
JsonValue operating_leverage_trend_strategy_metadata() {
  return fundamental_metadata("operating-leverage-trend", "Operating Leverage Trend", {"1d", "1w"},
                              "Operating leverage level");
}
JsonValue operating_margin_strategy_metadata() {
  return fundamental_metadata("operating-margin-analysis", "Operating Margin Analysis", {"1d", "1w"},
                              "Operating margin quality and trend");
}
// The identifier "philip-fisher-growth" and the row name "philip_fisher_strategy" differ in more
// than separators, so a search by one will not find the other.
JsonValue philip_fisher_strategy_metadata() {
  return fundamental_metadata("philip-fisher-growth", "Philip Fisher Growth", {"1d", "1w"},
                              "8-criteria growth checklist");
}
// The row name is "quality_strategy", but the identifier published here is "quality-investing".
JsonValue quality_strategy_metadata() {
  return fundamental_metadata("quality-investing", "Quality Investing Fundamental", {"1d", "1w"},
                              "Quality investing strategy focusing on high ROE");
}
JsonValue return_on_capital_strategy_metadata() {
  return fundamental_metadata("return-on-capital-metrics", "Return on Capital Metrics", {"1d", "1w"},
                              "ROE, ROA, ROIC threshold");
}
JsonValue revenue_assets_efficiency_strategy_metadata() {
  return fundamental_metadata("revenue-assets-efficiency", "Revenue-to-Assets Efficiency", {"1d", "1w"},
                              "Asset utilization efficiency");
}
JsonValue revenue_diversification_proxy_strategy_metadata() {
  return fundamental_metadata("revenue-diversification-proxy", "Revenue Diversification Proxy", {"1d", "1w"},
                              "Revenue concentration and diversification");
}
JsonValue revenue_per_employee_strategy_metadata() {
  return fundamental_metadata("revenue-per-employee", "Revenue per Employee Productivity", {"1d", "1w"},
                              "Workforce productivity");
}
JsonValue rnd_intensity_tracker_strategy_metadata() {
  return fundamental_metadata("rnd-intensity-tracker", "R&D Intensity Tracker", {"1d", "1w"},
                              "Innovation investment analysis");
}
// This is the other entry with non-daily timeframes, offering "1m" and "1y".
JsonValue roic_durability_sweep_strategy_metadata() {
  return fundamental_metadata("roic-durability-sweep", "ROIC Durability Sweep", {"1m", "1y"},
                              "ROIC consistency and trend");
}
JsonValue working_capital_efficiency_strategy_metadata() {
  return fundamental_metadata("working-capital-efficiency", "Working Capital Efficiency", {"1d", "1w"},
                              "Working capital management quality");
}

// Each defaults function publishes the defaults() record of one configuration type through
// record_defaults_document. A value shown in a defaults document is therefore changed by editing
// that type's defaults() in configs.hpp, not here.
JsonValue capex_discipline_strategy_defaults() { return record_defaults_document<CapexDisciplineConfig>(); }
JsonValue cash_conversion_cycle_analysis_strategy_defaults() { return record_defaults_document<CccAnalysisConfig>(); }
JsonValue cash_conversion_cycle_check_strategy_defaults() { return record_defaults_document<CccCheckConfig>(); }
// This builds the same document as philip_fisher_strategy_defaults, since both read
// QualityChecklistConfig. Changing that record's default therefore changes both checklists at
// once.
JsonValue charlie_munger_strategy_defaults() { return record_defaults_document<QualityChecklistConfig>(); }
JsonValue dupont_roe_strategy_defaults() { return record_defaults_document<DupontRoeConfig>(); }
JsonValue earnings_quality_analysis_strategy_defaults() { return record_defaults_document<EarningsQualityConfig>(); }
// This reads the strategy's own record, EbitdaGrowthVsCompetitionConfig, yet the catalog row for
// this strategy holds nullptr rather than this function.
JsonValue ebitda_growth_vs_competition_strategy_defaults() {
  return record_defaults_document<EbitdaGrowthVsCompetitionConfig>();
}
JsonValue ebitda_margin_strategy_defaults() { return record_defaults_document<EbitdaMarginConfig>(); }
JsonValue eps_vs_fcf_divergence_strategy_defaults() { return record_defaults_document<EpsVsFcfDivergenceConfig>(); }
JsonValue expense_surprise_detector_strategy_defaults() { return record_defaults_document<ExpenseSurpriseConfig>(); }
JsonValue five_year_margin_expansion_strategy_defaults() { return record_defaults_document<MarginExpansionConfig>(); }
JsonValue gross_profit_analysis_strategy_defaults() { return record_defaults_document<GrossProfitConfig>(); }
JsonValue operating_cashflow_analysis_strategy_defaults() { return record_defaults_document<OcfAnalysisConfig>(); }
JsonValue operating_leverage_trend_strategy_defaults() { return record_defaults_document<OperatingLeverageConfig>(); }
// The operating margin strategy publishes MarginChecklistConfig, not a record named after itself.
// Edits to its defaults belong in that struct.
JsonValue operating_margin_strategy_defaults() { return record_defaults_document<MarginChecklistConfig>(); }
// Like charlie_munger_strategy_defaults, this reads QualityChecklistConfig, and its catalog row
// likewise holds nullptr rather than this function.
JsonValue philip_fisher_strategy_defaults() { return record_defaults_document<QualityChecklistConfig>(); }
// QualityConfig publishes both roeThreshold and the inert periods field, so the document shows
// 0.15 and 4.
JsonValue quality_strategy_defaults() { return record_defaults_document<QualityConfig>(); }
JsonValue return_on_capital_strategy_defaults() { return record_defaults_document<ReturnOnCapitalConfig>(); }
JsonValue revenue_assets_efficiency_strategy_defaults() {
  return record_defaults_document<RevenueAssetsEfficiencyConfig>();
}
JsonValue revenue_diversification_proxy_strategy_defaults() {
  return record_defaults_document<RevenueDiversificationConfig>();
}
JsonValue revenue_per_employee_strategy_defaults() { return record_defaults_document<RevenuePerEmployeeConfig>(); }
JsonValue rnd_intensity_tracker_strategy_defaults() { return record_defaults_document<RndIntensityConfig>(); }
JsonValue roic_durability_sweep_strategy_defaults() { return record_defaults_document<RoicDurabilityConfig>(); }
JsonValue working_capital_efficiency_strategy_defaults() {
  return record_defaults_document<WorkingCapitalEfficiencyConfig>();
}

}  // namespace quality

// Returns a view of a static constexpr table, so no row is built per call and the span stays valid
// for the whole run. Each row holds the underscored strategy name, a pointer to its metadata
// function and a pointer to its defaults function. The rows are kept in alphabetical order of
// name. Three rows hold nullptr as their defaults function: the two investor checklists and the
// EBITDA growth strategy. A caller must test that pointer before calling through it.
std::span<const CatalogEntry> catalog::quality() {
  using namespace strategies_core::fundamentals::quality;
  // The two investor checklists answer the value checklists' defaults
  // document, the EBITDA growth strategy the revenue growth one (the name
  // table of the lookup says which).
  static constexpr CatalogEntry entries[] = {
      {"capex_discipline_strategy", &capex_discipline_strategy_metadata, &capex_discipline_strategy_defaults},
      {"cash_conversion_cycle_analysis_strategy", &cash_conversion_cycle_analysis_strategy_metadata,
       &cash_conversion_cycle_analysis_strategy_defaults},
      {"cash_conversion_cycle_check_strategy", &cash_conversion_cycle_check_strategy_metadata,
       &cash_conversion_cycle_check_strategy_defaults},
      {"charlie_munger_strategy", &charlie_munger_strategy_metadata, nullptr},
      {"dupont_roe_strategy", &dupont_roe_strategy_metadata, &dupont_roe_strategy_defaults},
      {"earnings_quality_analysis_strategy", &earnings_quality_analysis_strategy_metadata,
       &earnings_quality_analysis_strategy_defaults},
      {"ebitda_growth_vs_competition_strategy", &ebitda_growth_vs_competition_strategy_metadata, nullptr},
      {"ebitda_margin_strategy", &ebitda_margin_strategy_metadata, &ebitda_margin_strategy_defaults},
      {"eps_vs_fcf_divergence_strategy", &eps_vs_fcf_divergence_strategy_metadata,
       &eps_vs_fcf_divergence_strategy_defaults},
      {"expense_surprise_detector_strategy", &expense_surprise_detector_strategy_metadata,
       &expense_surprise_detector_strategy_defaults},
      {"five_year_margin_expansion_strategy", &five_year_margin_expansion_strategy_metadata,
       &five_year_margin_expansion_strategy_defaults},
      {"gross_profit_analysis_strategy", &gross_profit_analysis_strategy_metadata,
       &gross_profit_analysis_strategy_defaults},
      {"operating_cashflow_analysis_strategy", &operating_cashflow_analysis_strategy_metadata,
       &operating_cashflow_analysis_strategy_defaults},
      {"operating_leverage_trend_strategy", &operating_leverage_trend_strategy_metadata,
       &operating_leverage_trend_strategy_defaults},
      {"operating_margin_strategy", &operating_margin_strategy_metadata, &operating_margin_strategy_defaults},
      {"philip_fisher_strategy", &philip_fisher_strategy_metadata, nullptr},
      {"quality_strategy", &quality_strategy_metadata, &quality_strategy_defaults},
      {"return_on_capital_strategy", &return_on_capital_strategy_metadata, &return_on_capital_strategy_defaults},
      {"revenue_assets_efficiency_strategy", &revenue_assets_efficiency_strategy_metadata,
       &revenue_assets_efficiency_strategy_defaults},
      {"revenue_diversification_proxy_strategy", &revenue_diversification_proxy_strategy_metadata,
       &revenue_diversification_proxy_strategy_defaults},
      {"revenue_per_employee_strategy", &revenue_per_employee_strategy_metadata,
       &revenue_per_employee_strategy_defaults},
      {"rnd_intensity_tracker_strategy", &rnd_intensity_tracker_strategy_metadata,
       &rnd_intensity_tracker_strategy_defaults},
      {"roic_durability_sweep_strategy", &roic_durability_sweep_strategy_metadata,
       &roic_durability_sweep_strategy_defaults},
      {"working_capital_efficiency_strategy", &working_capital_efficiency_strategy_metadata,
       &working_capital_efficiency_strategy_defaults},
  };
  // The array converts to a span of its 24 rows, so adding or removing a row needs no size to be
  // changed elsewhere.
  return entries;
}

}  // namespace strategies_core::fundamentals
