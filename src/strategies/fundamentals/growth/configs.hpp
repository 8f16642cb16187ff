// Configuration records of the growth, income, solvency and suite strategies.
//
// Every field is optional; `defaults()` gives each field the value a run
// applies when the field is not given, and is also the record published by
// the strategy's defaults document. Fields marked "accepted" are read and
// type-checked but do not enter the rule; their defaults are published all
// the same.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/config.hpp"

namespace strategies_core::fundamentals {

using velmora_core::field;

// ---------------------------------------------------------------------------
// Balance-sheet strength.

namespace solvency {

// The two bars of the balance-sheet rule: a ceiling on leverage and a floor on interest coverage.
struct SolvencyConfig {
  // By its published meaning, this is total liabilities over total assets, and it must stay
  // strictly below the bar. A filing with liabilities of 40 and assets of 100 has 0.4, which
  // passes the default of 0.5.
  std::optional<double> max_debt_to_assets;
  // This is a floor on interest coverage, with a default of 3.0; the strategy's bounds let it
  // range from 1 to 10.
  std::optional<double> min_interest_coverage;

  static constexpr std::string_view name = "SolvencyConfig";
  // Each entry pairs a published camelCase key with the member it fills. These keys must match the
  // param_name keys in the bounds string of SolvencyStrategy in family.hpp, so renaming one here
  // needs the same change there.
  static constexpr auto fields() {
    return std::array{field("maxDebtToAssets", &SolvencyConfig::max_debt_to_assets)
                          .means("Total liabilities / total assets must be below this"),
                      field("minInterestCoverage", &SolvencyConfig::min_interest_coverage)
                          .means("Least interest coverage")};
  }
  // The braces fill members in declaration order, so 0.5 goes to max_debt_to_assets and 3.0 to
  // min_interest_coverage. Reordering the members would silently swap these defaults.
  static SolvencyConfig defaults() { return {0.5, 3.0}; }
};

}  // namespace solvency

// ---------------------------------------------------------------------------
// Dividends.

namespace shareholder {

// The dividend rule: a ceiling on the share of earnings paid out and a floor on shareholder yield.
struct DividendConfig {
  // The default is 0.6, so a company paying out 70 of every 100 of earnings (0.7) is over the
  // ceiling.
  std::optional<double> payout_ratio_max;
  // The default is 0.03; DividendStrategy's bounds let it range from 0.01 to 0.2.
  std::optional<double> min_shareholder_yield;

  static constexpr std::string_view name = "DividendConfig";
  static constexpr auto fields() {
    // The keys payoutRatioMax and minShareholderYield are the param_name keys of
    // DividendStrategy's bounds and must be kept spelled alike there.
    return std::array{field("payoutRatioMax", &DividendConfig::payout_ratio_max).means("Largest payout ratio"),
                      field("minShareholderYield", &DividendConfig::min_shareholder_yield)
                          .means("Least shareholder yield")};
  }
  // In declaration order, 0.6 is payout_ratio_max and 0.03 is min_shareholder_yield.
  static DividendConfig defaults() { return {0.6, 0.03}; }
};

// Of the three keys, only min_criteria_met and min_avg_growth_rate enter the rule.
// min_years_consistent is read and published but inert.
struct DividendGrowthConsistencyConfig {
  // This is an unsigned count that is published without any meaning text. Its bounds in family.hpp
  // run from 1 to 3 in steps of 1.
  std::optional<std::uint32_t> min_criteria_met;
  // It is held as a double even though it counts years; its bounds run from 1 to 20 in whole
  // steps.
  std::optional<double> min_years_consistent;  // accepted, no effect on the signal
  // The default is 0.05; the bounds allow 0 to 0.5 in steps of 0.01.
  std::optional<double> min_avg_growth_rate;

