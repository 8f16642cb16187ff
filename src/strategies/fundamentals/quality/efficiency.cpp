// Asset efficiency, size as a proxy for diversification, revenue size as a
// proxy for productivity, and research spending against revenue and
// operating income.
#include "strategies/fundamentals/quality/quality.hpp"
#include "strategies/fundamentals/quality/rules.hpp"

namespace strategies_core::fundamentals::quality {

using detail::above;
using detail::Figure;
using detail::FundamentalPointData;
using detail::margin;
using detail::per_filing;

SignalSeries revenue_assets_efficiency_strategy(std::span<const FundamentalPoint> points,
                                                const RevenueAssetsEfficiencyConfig& config) {
  const auto cfg = resolved(config);
  return per_filing(points, [&](const FundamentalPointData& d) {
    // The third criterion reads the filing's own asset turnover.
    return checklist({above(ratio(d.revenue, d.total_assets, true), *cfg.revenue_to_assets_threshold),
                      above(d.revenue, 0.0), above(d.asset_turnover, 1.0)},
                     *cfg.min_criteria_met);
  });
}

SignalSeries revenue_diversification_proxy_strategy(std::span<const FundamentalPoint> points,
                                                    const RevenueDiversificationConfig& config) {
  const auto cfg = resolved(config);
  return per_filing(points, [&](const FundamentalPointData& d) {
    // A filing holds no customer or segment figures: the thresholds apply to
    // total assets and market capitalisation instead.
    return checklist({above(d.revenue, 0.0), above(d.total_assets, *cfg.min_customer_count),
                      above(d.market_cap, *cfg.max_revenue_concentration)},
                     *cfg.min_criteria_met);
  });
}

SignalSeries revenue_per_employee_strategy(std::span<const FundamentalPoint> points,
                                           const RevenuePerEmployeeConfig& config) {
  const auto cfg = resolved(config);
  return per_filing(points, [&](const FundamentalPointData& d) {
    // No headcount is filed: revenue itself is held against the threshold.
    return checklist({above(d.revenue, *cfg.revenue_per_employee_threshold), above(d.operating_income, 0.0),
                      above(d.net_income, 0.0)},
                     *cfg.min_criteria_met);
  });
}

SignalSeries rnd_intensity_tracker_strategy(std::span<const FundamentalPoint> points,
                                            const RndIntensityConfig& config) {
  const auto cfg = resolved(config);
  const double low = *cfg.min_rnd_intensity;
  const double high = *cfg.max_rnd_intensity;
  return per_filing(points, [&](const FundamentalPointData& d) {
    const Figure& rnd = d.research_and_development_expenses;
    const Figure intensity = margin(rnd, d);
    // Both bounds of the band are inclusive.
    const bool in_band = intensity && low <= *intensity && *intensity <= high;
    // Operating income above research spending, each counting 0 when absent.
    const bool covered = d.operating_income.value_or(0.0) > rnd.value_or(0.0);
    return checklist({in_band, above(rnd, 0.0), covered}, *cfg.min_criteria_met);
  });
}

}  // namespace strategies_core::fundamentals::quality
