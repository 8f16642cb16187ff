// The quality strategies' definitions (metadata and published defaults), in
// table order.
#pragma once

#include <array>
#include <string_view>

#include "strategies/fundamentals/descriptor.hpp"
#include "strategies/fundamentals/growth/configs.hpp"
#include "strategies/fundamentals/quality/quality.hpp"
#include "strategies/fundamentals/value/configs.hpp"

namespace strategies_core::fundamentals::quality {

// Describes each quality strategy as a struct that binds its rule function (`run`) to that
// function's name, a kebab-case id, a display name and a description. A few structs also add
// published defaults (`Published`), key meanings (`meanings`) or timeframes. Every member is
// static constexpr, so the structs are used as types. The `Family` alias at the end gathers all
// twenty-four, in the same alphabetical order as the structs, into one `fundamentals::Family`
// type. Each `run` points at a rule declared in quality.hpp.
struct CapexDisciplineStrategy : Fundamental {
  // `run` is a plain function pointer, and default arguments are not part of a function's type, so
  // a call through it must pass a config even though quality.hpp gives each rule `= {}`.
  static constexpr auto run = &capex_discipline_strategy;
  // `function` repeats by hand the identifier bound in `run`; renaming the rule means changing
  // both, since nothing here checks that they agree.
  static constexpr std::string_view function = "capex_discipline_strategy";
  // The id is written separately from `function`. For most entries it is the function name with
  // underscores turned to hyphens and `_strategy` dropped, but not for all, as
  // "charlie-munger-quality" and "quality-investing" show.
  static constexpr std::string_view id = "capex-discipline";
  static constexpr std::string_view name = "CapEx Discipline";
  static constexpr std::string_view description = "Capital allocation efficiency";
};

struct CashConversionCycleAnalysisStrategy : Fundamental {
  static constexpr auto run = &cash_conversion_cycle_analysis_strategy;
  static constexpr std::string_view function = "cash_conversion_cycle_analysis_strategy";
  static constexpr std::string_view id = "cash-conversion-cycle-analysis";
  static constexpr std::string_view name = "Cash Conversion Cycle Analysis";
  static constexpr std::string_view description = "CCC threshold, receivables efficiency";
};

struct CashConversionCycleCheckStrategy : Fundamental {
  static constexpr auto run = &cash_conversion_cycle_check_strategy;
  static constexpr std::string_view function = "cash_conversion_cycle_check_strategy";
  static constexpr std::string_view id = "cash-conversion-cycle-check";
  static constexpr std::string_view name = "Cash Conversion Cycle Check";
  static constexpr std::string_view description = "CCC below threshold, improving, positive";
};

// The rule takes a `QualityChecklistConfig` (quality.hpp), yet its published defaults name
// `value::InvestorChecklistDefaults`, which Philip Fisher below shares; changing that value-family
// record moves the published defaults of both these quality entries.
struct CharlieMungerStrategy : Fundamental {
  static constexpr auto run = &charlie_munger_strategy;
  static constexpr std::string_view function = "charlie_munger_strategy";
  static constexpr std::string_view id = "charlie-munger-quality";
  static constexpr std::string_view name = "Charlie Munger Quality at Fair Price";
  // "8-criteria" matches the eight conditions `charlie_munger_strategy` passes to `checklist` in
  // screens.cpp. Of its settings only `min_criteria_met` is read, because every threshold is
  // written into the rule.
  static constexpr std::string_view description = "8-criteria checklist";
  using Published = value::InvestorChecklistDefaults;
  // Class template argument deduction makes this a one-element `std::array<KeyMeaning, 1>`; adding
  // a second `KeyMeaning` inside the braces grows the array without touching its type.
  static constexpr std::array meanings{velmora_core::KeyMeaning{
      "minCriteriaMet",
      "Criteria of eight (listed above) that must hold for a filing to give 1 (0: every filing gives 1)"}};
};

// The description names three factors, but the rule in returns.cpp scores four criteria: return on
// equity, net margin, asset turnover and the equity multiplier.
struct DupontRoeStrategy : Fundamental {
  static constexpr auto run = &dupont_roe_strategy;
  static constexpr std::string_view function = "dupont_roe_strategy";
  static constexpr std::string_view id = "dupont-roe-analysis";
  static constexpr std::string_view name = "DuPont ROE Analysis";
  static constexpr std::string_view description = "ROE breakdown: profitability, efficiency, leverage";
};

// The rule behind it scores three criteria: the accrual ratio under a cap, operating cash flow
// over net income above a floor, and positive net income together with positive EPS.
struct EarningsQualityAnalysisStrategy : Fundamental {
  static constexpr auto run = &earnings_quality_analysis_strategy;
  static constexpr std::string_view function = "earnings_quality_analysis_strategy";
  static constexpr std::string_view id = "earnings-quality-analysis";
  static constexpr std::string_view name = "Earnings Quality Analysis";
  static constexpr std::string_view description = "Sloan Ratio, Cash Flow Coverage, Earnings Persistence";
};

// This is the only entry here whose published defaults come from the growth family
// (`growth::CompetitionChecklistDefaults`); this header includes growth/configs.hpp for it.
struct EbitdaGrowthVsCompetitionStrategy : Fundamental {
  static constexpr auto run = &ebitda_growth_vs_competition_strategy;
  static constexpr std::string_view function = "ebitda_growth_vs_competition_strategy";
  static constexpr std::string_view id = "ebitda-growth-vs-competition";
  static constexpr std::string_view name = "EBITDA Growth vs. Competitors";
  static constexpr std::string_view description = "EBITDA growth exceeds peers";
  using Published = growth::CompetitionChecklistDefaults;
};

// Besides the EBITDA margin, the rule fixes a free-cash-flow margin floor of 0.1 and asks for
// EBITDA above capital expenditure.
struct EbitdaMarginStrategy : Fundamental {
  static constexpr auto run = &ebitda_margin_strategy;
  static constexpr std::string_view function = "ebitda_margin_strategy";
  static constexpr std::string_view id = "ebitda-margin-analysis";
  static constexpr std::string_view name = "EBITDA Margin Analysis";
  static constexpr std::string_view description = "EBITDA margin quality";
};

// A filing with no free cash flow per share (absent figures or a failed share-count guard) scores
// no criteria in this rule.
struct EpsVsFcfDivergenceStrategy : Fundamental {
  static constexpr auto run = &eps_vs_fcf_divergence_strategy;
  static constexpr std::string_view function = "eps_vs_fcf_divergence_strategy";
  static constexpr std::string_view id = "eps-vs-fcf-divergence";
  static constexpr std::string_view name = "EPS vs. FCF Per-Share Divergence";
  static constexpr std::string_view description = "Earnings quality via EPS/FCF alignment";
};

struct ExpenseSurpriseDetectorStrategy : Fundamental {
  static constexpr auto run = &expense_surprise_detector_strategy;
  static constexpr std::string_view function = "expense_surprise_detector_strategy";
  static constexpr std::string_view id = "expense-surprise-detector";
  static constexpr std::string_view name = "Expense Surprise Detector";
  static constexpr std::string_view description = "Expense beat expectations";
  // The array's size is spelled out as 2, so a third string would not compile and a single string
  // would leave the second slot an empty `string_view`. Only this entry and the ROIC sweep declare
  // timeframes.
  static constexpr std::array<std::string_view, 2> timeframes{"1m", "3m"};
};

struct FiveYearMarginExpansionStrategy : Fundamental {
  static constexpr auto run = &five_year_margin_expansion_strategy;
  static constexpr std::string_view function = "five_year_margin_expansion_strategy";
  static constexpr std::string_view id = "five-year-margin-expansion";
  static constexpr std::string_view name = "Five-Year Margin Expansion";
  static constexpr std::string_view description = "Net margin expansion over 5 years";
};

struct GrossProfitAnalysisStrategy : Fundamental {
  static constexpr auto run = &gross_profit_analysis_strategy;
  static constexpr std::string_view function = "gross_profit_analysis_strategy";
  static constexpr std::string_view id = "gross-profit-analysis";
  static constexpr std::string_view name = "Gross Profit Analysis";
  static constexpr std::string_view description = "Gross margin threshold and stability";
};

// Its rule counts positive operating cash flow twice, so that alone meets two of its three
// criteria.
struct OperatingCashflowAnalysisStrategy : Fundamental {
  static constexpr auto run = &operating_cashflow_analysis_strategy;
  static constexpr std::string_view function = "operating_cashflow_analysis_strategy";
  static constexpr std::string_view id = "operating-cashflow-analysis";
  static constexpr std::string_view name = "Operating Cashflow Analysis";
  static constexpr std::string_view description = "OCF margin, growth, positivity";
};

struct OperatingLeverageTrendStrategy : Fundamental {
  static constexpr auto run = &operating_leverage_trend_strategy;
  static constexpr std::string_view function = "operating_leverage_trend_strategy";
  static constexpr std::string_view id = "operating-leverage-trend";
  static constexpr std::string_view name = "Operating Leverage Trend";
  static constexpr std::string_view description = "Operating leverage level";
};

struct OperatingMarginStrategy : Fundamental {
  static constexpr auto run = &operating_margin_strategy;
  static constexpr std::string_view function = "operating_margin_strategy";
  static constexpr std::string_view id = "operating-margin-analysis";
  static constexpr std::string_view name = "Operating Margin Analysis";
  static constexpr std::string_view description = "Operating margin quality and trend";
};

// It has the same published defaults and key meaning as Charlie Munger above, but the eight
// criteria differ: revenue, R&D and gross margins, operating margin, revenue over working capital,
// return on assets, free cash flow per share and asset turnover.
struct PhilipFisherStrategy : Fundamental {
  static constexpr auto run = &philip_fisher_strategy;
  static constexpr std::string_view function = "philip_fisher_strategy";
  static constexpr std::string_view id = "philip-fisher-growth";
  static constexpr std::string_view name = "Philip Fisher Growth";
  static constexpr std::string_view description = "8-criteria growth checklist";
  using Published = value::InvestorChecklistDefaults;
  // The text is identical to Charlie Munger's entry, but the two are separate literals, so editing
  // one leaves the other unchanged.
  static constexpr std::array meanings{velmora_core::KeyMeaning{
      "minCriteriaMet",
      "Criteria of eight (listed above) that must hold for a filing to give 1 (0: every filing gives 1)"}};
};

// This is the one entry whose `run` takes `FactorPoint`s rather than `FundamentalPoint`s: it
// compares each factor `value` with the return-on-equity threshold, so callers must feed it factor
// data.
struct QualityStrategy : Fundamental {
  static constexpr auto run = &quality_strategy;
  static constexpr std::string_view function = "quality_strategy";
  static constexpr std::string_view id = "quality-investing";
  static constexpr std::string_view name = "Quality Investing Fundamental";
  static constexpr std::string_view description = "Quality investing strategy focusing on high ROE";
};

// This rule and the ROIC sweep both divide operating income by `invested_capital`, so a filing
// missing total assets or current liabilities fails their ROIC criterion.
struct ReturnOnCapitalStrategy : Fundamental {
  static constexpr auto run = &return_on_capital_strategy;
  static constexpr std::string_view function = "return_on_capital_strategy";
  static constexpr std::string_view id = "return-on-capital-metrics";
  static constexpr std::string_view name = "Return on Capital Metrics";
  static constexpr std::string_view description = "ROE, ROA, ROIC threshold";
};

struct RevenueAssetsEfficiencyStrategy : Fundamental {
  static constexpr auto run = &revenue_assets_efficiency_strategy;
  static constexpr std::string_view function = "revenue_assets_efficiency_strategy";
  static constexpr std::string_view id = "revenue-assets-efficiency";
  static constexpr std::string_view name = "Revenue-to-Assets Efficiency";
  static constexpr std::string_view description = "Asset utilization efficiency";
};

struct RevenueDiversificationProxyStrategy : Fundamental {
  static constexpr auto run = &revenue_diversification_proxy_strategy;
  static constexpr std::string_view function = "revenue_diversification_proxy_strategy";
  static constexpr std::string_view id = "revenue-diversification-proxy";
  static constexpr std::string_view name = "Revenue Diversification Proxy";
  static constexpr std::string_view description = "Revenue concentration and diversification";
};

struct RevenuePerEmployeeStrategy : Fundamental {
  static constexpr auto run = &revenue_per_employee_strategy;
  static constexpr std::string_view function = "revenue_per_employee_strategy";
  static constexpr std::string_view id = "revenue-per-employee";
  static constexpr std::string_view name = "Revenue per Employee Productivity";
  static constexpr std::string_view description = "Workforce productivity";
};

struct RndIntensityTrackerStrategy : Fundamental {
  static constexpr auto run = &rnd_intensity_tracker_strategy;
  static constexpr std::string_view function = "rnd_intensity_tracker_strategy";
  static constexpr std::string_view id = "rnd-intensity-tracker";
  static constexpr std::string_view name = "R&D Intensity Tracker";
  static constexpr std::string_view description = "Innovation investment analysis";
};

struct RoicDurabilitySweepStrategy : Fundamental {
  static constexpr auto run = &roic_durability_sweep_strategy;
  static constexpr std::string_view function = "roic_durability_sweep_strategy";
  static constexpr std::string_view id = "roic-durability-sweep";
  static constexpr std::string_view name = "ROIC Durability Sweep";
  static constexpr std::string_view description = "ROIC consistency and trend";
  // One-month and one-year timeframes, against one and three months for the expense detector
  // above.
  static constexpr std::array<std::string_view, 2> timeframes{"1m", "1y"};
};

// This is the last struct in table order; a new strategy needs both its struct and a place in the
// `Family` list below, kept in the same alphabetical order.
struct WorkingCapitalEfficiencyStrategy : Fundamental {
  static constexpr auto run = &working_capital_efficiency_strategy;
  static constexpr std::string_view function = "working_capital_efficiency_strategy";
  static constexpr std::string_view id = "working-capital-efficiency";
  static constexpr std::string_view name = "Working Capital Efficiency";
  static constexpr std::string_view description = "Working capital management quality";
};

using Family = fundamentals::Family<CapexDisciplineStrategy, CashConversionCycleAnalysisStrategy,
                                     CashConversionCycleCheckStrategy, CharlieMungerStrategy, DupontRoeStrategy,
                                     EarningsQualityAnalysisStrategy, EbitdaGrowthVsCompetitionStrategy,
                                     EbitdaMarginStrategy, EpsVsFcfDivergenceStrategy,
                                     ExpenseSurpriseDetectorStrategy, FiveYearMarginExpansionStrategy,
                                     GrossProfitAnalysisStrategy, OperatingCashflowAnalysisStrategy,
                                     OperatingLeverageTrendStrategy, OperatingMarginStrategy, PhilipFisherStrategy,
                                     QualityStrategy, ReturnOnCapitalStrategy, RevenueAssetsEfficiencyStrategy,
                                     RevenueDiversificationProxyStrategy, RevenuePerEmployeeStrategy,
                                     RndIntensityTrackerStrategy, RoicDurabilitySweepStrategy,
                                     WorkingCapitalEfficiencyStrategy>;

}  // namespace strategies_core::fundamentals::quality
