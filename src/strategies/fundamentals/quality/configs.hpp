// Configuration records of the quality strategies.
//
// Every field is optional; `defaults()` gives each field the value a run
// applies when the field is not given, and is also the record published by
// the strategy's defaults document. Fields marked "accepted" are read and
// type-checked but change no signal; their published default stands in the
// document all the same.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/config.hpp"
#include "strategies/fundamentals/descriptor.hpp"

namespace strategies_core::fundamentals::quality {

using velmora_core::field;

// ---------------------------------------------------------------------------
// Return-on-equity screen over factor values, and the investor checklists.

struct QualityConfig {
  // This is compared against a factor value. With the default 0.15, a factor of 0.18 gives 1 and a
  // factor of 0.12 does not.
  std::optional<double> roe_threshold;
  std::optional<std::uint32_t> periods;  // accepted

  static constexpr std::string_view name = "QualityConfig";
  static constexpr auto fields() {
    return std::array{field("roeThreshold", &QualityConfig::roe_threshold)
                          .means("A factor value (ROE) gives 1 when above this"),
                      field("periods", &QualityConfig::periods).means(velmora_core::kNoEffect)};
  }
  // Aggregate initialisation fills the members in declaration order, so {0.15, 4u} sets
  // roe_threshold to 0.15 and periods to 4. Reordering the members would hand these values to
  // other fields. The same rule holds for every defaults() in this header.
  static QualityConfig defaults() { return {0.15, 4u}; }
};

// This record is shared by the Charlie Munger and Philip Fisher checklists. Both catalog defaults
// functions build their documents from it.
struct QualityChecklistConfig {
  std::optional<std::uint32_t> min_criteria_met;

  static constexpr std::string_view name = "QualityChecklistConfig";
  static constexpr auto fields() {
    return std::array{field("minCriteriaMet", &QualityChecklistConfig::min_criteria_met)};
  }
  // By default a filing needs 7 criteria met. Both checklists' metadata describes eight criteria.
  static QualityChecklistConfig defaults() { return {7u}; }
};

// ---------------------------------------------------------------------------
// Returns on capital.

struct DupontRoeConfig {
  std::optional<double> min_roe;
  std::optional<double> min_net_margin;
  std::optional<double> min_asset_turnover;
  // Worked example: the equity multiplier is 1 + leverage. Leverage 1.5 gives 2.5, which is below
  // the default 3.0 and passes. Leverage 2.0 gives 3.0, which is not below 3.0 and fails.
  std::optional<double> max_equity_multiplier;
  std::optional<std::uint32_t> min_criteria_met;

  static constexpr std::string_view name = "DupontRoeConfig";
  static constexpr auto fields() {
    return std::array{field("minRoe", &DupontRoeConfig::min_roe).means("Least return on equity"),
                      field("minNetMargin", &DupontRoeConfig::min_net_margin).means("Least net margin"),
                      field("minAssetTurnover", &DupontRoeConfig::min_asset_turnover).means("Least asset turnover"),
                      field("maxEquityMultiplier", &DupontRoeConfig::max_equity_multiplier)
                          .means("Equity multiplier (1 + leverage) must be below this"),
                      field("minCriteriaMet", &DupontRoeConfig::min_criteria_met)};
  }
  // The defaults, in member order, are: ROE 0.15, net margin 0.05, asset turnover 0.7, equity
  // multiplier below 3.0, and 3 criteria to meet.
  static DupontRoeConfig defaults() { return {0.15, 0.05, 0.7, 3.0, 3u}; }
};

struct ReturnOnCapitalConfig {
  std::optional<double> roe_threshold;
  std::optional<double> roa_threshold;
  // Worked example: operating income 12 on invested capital 100 gives 0.12, which clears the
  // default 0.1.
  std::optional<double> roic_threshold;
  std::optional<std::uint32_t> min_criteria_met;