  static constexpr std::string_view name = "DividendGrowthConsistencyConfig";
  static constexpr auto fields() {
    // minCriteriaMet is the only key in this record that gets no means() text.
    return std::array{field("minCriteriaMet", &DividendGrowthConsistencyConfig::min_criteria_met),
                      field("minYearsConsistent", &DividendGrowthConsistencyConfig::min_years_consistent)
                          .means(velmora_core::kNoEffect),
                      field("minAvgGrowthRate", &DividendGrowthConsistencyConfig::min_avg_growth_rate)
                          .means("Least dividend growth rate")};
  }
  // In declaration order, 2u fills the uint32_t count, 5.0 fills the inert years field and 0.05
  // fills the growth floor.
  static DividendGrowthConsistencyConfig defaults() { return {2u, 5.0, 0.05}; }
};

}  // namespace shareholder

// ---------------------------------------------------------------------------
// Suites, factor screens and the magic formula.

namespace composite {

// Shared by the growth, quality and value investing suites.
struct SuiteConfig {
  // A single bar giving the least share of a suite's tests that must hold. The meaning texts in
  // family.hpp say how many tests each suite counts.
  std::optional<double> threshold;

  static constexpr std::string_view name = "SuiteConfig";
  // There is no means() text here because each of the three suites attaches its own wording
  // through its meanings array.
  static constexpr auto fields() { return std::array{field("threshold", &SuiteConfig::threshold)}; }
  // With the default 0.6, a five-test suite needs three tests to hold (3/5 = 0.6), and a four-test
  // suite also needs three (2/4 = 0.5 falls short).
  static SuiteConfig defaults() { return {0.6}; }
};

// The defaults document the three vote suites (growth, quality, value)
// publish.
using InvestingSuiteDefaults = SuiteConfig;

// Three factor weights and one bar that the weighted score is held against.
struct MultiFactorSuiteConfig {
  // The default weights of 0.4, 0.3 and 0.3 add up to 1.0.
  std::optional<double> value_weight;
  std::optional<double> growth_weight;
  std::optional<double> quality_weight;
  // The weighted score must strictly exceed this bar, so a score exactly equal to the default 0.6
  // does not pass.
  std::optional<double> threshold;

  static constexpr std::string_view name = "MultiFactorSuiteConfig";
  static constexpr auto fields() {
    return std::array{field("valueWeight", &MultiFactorSuiteConfig::value_weight).means("Weight of the value score"),
                      field("growthWeight", &MultiFactorSuiteConfig::growth_weight).means("Weight of the growth score"),
                      field("qualityWeight", &MultiFactorSuiteConfig::quality_weight)
                          .means("Weight of the quality score"),
                      field("threshold", &MultiFactorSuiteConfig::threshold)
                          .means("The weighted score must exceed this")};
  }
  // In declaration order, value gets 0.4, growth 0.3, quality 0.3 and the threshold 0.6.
  static MultiFactorSuiteConfig defaults() { return {0.4, 0.3, 0.3, 0.6}; }
};

struct AltmanZScoreConfig {
  // The test is strictly above: with the default 3.0, a Z-score of 3.0 gives 0 and 3.1 gives 1.
  std::optional<double> z_score_threshold;

  static constexpr std::string_view name = "AltmanZScoreConfig";
  static constexpr auto fields() {
    return std::array{field("zScoreThreshold", &AltmanZScoreConfig::z_score_threshold)
                          .means("A factor value (Z-score) gives 1 when above this")};
  }
  static AltmanZScoreConfig defaults() { return {3.0}; }
};

struct PiotroskiConfig {
  // This is unsigned and the test is at least: with the default 7, an F-score of 7 gives 1 and a
  // score of 6 gives 0.
  std::optional<std::uint32_t> f_score_threshold;

  static constexpr std::string_view name = "PiotroskiConfig";
  static constexpr auto fields() {
    return std::array{field("fScoreThreshold", &PiotroskiConfig::f_score_threshold)
                          .means("A factor value (F-score) gives 1 when at least this")};
  }
  static PiotroskiConfig defaults() { return {7u}; }
};

// The two magic-formula records differ only in their name and in the default
// earnings-yield threshold.
struct MagicFormulaConfig {
  // The default here is 0.1, against 0.06 in JoelGreenblattConfig, so an earnings yield of 0.08
  // clears only the latter.
  std::optional<double> earnings_yield_threshold;
  // Both magic-formula records share the 0.25 default.
  std::optional<double> return_on_capital_threshold;

