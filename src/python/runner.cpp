// run_strategy and the queries over the technical strategies.
#include <algorithm>

#include "python/families.hpp"
#include "strategies/framework/registry.hpp"

namespace velmora {

namespace {

// An argument taken as the Python object itself (nullptr when omitted); the
// binding converts it, in its own order.
struct PyArg {
  PyObject* object = nullptr;
};

}  // namespace

namespace args {
template <>
struct Kind<PyArg> {
  static PyResult<PyArg> convert(PyObject* o) { return PyArg{o}; }
};
}  // namespace args

namespace {

using strategies_core::StrategyInput;

// Reads one series of numbers; false when an element is not a number.
bool read_numbers(const JsonArray& array, std::vector<double>& out) {
  out.reserve(array.size());
  for (const auto& e : array) {
    if (!e.is_number()) return false;
    out.push_back(e.as_f64());
  }
  return true;
}

// The input dict as a StrategyInput; nullopt with ValueError set.
std::optional<StrategyInput> read_input(const JsonValue& value) {
  if (!value.is_object()) {
    convert::err("input must be a dict");
    return std::nullopt;
  }
  StrategyInput input;
  const JsonValue* closes = value.find("closes");
  if (closes == nullptr || !closes->is_array()) {
    convert::err("input.closes is required");
    return std::nullopt;
  }
  if (!read_numbers(closes->as_array(), input.closes)) {
    convert::err("closes must be an array of numbers");
    return std::nullopt;
  }
  const std::pair<std::string_view, std::optional<std::vector<double>> StrategyInput::*> optional_series[] = {
      {"opens", &StrategyInput::opens},     {"highs", &StrategyInput::highs},
      {"lows", &StrategyInput::lows},       {"volumes", &StrategyInput::volumes},
      {"timestamps", &StrategyInput::timestamps},
  };
  for (const auto& [key, member] : optional_series) {
    const JsonValue* v = value.find(key);
    if (v == nullptr || v->is_null()) continue;
    std::vector<double> series;
    if (!v->is_array() || !read_numbers(v->as_array(), series)) {
      convert::err(std::string(key) + " must be an array of numbers");
      return std::nullopt;
    }
    input.*member = std::move(series);
  }
  return input;
}

PyObject* run_strategy_fn(Text id, PyArg input, PyArg config_arg) {
  // The configuration is converted before the input is looked at.
  std::optional<JsonValue> config;
  if (config_arg.object != nullptr && config_arg.object != Py_None) {
    config = convert::any_to_json(config_arg.object);
    if (!config) {
      args::add_note("config");
      return nullptr;
    }
  }
  auto input_json = convert::any_to_json(input.object);
  if (!input_json) return nullptr;
  auto bars = read_input(*input_json);
  if (!bars) return nullptr;
  input_json.reset();
  if (config) config = convert::normalize_config(std::move(*config));
  const strategies_core::RunFn run = strategies_core::strategy_run_map().find(id);
  if (run == nullptr) return convert::err("Unknown strategy: " + id);
  auto signals = run(*bars, std::move(config));
  if (!signals) return convert::err(signals.error().message());
  return convert::i8_out(*signals);
}

PyObject* get_strategy_registry_fn() {
  const auto registry = strategies_core::get_strategy_registry();
  JsonObject strategies;
  for (const auto& [key, definition] : registry.entries()) {
    strategies.insert_or_assign(key, strategies_core::definition_to_json(definition));
  }
  JsonObject out;
  out.emplace("strategies", JsonValue(std::move(strategies)));
  return convert::json_to_py(JsonValue(std::move(out)));
}

PyObject* get_strategy_by_id_fn(Text id) {
  const auto registry = strategies_core::get_strategy_registry();
  const auto* definition = registry.find(id);
  if (definition == nullptr) Py_RETURN_NONE;
  return convert::json_to_py(strategies_core::definition_to_json(*definition));
}

// Matches in registration order.
PyObject* get_strategies_by_category_fn(Text category) {
  const auto registry = strategies_core::get_strategy_registry();
  JsonArray matches;
  for (const auto& [key, definition] : registry.entries()) {
    if (definition.category == category) matches.push_back(strategies_core::definition_to_json(definition));
  }
  return convert::json_to_py(JsonValue(std::move(matches)));
}

PyObject* get_all_categories_fn() {
  const auto registry = strategies_core::get_strategy_registry();
  std::vector<std::string> categories;
  categories.reserve(registry.entries().size());
  for (const auto& [key, definition] : registry.entries()) categories.push_back(definition.category);
  std::stable_sort(categories.begin(), categories.end());
  categories.erase(std::unique(categories.begin(), categories.end()), categories.end());
  return convert::json_to_py(JsonValue(categories));
}

PyObject* get_strategy_defaults_fn() {
  JsonObject out;
  const auto table = strategies_core::registered_strategies();
  for (auto it = table.rbegin(); it != table.rend(); ++it) {
    out.insert_or_assign(std::string((*it)->id), (*it)->defaults());
  }
  return convert::json_to_py(JsonValue(std::move(out)));
}

}  // namespace

namespace families {

std::span<const Binding> runner() {
  static const Binding table[] = {
      bind<"run_strategy", &run_strategy_fn>(),
      bind<"get_strategy_registry", &get_strategy_registry_fn>(),
      bind<"get_strategy_by_id", &get_strategy_by_id_fn>(),
      bind<"get_strategies_by_category", &get_strategies_by_category_fn>(),
      bind<"get_all_categories", &get_all_categories_fn>(),
      bind<"get_strategy_defaults", &get_strategy_defaults_fn>(),
  };
  return table;
}

}  // namespace families
}  // namespace velmora