  static constexpr std::string_view name = "ReturnOnCapitalConfig";
  static constexpr auto fields() {
    return std::array{field("roeThreshold", &ReturnOnCapitalConfig::roe_threshold).means("Least return on equity"),
                      field("roaThreshold", &ReturnOnCapitalConfig::roa_threshold).means("Least return on assets"),
                      field("roicThreshold", &ReturnOnCapitalConfig::roic_threshold)
                          .means("Least operating income / invested capital"),
                      field("minCriteriaMet", &ReturnOnCapitalConfig::min_criteria_met)};
  }
  // The defaults are ROE 0.15, ROA 0.05 and ROIC 0.1, with minCriteriaMet at 2.
  static ReturnOnCapitalConfig defaults() { return {0.15, 0.05, 0.1, 2u}; }
};

struct RoicDurabilityConfig {
  std::optional<std::uint32_t> min_criteria_met;
  std::optional<double> min_roic_threshold;
  std::optional<double> volatility_threshold;  // accepted
  std::optional<double> trend_threshold;       // accepted

  static constexpr std::string_view name = "RoicDurabilityConfig";
  static constexpr auto fields() {
    return std::array{field("minCriteriaMet", &RoicDurabilityConfig::min_criteria_met),
                      field("minRoicThreshold", &RoicDurabilityConfig::min_roic_threshold)
                          .means("Least operating income / invested capital"),
                      field("volatilityThreshold", &RoicDurabilityConfig::volatility_threshold)
                          .means(velmora_core::kNoEffect),
                      field("trendThreshold", &RoicDurabilityConfig::trend_threshold).means(velmora_core::kNoEffect)};
  }
  // Of these defaults, only minCriteriaMet 3 and minRoicThreshold 0.08 change signals. The
  // volatility value 0.02 and the trend value 0.01 are published but inert.
  static RoicDurabilityConfig defaults() { return {3u, 0.08, 0.02, 0.01}; }
};

// ---------------------------------------------------------------------------
// Margins and earnings quality.

struct MarginChecklistConfig {
  std::optional<std::uint32_t> min_criteria_met;
  std::optional<double> margin_threshold;
  std::optional<std::uint32_t> increasing_periods;  // accepted

  static constexpr std::string_view name = "MarginChecklistConfig";
  static constexpr auto fields() {
    return std::array{field("minCriteriaMet", &MarginChecklistConfig::min_criteria_met),
                      field("marginThreshold", &MarginChecklistConfig::margin_threshold)
                          .means("Least operating margin"),
                      field("increasingPeriods", &MarginChecklistConfig::increasing_periods)
                          .means(velmora_core::kNoEffect)};
  }
  // This record is read by the operating margin strategy. The defaults require 3 criteria and an
  // operating margin of at least 0.15; the 4 increasing periods are inert.
  static MarginChecklistConfig defaults() { return {3u, 0.15, 4u}; }
};

struct EarningsQualityConfig {
  std::optional<std::uint32_t> min_criteria_met;
  // Worked example: accruals of 8 on total assets of 100 give 0.08, within the default largest
  // value of 0.1.
  std::optional<double> sloan_max_ratio;
  // Worked example: operating cash flow of 120 on net income of 100 gives 1.2, exactly the default
  // least coverage.
  std::optional<double> cash_flow_coverage;

  static constexpr std::string_view name = "EarningsQualityConfig";
  static constexpr auto fields() {
    return std::array{field("minCriteriaMet", &EarningsQualityConfig::min_criteria_met),
                      field("sloanMaxRatio", &EarningsQualityConfig::sloan_max_ratio)
                          .means("Largest accruals / total assets"),
                      field("cashFlowCoverage", &EarningsQualityConfig::cash_flow_coverage)
                          .means("Least operating cash flow / net income")};
  }
  static EarningsQualityConfig defaults() { return {2u, 0.1, 1.2}; }
};

struct EbitdaMarginConfig {
  std::optional<std::uint32_t> min_criteria_met;
  // When no EBITDA margin is available, the operating margin is held against this threshold
  // instead. The default is 0.2.
  std::optional<double> margin_threshold;
  std::optional<std::uint32_t> increasing_periods;  // accepted

