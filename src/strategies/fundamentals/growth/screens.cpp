// Screens over factor values and the magic formula.
#include "strategies/fundamentals/growth/growth.hpp"
#include "strategies/fundamentals/growth/rules.hpp"

namespace strategies_core::fundamentals {

using namespace growth::detail;

namespace growth {

SignalSeries peg_strategy(std::span<const FactorPoint> factors, const PegConfig& config) {
  const double ceiling = *resolved(config).max_peg_ratio;
  return per_value(factors, [&](double v) { return v > 0.0 && v < ceiling; });
}

}  // namespace growth

namespace composite {

SignalSeries altman_z_score_strategy(std::span<const FactorPoint> factors, const AltmanZScoreConfig& config) {
  const double threshold = *resolved(config).z_score_threshold;
  return per_value(factors, [&](double v) { return v > threshold; });
}

SignalSeries piotroski_strategy(std::span<const FactorPoint> factors, const PiotroskiConfig& config) {
  const double threshold = static_cast<double>(*resolved(config).f_score_threshold);
  return per_value(factors, [&](double v) { return v >= threshold; });
}

namespace {

// Earnings per share over the price per share (market value over a positive
// share count); none when the price is not positive.
Figure earnings_yield(const FundamentalPointData& d) {
  if (!d.eps || !d.market_cap || !d.shares_outstanding || !(*d.shares_outstanding > 0.0)) return std::nullopt;
  const double price = *d.market_cap / *d.shares_outstanding;
  if (!(price > 0.0)) return std::nullopt;
  return *d.eps / price;
}

// Operating income over capital (assets less cash less current
// liabilities, an absent cash counting 0); the capital keeps its sign and
// only 0 is refused.
Figure return_on_capital(const FundamentalPointData& d) {
  if (!d.total_assets || !d.current_liabilities || !d.operating_income) return std::nullopt;
  const double capital = *d.total_assets - or_zero(d.cash_and_equivalents) - *d.current_liabilities;
  if (capital == 0.0) return std::nullopt;
  return *d.operating_income / capital;
}

SignalSeries magic_formula(std::span<const FundamentalPoint> points, double min_yield, double min_return) {
  return per_filing(points, [&](const FundamentalPointData& d) {
    return above(earnings_yield(d), min_yield) && above(return_on_capital(d), min_return);
  });
}

}  // namespace

SignalSeries magic_formula_strategy(std::span<const FundamentalPoint> points, const MagicFormulaConfig& config) {
  const auto cfg = resolved(config);
  return magic_formula(points, *cfg.earnings_yield_threshold, *cfg.return_on_capital_threshold);
}

SignalSeries joel_greenblatt_strategy(std::span<const FundamentalPoint> points, const JoelGreenblattConfig& config) {
  const auto cfg = resolved(config);
  return magic_formula(points, *cfg.earnings_yield_threshold, *cfg.return_on_capital_threshold);
}

}  // namespace composite

}  // namespace strategies_core::fundamentals