  static constexpr std::string_view name = "MagicFormulaConfig";
  // The keys and member types match JoelGreenblattConfig's field for field, so a configuration
  // with these two keys fills either record.
  static constexpr auto fields() {
    return std::array{field("earningsYieldThreshold", &MagicFormulaConfig::earnings_yield_threshold)
                          .means("Least earnings yield"),
                      field("returnOnCapitalThreshold", &MagicFormulaConfig::return_on_capital_threshold)
                          .means("Least return on capital")};
  }
  // In declaration order, 0.1 is the earnings-yield bar and 0.25 is the return-on-capital bar.
  static MagicFormulaConfig defaults() { return {0.1, 0.25}; }
};

// A twin of MagicFormulaConfig under its own name. Any key added to one field list has no
// counterpart in the other unless it is added there too.
struct JoelGreenblattConfig {
  std::optional<double> earnings_yield_threshold;
  std::optional<double> return_on_capital_threshold;

  static constexpr std::string_view name = "JoelGreenblattConfig";
  static constexpr auto fields() {
    return std::array{field("earningsYieldThreshold", &JoelGreenblattConfig::earnings_yield_threshold)
                          .means("Least earnings yield"),
                      field("returnOnCapitalThreshold", &JoelGreenblattConfig::return_on_capital_threshold)
                          .means("Least return on capital")};
  }
  // Only the first value, 0.06, differs from MagicFormulaConfig's defaults.
  static JoelGreenblattConfig defaults() { return {0.06, 0.25}; }
};

}  // namespace composite

// ---------------------------------------------------------------------------
// Real-estate investment trusts.

namespace reit {

// The REIT rule uses three live bars (valuation, yield and payout). The last three members are
// read and published but inert.
struct HighYieldReitConfig {
  // The test is strictly below: a price of 30 over AFFO per share of 2.5 gives 12, which is under
  // the default of 15.
  std::optional<double> price_to_affo_threshold;
  // The default is 0.06, so a 5 percent yield falls short.
  std::optional<double> min_dividend_yield;
  // The default is 0.95, so paying out 96 of every 100 fails, since the ratio must stay strictly
  // below.
  std::optional<double> max_affo_payout_ratio;
  std::optional<double> min_dividend_growth;             // accepted; the growth floor is a fixed 0
  std::optional<std::uint32_t> dividend_growth_years;    // accepted, no effect on the signal
  std::optional<double> exit_price_to_affo_threshold;    // accepted, no effect on the signal

  static constexpr std::string_view name = "HighYieldReitConfig";
  static constexpr auto fields() {
    // Three keys carry a meaning text. The other three carry kNoEffect, matching the members
    // marked as accepted.
    return std::array{field("priceToAffoThreshold", &HighYieldReitConfig::price_to_affo_threshold)
                          .means("Price per share / AFFO per share must be below this"),
                      field("minDividendYield", &HighYieldReitConfig::min_dividend_yield).means("Least dividend yield"),
                      field("maxAffoPayoutRatio", &HighYieldReitConfig::max_affo_payout_ratio)
                          .means("FFO payout ratio must be below this"),
                      field("minDividendGrowth", &HighYieldReitConfig::min_dividend_growth)
                          .means(velmora_core::kNoEffect),
                      field("dividendGrowthYears", &HighYieldReitConfig::dividend_growth_years)
                          .means(velmora_core::kNoEffect),
                      field("exitPriceToAffoThreshold", &HighYieldReitConfig::exit_price_to_affo_threshold)
                          .means(velmora_core::kNoEffect)};
  }
  // The six values go in declaration order: 15.0, 0.06 and 0.95 for the live bars, then 0.0, 3u
  // and 20.0 for the inert ones.
  static HighYieldReitConfig defaults() { return {15.0, 0.06, 0.95, 0.0, 3u, 20.0}; }
};

}  // namespace reit

// ---------------------------------------------------------------------------
// Growth screens and checklists.

namespace growth {

struct PegConfig {
  // The test is two-sided: the PEG must be above 0 and below this bar. With 1.5, a PEG of 1.2
  // gives 1, while 1.6 or -0.4 gives 0.
  std::optional<double> max_peg_ratio;