  static constexpr std::string_view name = "EbitdaMarginConfig";
  static constexpr auto fields() {
    return std::array{field("minCriteriaMet", &EbitdaMarginConfig::min_criteria_met),
                      field("marginThreshold", &EbitdaMarginConfig::margin_threshold)
                          .means("Least EBITDA margin (else operating margin)"),
                      field("increasingPeriods", &EbitdaMarginConfig::increasing_periods)
                          .means(velmora_core::kNoEffect)};
  }
  static EbitdaMarginConfig defaults() { return {3u, 0.2, 4u}; }
};

struct GrossProfitConfig {
  std::optional<std::uint32_t> min_criteria_met;
  std::optional<double> margin_threshold;
  std::optional<std::uint32_t> stability_period;  // accepted
  std::optional<double> variance;                 // accepted

  static constexpr std::string_view name = "GrossProfitConfig";
  static constexpr auto fields() {
    return std::array{field("minCriteriaMet", &GrossProfitConfig::min_criteria_met),
                      field("marginThreshold", &GrossProfitConfig::margin_threshold).means("Least gross margin"),
                      field("stabilityPeriod", &GrossProfitConfig::stability_period).means(velmora_core::kNoEffect),
                      field("variance", &GrossProfitConfig::variance).means(velmora_core::kNoEffect)};
  }
  // The defaults require a gross margin of at least 0.2 with 2 criteria met. The stability period
  // 4 and the variance 0.05 are inert.
  static GrossProfitConfig defaults() { return {2u, 0.2, 4u, 0.05}; }
};

struct OcfAnalysisConfig {
  std::optional<std::uint32_t> min_criteria_met;
  std::optional<double> ocf_margin_threshold;
  std::optional<std::uint32_t> growth_periods;  // accepted

  static constexpr std::string_view name = "OcfAnalysisConfig";
  static constexpr auto fields() {
    return std::array{field("minCriteriaMet", &OcfAnalysisConfig::min_criteria_met)
                          .means("Points of three (listed above) that a filing must score to give 1 (0: every "
                                 "filing gives 1)"),
                      field("ocfMarginThreshold", &OcfAnalysisConfig::ocf_margin_threshold)
                          .means("Least operating cash flow / revenue"),
                      field("growthPeriods", &OcfAnalysisConfig::growth_periods).means(velmora_core::kNoEffect)};
  }
  // The defaults require 2 of the three points and an operating cash flow margin of at least 0.1.
  // The growth period 4 is inert.
  static OcfAnalysisConfig defaults() { return {2u, 0.1, 4u}; }
};

struct EpsVsFcfDivergenceConfig {
  std::optional<std::uint32_t> min_criteria_met;
  // Worked example: EPS 2.00 with free cash flow per share 1.70 gives |0.30| / 2.00 = 0.15, within
  // the default 0.2.
  std::optional<double> max_divergence;
  std::optional<double> fcf_threshold;

  static constexpr std::string_view name = "EpsVsFcfDivergenceConfig";
  static constexpr auto fields() {
    return std::array{field("minCriteriaMet", &EpsVsFcfDivergenceConfig::min_criteria_met),
                      field("maxDivergence", &EpsVsFcfDivergenceConfig::max_divergence)
                          .means("Largest |EPS - free cash flow per share| / EPS"),
                      field("fcfThreshold", &EpsVsFcfDivergenceConfig::fcf_threshold)
                          .means("Least free cash flow per share")};
  }
  // The defaults require 2 criteria, a divergence of at most 0.2, and a free cash flow per share
  // floor of 0.0.
  static EpsVsFcfDivergenceConfig defaults() { return {2u, 0.2, 0.0}; }
};

// ---------------------------------------------------------------------------
// Margin trends, growth and expenses (each judged from one filing's levels).

struct OperatingLeverageConfig {
  std::optional<std::uint32_t> min_criteria_met;
  // Despite the field name, this is a floor on costs and expenses / revenue. Costs of 160 on
  // revenue of 100 give 1.6, which clears the default 1.5.
  std::optional<double> min_operating_leverage;
  std::optional<std::uint32_t> improving_periods;  // accepted

