// Returns on capital: the DuPont breakdown, return thresholds on equity,
// assets and invested capital, and the invested-capital durability sweep.
// Invested capital is total assets less cash (0 when absent) less current
// liabilities.
#include "strategies/fundamentals/quality/quality.hpp"
#include "strategies/fundamentals/quality/rules.hpp"

namespace strategies_core::fundamentals::quality {

using detail::above;
using detail::Figure;
using detail::FundamentalPointData;
using detail::invested_capital;
using detail::margin;
using detail::per_filing;

struct DupontRoeStrategy : Fundamental {
  static constexpr auto run = &dupont_roe_strategy;
  static constexpr std::string_view function = "dupont_roe_strategy";
  static constexpr std::string_view id = "dupont-roe-analysis";
  static constexpr std::string_view name = "DuPont ROE Analysis";
  static constexpr std::string_view description = "ROE breakdown: profitability, efficiency, leverage";
};
const FundamentalDescriptor& dupont_roe_strategy_declaration() { return describe<DupontRoeStrategy>(); }

SignalSeries dupont_roe_strategy(std::span<const FundamentalPoint> points, const DupontRoeConfig& config) {
  const auto cfg = resolved(config);
  return per_filing(points, [&](const FundamentalPointData& d) {
    // The equity multiplier as 1 + liabilities / equity (total assets are
    // not read).
    const Figure leverage = ratio(d.total_liabilities, d.shareholders_equity);
    return checklist({above(ratio(d.net_income, d.shareholders_equity), *cfg.min_roe),
                      above(margin(d.net_income, d), *cfg.min_net_margin),
                      above(d.asset_turnover, *cfg.min_asset_turnover),
                      leverage && 1.0 + *leverage < *cfg.max_equity_multiplier},
                     *cfg.min_criteria_met);
  });
}

struct ReturnOnCapitalStrategy : Fundamental {
  static constexpr auto run = &return_on_capital_strategy;
  static constexpr std::string_view function = "return_on_capital_strategy";
  static constexpr std::string_view id = "return-on-capital-metrics";
  static constexpr std::string_view name = "Return on Capital Metrics";
  static constexpr std::string_view description = "ROE, ROA, ROIC threshold";
};
const FundamentalDescriptor& return_on_capital_strategy_declaration() { return describe<ReturnOnCapitalStrategy>(); }

SignalSeries return_on_capital_strategy(std::span<const FundamentalPoint> points,
                                        const ReturnOnCapitalConfig& config) {
  const auto cfg = resolved(config);
  return per_filing(points, [&](const FundamentalPointData& d) {
    return checklist({above(ratio(d.net_income, d.shareholders_equity), *cfg.roe_threshold),
                      above(ratio(d.net_income, d.total_assets), *cfg.roa_threshold),
                      above(ratio(d.operating_income, invested_capital(d)), *cfg.roic_threshold)},
                     *cfg.min_criteria_met);
  });
}

struct RoicDurabilitySweepStrategy : Fundamental {
  static constexpr auto run = &roic_durability_sweep_strategy;
  static constexpr std::string_view function = "roic_durability_sweep_strategy";
  static constexpr std::string_view id = "roic-durability-sweep";
  static constexpr std::string_view name = "ROIC Durability Sweep";
  static constexpr std::string_view description = "ROIC consistency and trend";
  static constexpr std::array<std::string_view, 2> timeframes{"1m", "1y"};
};
const FundamentalDescriptor& roic_durability_sweep_strategy_declaration() {
  return describe<RoicDurabilitySweepStrategy>();
}

SignalSeries roic_durability_sweep_strategy(std::span<const FundamentalPoint> points,
                                            const RoicDurabilityConfig& config) {
  const auto cfg = resolved(config);
  return per_filing(points, [&](const FundamentalPointData& d) {
    return checklist({above(ratio(d.operating_income, invested_capital(d)), *cfg.min_roic_threshold),
                      above(ratio(d.net_income, d.shareholders_equity), 0.0), above(d.operating_income, 0.0),
                      above(d.net_income, 0.0)},
                     *cfg.min_criteria_met);
  });
}

}  // namespace strategies_core::fundamentals::quality
