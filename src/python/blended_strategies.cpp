// Module functions of the blended and portfolio strategies, derived from
// their definitions: each reads its record lists (or price matrix) and
// configuration through the fundamental strategy path and runs its core
// operation. The multi-factor portfolio keeps its own body (four lists, the
// prices refused with the validation message, errors as values).
#include <span>
#include <utility>

#include "python/families.hpp"
#include "python/fundamental_io.hpp"
#include "python/module_order.hpp"
#include "python/validation.hpp"
#include "strategies/fundamentals/blended/family.hpp"

namespace velmora::families {
namespace {

namespace vs = strategies_core::velmoras::strategies;
namespace vp = strategies_core::velmoras::portfolio;
using records::Bar;
using records::FactorPoint;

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
                      fundamentals::Declared<vs::Family,
                                             fundamentals::HandWritten<vp::MultiFactorStrategy, &multi_factor_strategy>>>();
}

}  // namespace velmora::families