  static constexpr std::string_view name = "PegConfig";
  static constexpr auto fields() {
    return std::array{field("maxPegRatio", &PegConfig::max_peg_ratio)
                          .means("A factor value (PEG) gives 1 when above 0 and below "
                                 "this")};
  }
  static PegConfig defaults() { return {1.5}; }
};

// Shared by the earnings and revenue growth-versus-competition checklists
// (and published for the EBITDA one).
struct GrowthVsCompetitionConfig {
  // This count is published without any meaning text, either here or in the strategies that
  // publish this record.
  std::optional<std::uint32_t> min_criteria_met;
  // There is no means() text here. The earnings and revenue checklist strategies each supply their
  // own wording for this key, as an EPS bar and a revenue bar in millions respectively.
  std::optional<double> growth_premium;
  std::optional<std::uint32_t> period;  // accepted, no effect on the signal

  static constexpr std::string_view name = "GrowthVsCompetitionConfig";
  static constexpr auto fields() {
    return std::array{field("minCriteriaMet", &GrowthVsCompetitionConfig::min_criteria_met),
                      field("growthPremium", &GrowthVsCompetitionConfig::growth_premium),
                      field("period", &GrowthVsCompetitionConfig::period).means(velmora_core::kNoEffect)};
  }
  // In declaration order, 2u is the count, 0.05 is the premium and 5u is the inert period.
  static GrowthVsCompetitionConfig defaults() { return {2u, 0.05, 5u}; }
};

// The defaults document the three checklists against competitors (earnings,
// revenue and EBITDA growth) publish.
using CompetitionChecklistDefaults = GrowthVsCompetitionConfig;

// Both bars test levels: revenue and operating income must each exceed a number of millions.
struct RevenueGrowthAnalysisConfig {
  // The default asks for two criteria.
  std::optional<std::uint32_t> min_criteria_met;
  std::optional<double> yoy_threshold;   // revenue bar, in millions
  std::optional<double> cagr_threshold;  // operating income bar, in millions
  std::optional<std::uint32_t> cagr_period;  // accepted, no effect on the signal

  static constexpr std::string_view name = "RevenueGrowthAnalysisConfig";
  static constexpr auto fields() {
    return std::array{field("minCriteriaMet", &RevenueGrowthAnalysisConfig::min_criteria_met),
                      field("yoyThreshold", &RevenueGrowthAnalysisConfig::yoy_threshold)
                          .means("Revenue must exceed this many millions"),
                      field("cagrThreshold", &RevenueGrowthAnalysisConfig::cagr_threshold)
                          .means("Operating income must exceed this many millions"),
                      field("cagrPeriod", &RevenueGrowthAnalysisConfig::cagr_period).means(velmora_core::kNoEffect)};
  }
  // In declaration order: 2u for the count, 0.1 for the revenue bar, 0.15 for the operating-income
  // bar and 5u for the inert period.
  static RevenueGrowthAnalysisConfig defaults() { return {2u, 0.1, 0.15, 5u}; }
};

struct QoqRevenueMomentumConfig {
  // The default asks for two criteria.
  std::optional<std::uint32_t> min_criteria_met;
  std::optional<double> min_qtr_growth;                // revenue bar, in millions
  std::optional<std::uint32_t> accelerating_periods;  // accepted, no effect on the signal

  static constexpr std::string_view name = "QoqRevenueMomentumConfig";
  static constexpr auto fields() {
    return std::array{field("minCriteriaMet", &QoqRevenueMomentumConfig::min_criteria_met),
                      field("minQtrGrowth", &QoqRevenueMomentumConfig::min_qtr_growth)
                          .means("Revenue must exceed this many millions"),
                      field("acceleratingPeriods", &QoqRevenueMomentumConfig::accelerating_periods)
                          .means(velmora_core::kNoEffect)};
  }
  // In declaration order: the count 2u, a revenue bar of 0.02 million and 4u for the inert field.
  static QoqRevenueMomentumConfig defaults() { return {2u, 0.02, 4u}; }
};

struct SustainableGrowthRateConfig {
  std::optional<std::uint32_t> min_criteria_met;
  // By its meaning, this is ROE times the retained share of earnings. For example, an ROE of 0.10
  // with 60 percent retained gives 0.06, which is above the default 0.05.
  std::optional<double> min_sgr;
  std::optional<double> actual_growth_threshold;  // bar of the EPS figure

