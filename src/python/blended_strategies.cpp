// Module functions of the blended and portfolio strategies: each reads its
// record lists (or price matrix) and configuration through the fundamental
// strategy road and runs its core operation.
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "python/families.hpp"
#include "python/module_order.hpp"
#include "python/fundamental_road.hpp"
#include "python/validation.hpp"
#include "strategies/fundamentals/blended/portfolio.hpp"
#include "strategies/fundamentals/blended/strategies.hpp"

namespace velmora::families {
namespace {

namespace vs = strategies_core::velmoras::strategies;
namespace vp = strategies_core::velmoras::portfolio;
using records::Bar;
using records::FactorPoint;
using records::OnChainDataPoint;
using records::PredictionMarketPoint;
using fundamentals::ConfigOf;  // the configuration record an operation reads
using fundamentals::priced_screen;  // filings against price bars

// Two record lists, read and then refused when empty in parameter order.
template <auto Operation, class First, FixedString FirstName, class Second, FixedString SecondName>
PyObject* two_lists(Arg<FirstName, Records> first, Arg<SecondName, Records> second, Arg<"config", OptJson> config) {
  using C = ConfigOf<Operation>;
  return fundamentals::screen2<First, Second, C>(
      std::move(first), FirstName.view(), std::move(second), SecondName.view(), std::move(config),
      [](std::span<const First> a, std::span<const Second> b, const C& cfg) { return Operation(a, b, cfg); });
}

// A matrix of closes, one row per asset.
template <auto Operation>
PyObject* price_rows(Arg<"closes", Matrix> closes, Arg<"config", OptJson> config) {
  using C = ConfigOf<Operation>;
  return fundamentals::allocate<C>(std::move(closes), "closes", std::move(config),
                                   [](vp::PriceRows rows, const C& cfg) { return Operation(rows, cfg); });
}

PyObject* multi_factor_strategy(Arg<"value_factors", Records> value_factors,
                                Arg<"quality_factors", Records> quality_factors,
                                Arg<"momentum_factors", Records> momentum_factors, Arg<"prices", Records> prices,
                                Arg<"config", OptJson> config) {
  auto value = records::read_records<FactorPoint>(std::move(value_factors), "value_factors");
  if (!value) return nullptr;
  auto quality = records::read_records<FactorPoint>(std::move(quality_factors), "quality_factors");
  if (!quality) return nullptr;
  auto momentum = records::read_records<FactorPoint>(std::move(momentum_factors), "momentum_factors");
  if (!momentum) return nullptr;
  auto bars = records::read_records<Bar>(std::move(prices), "prices");
  if (!bars) return nullptr;
  if (!records::check_non_empty({{value->size(), "value_factors"},
                                 {quality->size(), "quality_factors"},
                                 {momentum->size(), "momentum_factors"}})) {
    return nullptr;
  }
  if (auto message = validation::validate_non_empty(bars->size(), "prices")) return convert::err(*message);
  auto cfg = fundamentals::read_strategy_config<vp::MultiFactorConfig>(std::move(config));
  if (!cfg) return nullptr;
  auto weights = vp::multi_factor_strategy(*value, *quality, *momentum, *bars, *cfg);
  if (!weights) return convert::err(weights.error());
  return convert::f64_out(std::move(*weights));
}

}  // namespace

std::span<const Binding> blended_strategies() {
  return order::table<order::Family::blended_strategies,
      order::Row<"qarp_strategy(points, prices, config=None)", &priced_screen<&vs::qarp_strategy>>,
      order::Row<"composite_value_momentum_strategy(points, prices, config=None)",
                  &priced_screen<&vs::composite_value_momentum_strategy>>,
      order::Row<"velmora_value_momentum_strategy(points, prices, config=None)",
                  &priced_screen<&vs::velmora_value_momentum_strategy>>,
      order::Row<"growth_quality_strategy(points, prices, config=None)", &priced_screen<&vs::growth_quality_strategy>>,
      order::Row<"value_momentum_pattern_strategy(points, prices, config=None)",
                  &priced_screen<&vs::value_momentum_pattern_strategy>>,
      order::Row<"multi_factor_value_strategy(points, prices, config=None)",
                  &priced_screen<&vs::multi_factor_value_strategy>>,
      order::Row<"alternative_data_strategy(on_chain_data, prediction_data, config=None)",
                  &two_lists<&vs::alternative_data_strategy, OnChainDataPoint, "on_chain_data", PredictionMarketPoint,
                      "prediction_data">>,
      order::Row<"event_driven_strategy(prediction_data, prices, config=None)",
                  &two_lists<&vs::event_driven_strategy, PredictionMarketPoint, "prediction_data", Bar, "prices">>,
      order::Row<"on_chain_confirmation_strategy(on_chain_data, prices, config=None)",
                  &two_lists<&vs::on_chain_confirmation_strategy, OnChainDataPoint, "on_chain_data", Bar, "prices">>,
      order::Row<"multi_factor_strategy(value_factors, quality_factors, momentum_factors, prices, config=None)",
                  &multi_factor_strategy>,
      order::Row<"risk_parity_strategy(closes, config=None)", &price_rows<&vp::risk_parity_strategy>>,
      order::Row<"dual_momentum_strategy(closes, config=None)", &price_rows<&vp::dual_momentum_strategy>>>();
}

}  // namespace velmora::families