  static constexpr std::string_view name = "OperatingLeverageConfig";
  static constexpr auto fields() {
    return std::array{field("minCriteriaMet", &OperatingLeverageConfig::min_criteria_met),
                      field("minOperatingLeverage", &OperatingLeverageConfig::min_operating_leverage)
                          .means("Least costs and expenses / revenue"),
                      field("improvingPeriods", &OperatingLeverageConfig::improving_periods)
                          .means(velmora_core::kNoEffect)};
  }
  static OperatingLeverageConfig defaults() { return {2u, 1.5, 4u}; }
};

struct MarginExpansionConfig {
  std::optional<std::uint32_t> min_criteria_met;
  // This is a floor on a single filing's net margin level, not a change between filings. A net
  // margin of 0.06 exceeds the default 0.05.
  std::optional<double> margin_expansion_threshold;
  std::optional<std::uint32_t> periods;  // accepted

  static constexpr std::string_view name = "MarginExpansionConfig";
  static constexpr auto fields() {
    return std::array{field("minCriteriaMet", &MarginExpansionConfig::min_criteria_met),
                      field("marginExpansionThreshold", &MarginExpansionConfig::margin_expansion_threshold)
                          .means("Net margin must exceed this"),
                      field("periods", &MarginExpansionConfig::periods).means(velmora_core::kNoEffect)};
  }
  // Periods defaults to 20 but is inert. Only minCriteriaMet 2 and the 0.05 net margin floor
  // affect signals.
  static MarginExpansionConfig defaults() { return {2u, 0.05, 20u}; }
};

// The strategy's own record; the growth strategies read a record of the same
// keys under another name.
struct EbitdaGrowthVsCompetitionConfig {
  std::optional<std::uint32_t> min_criteria_met;
  // Despite the field name, this is read as a margin floor, not a growth rate. An EBITDA margin of
  // 0.08 clears the default 0.05.
  std::optional<double> growth_premium;
  std::optional<std::uint32_t> period;  // accepted

  static constexpr std::string_view name = "EbitdaGrowthVsCompetitionConfig";
  static constexpr auto fields() {
    return std::array{field("minCriteriaMet", &EbitdaGrowthVsCompetitionConfig::min_criteria_met),
                      field("growthPremium", &EbitdaGrowthVsCompetitionConfig::growth_premium)
                          .means("Least EBITDA margin (else operating margin)"),
                      field("period", &EbitdaGrowthVsCompetitionConfig::period).means(velmora_core::kNoEffect)};
  }
  static EbitdaGrowthVsCompetitionConfig defaults() { return {2u, 0.05, 5u}; }
};

struct ExpenseSurpriseConfig {
  std::optional<std::uint32_t> min_criteria_met;
  std::optional<double> expense_beat_threshold;  // accepted
  // One value bounds two margins. With the default 0.02, an operating margin of 0.03 passes its
  // criterion while a net margin of 0.01 fails its own.
  std::optional<double> margin_expansion_threshold;

  static constexpr std::string_view name = "ExpenseSurpriseConfig";
  static constexpr auto fields() {
    return std::array{field("minCriteriaMet", &ExpenseSurpriseConfig::min_criteria_met),
                      field("expenseBeatThreshold", &ExpenseSurpriseConfig::expense_beat_threshold)
                          .means(velmora_core::kNoEffect),
                      field("marginExpansionThreshold", &ExpenseSurpriseConfig::margin_expansion_threshold)
                          .means("Least operating margin and least net margin")};
  }
  // The expense beat value of 0.05 is published but inert. Only minCriteriaMet and the 0.02 margin
  // floor change signals.
  static ExpenseSurpriseConfig defaults() { return {2u, 0.05, 0.02}; }
};

// ---------------------------------------------------------------------------
// Capital spending, cash conversion and working capital.

struct CapexDisciplineConfig {
  std::optional<std::uint32_t> min_criteria_met;
  // Worked example: capital expenditure of 8 on revenue of 100 gives 0.08, within the default
  // largest value of 0.1.
  std::optional<double> max_capex_to_revenue;
  // Worked example: net income of 30 on capital expenditure of 20 gives 1.5, exactly the default
  // least value.
  std::optional<double> capex_efficiency_threshold;

