// Screens over factor values and the magic formula.
#include "strategies/fundamentals/growth/growth.hpp"
#include "strategies/fundamentals/growth/rules.hpp"

namespace strategies_core::fundamentals {

using namespace growth::detail;

namespace growth {

struct PegStrategy : Fundamental {
  static constexpr auto run = &peg_strategy;
  static constexpr std::string_view function = "peg_strategy";
  static constexpr std::string_view id = "peg-ratio-analysis";
  static constexpr std::string_view name = "PEG Ratio Analysis";
  static constexpr std::string_view description = "PEG ratio below threshold";
};
const FundamentalDescriptor& peg_strategy_declaration() { return describe<PegStrategy>(); }

SignalSeries peg_strategy(std::span<const FactorPoint> factors, const PegConfig& config) {
  const double ceiling = *resolved(config).max_peg_ratio;
  return per_value(factors, [&](double v) { return v > 0.0 && v < ceiling; });
}

}  // namespace growth

namespace composite {

struct AltmanZScoreStrategy : Fundamental {
  static constexpr auto run = &altman_z_score_strategy;
  static constexpr std::string_view function = "altman_z_score_strategy";
  static constexpr std::string_view id = "altman-z-score";
  static constexpr std::string_view name = "Altman Z-Score Bankruptcy Prediction";
  static constexpr std::string_view description = "Invests in companies with low bankruptcy risk";
};
const FundamentalDescriptor& altman_z_score_strategy_declaration() { return describe<AltmanZScoreStrategy>(); }

SignalSeries altman_z_score_strategy(std::span<const FactorPoint> factors, const AltmanZScoreConfig& config) {
  const double threshold = *resolved(config).z_score_threshold;
  return per_value(factors, [&](double v) { return v > threshold; });
}

struct PiotroskiStrategy : Fundamental {
  static constexpr auto run = &piotroski_strategy;
  static constexpr std::string_view function = "piotroski_strategy";
  static constexpr std::string_view id = "piotroski-f-score";
  static constexpr std::string_view name = "Piotroski F-Score Quality";
  static constexpr std::string_view description = "Companies with F-Score >= 7";
};
const FundamentalDescriptor& piotroski_strategy_declaration() { return describe<PiotroskiStrategy>(); }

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

struct MagicFormulaStrategy : Fundamental {
  static constexpr auto run = &magic_formula_strategy;
  static constexpr std::string_view function = "magic_formula_strategy";
  static constexpr std::string_view id = "magic-formula";
  static constexpr std::string_view name = "Magic Formula Investing";
  static constexpr std::string_view description = "High earnings yield and return on capital";
};
const FundamentalDescriptor& magic_formula_strategy_declaration() { return describe<MagicFormulaStrategy>(); }

SignalSeries magic_formula_strategy(std::span<const FundamentalPoint> points, const MagicFormulaConfig& config) {
  const auto cfg = resolved(config);
  return magic_formula(points, *cfg.earnings_yield_threshold, *cfg.return_on_capital_threshold);
}

struct JoelGreenblattStrategy : Fundamental {
  static constexpr auto run = &joel_greenblatt_strategy;
  static constexpr std::string_view function = "joel_greenblatt_strategy";
  static constexpr std::string_view id = "joel-greenblatt-magic-formula";
  static constexpr std::string_view name = "Joel Greenblatt Magic Formula";
  static constexpr std::string_view description = "Greenblatt's magic formula";
};
const FundamentalDescriptor& joel_greenblatt_strategy_declaration() { return describe<JoelGreenblattStrategy>(); }

SignalSeries joel_greenblatt_strategy(std::span<const FundamentalPoint> points, const JoelGreenblattConfig& config) {
  const auto cfg = resolved(config);
  return magic_formula(points, *cfg.earnings_yield_threshold, *cfg.return_on_capital_threshold);
}

}  // namespace composite

}  // namespace strategies_core::fundamentals