  static constexpr std::string_view name = "SustainableGrowthRateConfig";
  static constexpr auto fields() {
    return std::array{field("minCriteriaMet", &SustainableGrowthRateConfig::min_criteria_met),
                      field("minSgr", &SustainableGrowthRateConfig::min_sgr)
                          .means("Return on equity times the retained share of earnings must exceed this"),
                      field("actualGrowthThreshold", &SustainableGrowthRateConfig::actual_growth_threshold)
                          .means("EPS must exceed this")};
  }
  // In declaration order: the count 2u, the SGR bar 0.05 and the EPS bar 0.03.
  static SustainableGrowthRateConfig defaults() { return {2u, 0.05, 0.03}; }
};

struct EarningsReinvestmentRateConfig {
  // This counts criteria out of three. By its meaning, 0 lets every filing give 1, and the default
  // 2 asks for two of the three.
  std::optional<std::uint32_t> min_criteria_met;
  // The test is strictly above: keeping 35 of every 100 of earnings (0.35) passes the default 0.3.
  std::optional<double> min_reinvestment_rate;
  // The default floor is an ROE of 0.15.
  std::optional<double> roe_threshold;

  static constexpr std::string_view name = "EarningsReinvestmentRateConfig";
  static constexpr auto fields() {
    return std::array{field("minCriteriaMet", &EarningsReinvestmentRateConfig::min_criteria_met)
                          .means("Criteria of three (listed above) that must hold for a filing to give 1 (0: every "
                                 "filing gives 1)"),
                      field("minReinvestmentRate", &EarningsReinvestmentRateConfig::min_reinvestment_rate)
                          .means("Retained share of earnings must exceed this"),
                      field("roeThreshold", &EarningsReinvestmentRateConfig::roe_threshold)
                          .means("Least return on equity")};
  }
  // In declaration order: the count 2u, the retention bar 0.3 and the ROE bar 0.15.
  static EarningsReinvestmentRateConfig defaults() { return {2u, 0.3, 0.15}; }
};

// An unset `metrics` is the empty list (every filing passes); `defaults()`
// holds the list used when no configuration is given at all.
struct TopQuartileConfig {
  // Because the list is wrapped in an optional, leaving the key unset gives the empty list, under
  // which every filing passes.
  std::optional<std::vector<std::string>> metrics;

  static constexpr std::string_view name = "TopQuartileConfig";
  static constexpr auto fields() {
    // Unrecognised names still count toward the total. For example, with revenue, eps and an
    // unknown name, half of three rounded up is two, so both known figures must be above 0.
    return std::array{field("metrics", &TopQuartileConfig::metrics)
                          .means("Names of figures (revenue, net_income, "
                                 "operating_cash_flow, eps); a filing gives 1 when at "
                                 "least half of the names, rounded up, are figures "
                                 "above 0 (other names never hold)")};
  }
  // All four recognised figures are listed, so a filing needs two of them above 0.
  static TopQuartileConfig defaults() {
    return {std::vector<std::string>{"revenue", "net_income", "operating_cash_flow", "eps"}};
  }
};

struct RevenueGrowthVsCompetitorsConfig {
  // The default asks for two criteria.
  std::optional<std::uint32_t> min_criteria_met;
  std::optional<double> growth_premium;  // revenue bar, in millions

  static constexpr std::string_view name = "RevenueGrowthVsCompetitorsConfig";
  static constexpr auto fields() {
    return std::array{field("minCriteriaMet", &RevenueGrowthVsCompetitorsConfig::min_criteria_met),
                      field("growthPremium", &RevenueGrowthVsCompetitorsConfig::growth_premium)
                          .means("Revenue must exceed this many millions")};
  }
  // In declaration order: the count 2u and a revenue bar of 0.03 million.
  static RevenueGrowthVsCompetitorsConfig defaults() { return {2u, 0.03}; }
};

// Only the count enters the rule; both of the other fields are inert.
struct RevenueVolatilityScoreConfig {
  std::optional<std::uint32_t> min_criteria_met;
  std::optional<double> max_volatility;  // accepted, no effect on the signal
  std::optional<std::uint32_t> periods;  // accepted, no effect on the signal