  static constexpr std::string_view name = "CapexDisciplineConfig";
  static constexpr auto fields() {
    return std::array{field("minCriteriaMet", &CapexDisciplineConfig::min_criteria_met),
                      field("maxCapexToRevenue", &CapexDisciplineConfig::max_capex_to_revenue)
                          .means("Largest capital expenditure / revenue"),
                      field("capexEfficiencyThreshold", &CapexDisciplineConfig::capex_efficiency_threshold)
                          .means("Least net income / capital expenditure")};
  }
  static CapexDisciplineConfig defaults() { return {2u, 0.1, 1.5}; }
};

struct CccAnalysisConfig {
  std::optional<std::uint32_t> min_criteria_met;
  // The default is 30, and the cycle must be below it, so a cycle of 30 itself fails.
  std::optional<double> ccc_threshold;
  std::optional<std::uint32_t> improving_periods;  // accepted

  static constexpr std::string_view name = "CccAnalysisConfig";
  static constexpr auto fields() {
    return std::array{field("minCriteriaMet", &CccAnalysisConfig::min_criteria_met),
                      field("cccThreshold", &CccAnalysisConfig::ccc_threshold)
                          .means("Cash conversion cycle must be below this"),
                      field("improvingPeriods", &CccAnalysisConfig::improving_periods).means(velmora_core::kNoEffect)};
  }
  static CccAnalysisConfig defaults() { return {2u, 30.0, 4u}; }
};

struct CccCheckConfig {
  std::optional<std::uint32_t> min_criteria_met;
  std::optional<double> max_cash_conversion_cycle;
  // Worked example: a cycle that falls from 70 to 62 has fallen by 8, which meets the default 5.
  // The 62 is still not below the default 60 limit, so that criterion fails.
  std::optional<double> min_improvement;

  static constexpr std::string_view name = "CccCheckConfig";
  static constexpr auto fields() {
    return std::array{field("minCriteriaMet", &CccCheckConfig::min_criteria_met),
                      field("maxCashConversionCycle", &CccCheckConfig::max_cash_conversion_cycle)
                          .means("Cash conversion cycle must be below this"),
                      field("minImprovement", &CccCheckConfig::min_improvement)
                          .means("Least fall of the cycle since the previous filing")};
  }
  static CccCheckConfig defaults() { return {2u, 60.0, 5.0}; }
};

struct WorkingCapitalEfficiencyConfig {
  std::optional<std::uint32_t> min_criteria_met;
  std::optional<double> current_ratio_threshold;
  // The default of 0.0 is a floor on working capital itself, not on a ratio.
  std::optional<double> working_capital_threshold;
  // Worked example: revenue of 500 on working capital of 200 gives 2.5, which clears the default
  // 2.0.
  std::optional<double> turnover_threshold;

  static constexpr std::string_view name = "WorkingCapitalEfficiencyConfig";
  static constexpr auto fields() {
    return std::array{field("minCriteriaMet", &WorkingCapitalEfficiencyConfig::min_criteria_met),
                      field("currentRatioThreshold", &WorkingCapitalEfficiencyConfig::current_ratio_threshold)
                          .means("Least current ratio"),
                      field("workingCapitalThreshold", &WorkingCapitalEfficiencyConfig::working_capital_threshold)
                          .means("Least working capital"),
                      field("turnoverThreshold", &WorkingCapitalEfficiencyConfig::turnover_threshold)
                          .means("Least revenue / working capital")};
  }
  static WorkingCapitalEfficiencyConfig defaults() { return {2u, 1.5, 0.0, 2.0}; }
};

// ---------------------------------------------------------------------------
// Efficiency, size, productivity and research spending.

struct RevenueAssetsEfficiencyConfig {
  std::optional<std::uint32_t> min_criteria_met;
  // Worked example: revenue of 60 on total assets of 100 gives 0.6, which clears the default 0.5.
  // The strategy's third criterion, asset turnover above 1.0, has no field here and cannot be
  // configured.
  std::optional<double> revenue_to_assets_threshold;
  std::optional<std::uint32_t> improving_periods;  // accepted

