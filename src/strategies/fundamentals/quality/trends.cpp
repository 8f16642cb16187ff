// Operating leverage, margin expansion, EBITDA growth against peers and
// expense surprises. Each filing is judged from its own margin and cost
// levels: no filing is compared with another, and the period fields of the
// configurations are only read.
#include "strategies/fundamentals/growth/configs.hpp"
#include "strategies/fundamentals/quality/quality.hpp"
#include "strategies/fundamentals/quality/rules.hpp"

namespace strategies_core::fundamentals::quality {

using detail::above;
using detail::ebitda_or_operating_margin;
using detail::Figure;
using detail::FundamentalPointData;
using detail::margin;
using detail::per_filing;

struct OperatingLeverageTrendStrategy : Fundamental {
  static constexpr auto run = &operating_leverage_trend_strategy;
  static constexpr std::string_view function = "operating_leverage_trend_strategy";
  static constexpr std::string_view id = "operating-leverage-trend";
  static constexpr std::string_view name = "Operating Leverage Trend";
  static constexpr std::string_view description = "Operating leverage level";
};
const FundamentalDescriptor& operating_leverage_trend_strategy_declaration() {
  return describe<OperatingLeverageTrendStrategy>();
}

SignalSeries operating_leverage_trend_strategy(std::span<const FundamentalPoint> points,
                                               const OperatingLeverageConfig& config) {
  const auto cfg = resolved(config);
  return per_filing(points, [&](const FundamentalPointData& d) {
    return checklist({above(ratio(d.operating_income, d.revenue, true), 0.0), above(d.operating_income, 0.0),
                      above(ratio(d.cost_and_expenses, d.revenue, true), *cfg.min_operating_leverage)},
                     *cfg.min_criteria_met);
  });
}

struct FiveYearMarginExpansionStrategy : Fundamental {
  static constexpr auto run = &five_year_margin_expansion_strategy;
  static constexpr std::string_view function = "five_year_margin_expansion_strategy";
  static constexpr std::string_view id = "five-year-margin-expansion";
  static constexpr std::string_view name = "Five-Year Margin Expansion";
  static constexpr std::string_view description = "Net margin expansion over 5 years";
};
const FundamentalDescriptor& five_year_margin_expansion_strategy_declaration() {
  return describe<FiveYearMarginExpansionStrategy>();
}

SignalSeries five_year_margin_expansion_strategy(std::span<const FundamentalPoint> points,
                                                 const MarginExpansionConfig& config) {
  const auto cfg = resolved(config);
  return per_filing(points, [&](const FundamentalPointData& d) {
    // A net margin that cannot be formed counts 0 against the threshold.
    const Figure net_margin = margin(d.net_income, d);
    return checklist({above(net_margin, 0.0), net_margin.value_or(0.0) > *cfg.margin_expansion_threshold,
                      above(d.operating_income, 0.0)},
                     *cfg.min_criteria_met);
  });
}

struct EbitdaGrowthVsCompetitionStrategy : Fundamental {
  static constexpr auto run = &ebitda_growth_vs_competition_strategy;
  static constexpr std::string_view function = "ebitda_growth_vs_competition_strategy";
  static constexpr std::string_view id = "ebitda-growth-vs-competition";
  static constexpr std::string_view name = "EBITDA Growth vs. Competitors";
  static constexpr std::string_view description = "EBITDA growth exceeds peers";
  using Published = growth::CompetitionChecklistDefaults;
};
const FundamentalDescriptor& ebitda_growth_vs_competition_strategy_declaration() {
  return describe<EbitdaGrowthVsCompetitionStrategy>();
}

SignalSeries ebitda_growth_vs_competition_strategy(std::span<const FundamentalPoint> points,
                                                   const EbitdaGrowthVsCompetitionConfig& config) {
  const auto cfg = resolved(config);
  return per_filing(points, [&](const FundamentalPointData& d) {
    return checklist({above(d.ebitda, 0.0), above(ebitda_or_operating_margin(d), *cfg.growth_premium),
                      above(margin(d.operating_income, d), 0.0)},
                     *cfg.min_criteria_met);
  });
}

struct ExpenseSurpriseDetectorStrategy : Fundamental {
  static constexpr auto run = &expense_surprise_detector_strategy;
  static constexpr std::string_view function = "expense_surprise_detector_strategy";
  static constexpr std::string_view id = "expense-surprise-detector";
  static constexpr std::string_view name = "Expense Surprise Detector";
  static constexpr std::string_view description = "Expense beat expectations";
  static constexpr std::array<std::string_view, 2> timeframes{"1m", "3m"};
};
const FundamentalDescriptor& expense_surprise_detector_strategy_declaration() {
  return describe<ExpenseSurpriseDetectorStrategy>();
}

SignalSeries expense_surprise_detector_strategy(std::span<const FundamentalPoint> points,
                                                const ExpenseSurpriseConfig& config) {
  const auto cfg = resolved(config);
  const double threshold = *cfg.margin_expansion_threshold;
  return per_filing(points, [&](const FundamentalPointData& d) {
    return checklist({above(margin(d.operating_income, d), threshold), above(margin(d.net_income, d), threshold),
                      above(d.operating_cash_flow, 0.0)},
                     *cfg.min_criteria_met);
  });
}

}  // namespace strategies_core::fundamentals::quality
