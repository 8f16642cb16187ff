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

SignalSeries dupont_roe_strategy(std::span<const FundamentalPoint> points, const DupontRoeConfig& config) {
  const auto cfg = resolved(config);
  return per_filing(points, [&](const FundamentalPointData& d) {
    // The equity multiplier as 1 + liabilities / equity (total assets are
    // not read).
    const Figure leverage = ratio(d.total_liabilities, d.shareholders_equity);
    // ROE and net margin both divide net income, by equity and by revenue respectively; asset
    // turnover is read straight from the filing.
    return checklist({above(ratio(d.net_income, d.shareholders_equity), *cfg.min_roe),
                      above(margin(d.net_income, d), *cfg.min_net_margin),
                      above(d.asset_turnover, *cfg.min_asset_turnover),
                      leverage && 1.0 + *leverage < *cfg.max_equity_multiplier},
                     *cfg.min_criteria_met);
  });
}

SignalSeries return_on_capital_strategy(std::span<const FundamentalPoint> points,
                                        const ReturnOnCapitalConfig& config) {
  const auto cfg = resolved(config);
  return per_filing(points, [&](const FundamentalPointData& d) {
    // Invested capital for total assets 1000, cash 100 and current liabilities 200 is 700, so
    // operating income 140 gives a return of 0.2, which is then tested against `roic_threshold`.
    return checklist({above(ratio(d.net_income, d.shareholders_equity), *cfg.roe_threshold),
                      above(ratio(d.net_income, d.total_assets), *cfg.roa_threshold),
                      above(ratio(d.operating_income, invested_capital(d)), *cfg.roic_threshold)},
                     *cfg.min_criteria_met);
  });
}

SignalSeries roic_durability_sweep_strategy(std::span<const FundamentalPoint> points,
                                            const RoicDurabilityConfig& config) {
  const auto cfg = resolved(config);
  return per_filing(points, [&](const FundamentalPointData& d) {
    // Only the ROIC test uses a configured threshold. The other three just ask for a positive
    // return on equity, operating income and net income, so with positive equity a net loss fails
    // two of the four.
    return checklist({above(ratio(d.operating_income, invested_capital(d)), *cfg.min_roic_threshold),
                      above(ratio(d.net_income, d.shareholders_equity), 0.0), above(d.operating_income, 0.0),
                      above(d.net_income, 0.0)},
                     *cfg.min_criteria_met);
  });
}

}  // namespace strategies_core::fundamentals::quality