  static constexpr std::string_view name = "RevenueAssetsEfficiencyConfig";
  static constexpr auto fields() {
    return std::array{field("minCriteriaMet", &RevenueAssetsEfficiencyConfig::min_criteria_met),
                      field("revenueToAssetsThreshold", &RevenueAssetsEfficiencyConfig::revenue_to_assets_threshold)
                          .means("Least revenue / total assets"),
                      field("improvingPeriods", &RevenueAssetsEfficiencyConfig::improving_periods)
                          .means(velmora_core::kNoEffect)};
  }
  static RevenueAssetsEfficiencyConfig defaults() { return {2u, 0.5, 4u}; }
};

struct RevenueDiversificationConfig {
  std::optional<std::uint32_t> min_criteria_met;
  // Despite the field name, this is a floor on market capitalisation. Only a market cap greater
  // than the default 0.3 passes.
  std::optional<double> max_revenue_concentration;
  // Despite the field name, this is a floor on total assets. Only total assets greater than the
  // default 1000 pass.
  std::optional<double> min_customer_count;

  static constexpr std::string_view name = "RevenueDiversificationConfig";
  static constexpr auto fields() {
    return std::array{field("minCriteriaMet", &RevenueDiversificationConfig::min_criteria_met),
                      field("maxRevenueConcentration", &RevenueDiversificationConfig::max_revenue_concentration)
                          .means("Market cap must exceed this"),
                      field("minCustomerCount", &RevenueDiversificationConfig::min_customer_count)
                          .means("Total assets must exceed this")};
  }
  static RevenueDiversificationConfig defaults() { return {2u, 0.3, 1000.0}; }
};

struct RevenuePerEmployeeConfig {
  std::optional<std::uint32_t> min_criteria_met;
  // This is held against total revenue, since no headcount is read. Revenue of 250000 exceeds the
  // default 200000.
  std::optional<double> revenue_per_employee_threshold;
  std::optional<std::uint32_t> improving_periods;  // accepted

  static constexpr std::string_view name = "RevenuePerEmployeeConfig";
  static constexpr auto fields() {
    return std::array{
        field("minCriteriaMet", &RevenuePerEmployeeConfig::min_criteria_met),
        field("revenuePerEmployeeThreshold", &RevenuePerEmployeeConfig::revenue_per_employee_threshold)
            .means("Revenue must exceed this"),
        field("improvingPeriods", &RevenuePerEmployeeConfig::improving_periods).means(velmora_core::kNoEffect)};
  }
  static RevenuePerEmployeeConfig defaults() { return {2u, 200000.0, 4u}; }
};

struct RndIntensityConfig {
  std::optional<std::uint32_t> min_criteria_met;
  std::optional<double> min_rnd_intensity;
  std::optional<double> max_rnd_intensity;

  static constexpr std::string_view name = "RndIntensityConfig";
  static constexpr auto fields() {
    return std::array{field("minCriteriaMet", &RndIntensityConfig::min_criteria_met),
                      field("minRndIntensity", &RndIntensityConfig::min_rnd_intensity)
                          .means("Lower end of the band R&D / revenue must lie in"),
                      field("maxRndIntensity", &RndIntensityConfig::max_rnd_intensity)
                          .means("Upper end of the band R&D / revenue must lie in")};
  }
  // Worked example: R&D of 12 on revenue of 100 gives 0.12, inside the default band from 0.05 to
  // 0.2. Both ends of the band count as inside, and 0.25 falls outside.
  static RndIntensityConfig defaults() { return {2u, 0.05, 0.2}; }
};

}  // namespace strategies_core::fundamentals::quality
