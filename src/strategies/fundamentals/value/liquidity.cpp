// Balance-sheet liquidity checklists of three criteria each.
#include "strategies/fundamentals/value/rules.hpp"
#include "strategies/fundamentals/value/value.hpp"

namespace strategies_core::fundamentals::value {

using detail::above;
using detail::below;
using detail::Figure;
using detail::FundamentalPointData;
using detail::per_filing;
using detail::positive_working_capital;

namespace {

// Fixed floors that no configuration can change; each one is passed to above against a ratio built
// per filing.
constexpr double kMinCashToAssets = 0.1;
// Operating income over interest expense must clear this for the third criterion of the net-cash
// checklist.
constexpr double kMinInterestCover = 5.0;
// Compared with the quick ratio after the stress factor, not with the raw quick ratio.
constexpr double kMinStressedQuickRatio = 1.0;
constexpr double kMinCashRatio = 0.5;

}  // namespace

// Three criteria per filing, and checklist compares their count with min_criteria_met: net cash or
// moderate leverage, cash against total assets, and interest cover.
SignalSeries net_cash_position_toggle_strategy(std::span<const FundamentalPoint> points,
                                               const NetCashPositionToggleConfig& config) {
  const auto cfg = resolved(config);
  const double min_net_cash = *cfg.min_net_cash;
  const double max_debt_to_equity = *cfg.max_debt_to_equity;
  return per_filing(points, [&](const FundamentalPointData& d) {
    // Net cash or moderate leverage: one point even when both hold.
    const bool net_cash =
        d.cash_and_equivalents && d.total_debt && *d.cash_and_equivalents - *d.total_debt > min_net_cash;
    // The debt-to-equity cap is applied to total liabilities over shareholders' equity, not to
    // total debt.
    const bool moderate = below(ratio(d.total_liabilities, d.shareholders_equity), max_debt_to_equity);
    // Either branch earns the first point. Net cash passing with leverage failing counts 1, and
    // both passing still counts only 1.
    return checklist({net_cash || moderate,
                      above(ratio(d.cash_and_equivalents, d.total_assets, true), kMinCashToAssets),
                      above(ratio(d.operating_income, d.interest_expense), kMinInterestCover)},
                     *cfg.min_criteria_met);
  });
}

SignalSeries quick_ratio_stress_test_strategy(std::span<const FundamentalPoint> points,
                                              const QuickRatioStressTestConfig& config) {
  const auto cfg = resolved(config);
  const double min_ratio = *cfg.min_quick_ratio;
  // A reduction of 0.3 gives a factor of 0.7, so a quick ratio of 1.5 stresses to 1.05 and clears
  // the floor of 1.0.
  const double stress_factor = 1.0 - *cfg.stress_reduction;
  return per_filing(points, [&](const FundamentalPointData& d) {
    // Current assets over current liabilities, with no inventory taken out. When this is absent
    // the stressed figure is absent as well, so both criteria fail.
    const Figure quick = ratio(d.current_assets, d.current_liabilities, true);
    const Figure stressed = quick ? Figure(*quick * stress_factor) : std::nullopt;
    return checklist({above(quick, min_ratio), above(stressed, kMinStressedQuickRatio),
                      above(ratio(d.cash_and_equivalents, d.current_liabilities, true), kMinCashRatio)},
                     *cfg.min_criteria_met);
  });
}

SignalSeries working_capital_health_strategy(std::span<const FundamentalPoint> points,
                                             const WorkingCapitalHealthConfig& config) {
  const auto cfg = resolved(config);
  const double min_current_ratio = *cfg.min_current_ratio;
  const double min_to_assets = *cfg.min_working_capital_to_assets;
  return per_filing(points, [&](const FundamentalPointData& d) {
    // Here a negative current liabilities figure still gives a (negative) ratio.
    const Figure working_capital = d.current_assets && d.current_liabilities
                                       ? Figure(*d.current_assets - *d.current_liabilities)
                                       : std::nullopt;
    // Positive working capital needs both figures present. The ratio to total assets uses the
    // working capital computed above, which is absent when either figure is missing.
    return checklist({above(ratio(d.current_assets, d.current_liabilities), min_current_ratio),
                      positive_working_capital(d),
                      above(ratio(working_capital, d.total_assets, true), min_to_assets)},
                     *cfg.min_criteria_met);
  });
}

}  // namespace strategies_core::fundamentals::value