  static constexpr std::string_view name = "RevenueVolatilityScoreConfig";
  static constexpr auto fields() {
    return std::array{field("minCriteriaMet", &RevenueVolatilityScoreConfig::min_criteria_met),
                      field("maxVolatility", &RevenueVolatilityScoreConfig::max_volatility)
                          .means(velmora_core::kNoEffect),
                      field("periods", &RevenueVolatilityScoreConfig::periods).means(velmora_core::kNoEffect)};
  }
  // In declaration order: the count 2u, then 0.2 and 8u for the two inert fields.
  static RevenueVolatilityScoreConfig defaults() { return {2u, 0.2, 8u}; }
};

struct SeasonalityIndexRevenueConfig {
  // The default asks for two criteria.
  std::optional<std::uint32_t> min_criteria_met;
  std::optional<double> max_seasonality_index;  // revenue bar, in millions
  std::optional<std::uint32_t> min_quarters;     // accepted, no effect on the signal

  static constexpr std::string_view name = "SeasonalityIndexRevenueConfig";
  static constexpr auto fields() {
    return std::array{field("minCriteriaMet", &SeasonalityIndexRevenueConfig::min_criteria_met),
                      field("maxSeasonalityIndex", &SeasonalityIndexRevenueConfig::max_seasonality_index)
                          .means("Revenue must exceed this many millions"),
                      field("minQuarters", &SeasonalityIndexRevenueConfig::min_quarters)
                          .means(velmora_core::kNoEffect)};
  }
  // In declaration order: the count 2u, a revenue bar of 0.3 million and 8u for the inert field.
  static SeasonalityIndexRevenueConfig defaults() { return {2u, 0.3, 8u}; }
};

struct MgmtEarningsCallToneConfig {
  // The default here is 3u, higher than the 2u used by the other checklists in this file.
  std::optional<std::uint32_t> min_criteria_met;
  std::optional<double> tone_threshold;        // operating cash flow bar, in millions
  std::optional<double> confidence_threshold;  // accepted, no effect on the signal

  static constexpr std::string_view name = "MgmtEarningsCallToneConfig";
  static constexpr auto fields() {
    return std::array{field("minCriteriaMet", &MgmtEarningsCallToneConfig::min_criteria_met),
                      field("toneThreshold", &MgmtEarningsCallToneConfig::tone_threshold)
                          .means("Operating cash flow must exceed this many millions"),
                      field("confidenceThreshold", &MgmtEarningsCallToneConfig::confidence_threshold)
                          .means(velmora_core::kNoEffect)};
  }
  // In declaration order: 3u for the count, a cash-flow bar of 0.7 million and 0.8 for the inert
  // field.
  static MgmtEarningsCallToneConfig defaults() { return {3u, 0.7, 0.8}; }
};

struct EarningsCallRevenueConfig {
  std::optional<std::uint32_t> min_criteria_met;
  // This is the only bool field in the file. Its default of true is published even though it has
  // no effect.
  std::optional<bool> revenue_guidance_beat;           // accepted, no effect on the signal
  std::optional<double> revenue_sentiment_threshold;  // net income bar, in millions

  static constexpr std::string_view name = "EarningsCallRevenueConfig";
  static constexpr auto fields() {
    return std::array{field("minCriteriaMet", &EarningsCallRevenueConfig::min_criteria_met),
                      field("revenueGuidanceBeat", &EarningsCallRevenueConfig::revenue_guidance_beat)
                          .means(velmora_core::kNoEffect),
                      field("revenueSentimentThreshold", &EarningsCallRevenueConfig::revenue_sentiment_threshold)
                          .means("Net income must exceed this many millions")};
  }
  // The defaults mix three types in declaration order: 2u for the count, true for the bool and 0.6
  // for the net-income bar in millions.
  static EarningsCallRevenueConfig defaults() { return {2u, true, 0.6}; }
};

}  // namespace growth

}  // namespace strategies_core::fundamentals
