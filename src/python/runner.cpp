// run_strategy and the queries over the technical strategies.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "python/category_queries.hpp"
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
template <>
inline constexpr bool omittable<PyArg> = true;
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

// The six series of the input dict, by key, in the order they are read.
constexpr std::string_view kSeriesKeys[] = {"closes", "opens", "highs", "lows", "volumes", "timestamps"};
constexpr std::optional<std::vector<double>> StrategyInput::*kOptionalSeries[] = {
    &StrategyInput::opens, &StrategyInput::highs, &StrategyInput::lows, &StrategyInput::volumes,
    &StrategyInput::timestamps};

// Copies a one-dimensional float64 array in the machine's byte order;
// false when a value is not finite (as a JSON value it would be null, which
// is not a number).
bool read_array(PyArrayObject* arr, std::vector<double>& out) {
  const npy_intp n = PyArray_DIM(arr, 0);
  const npy_intp stride = PyArray_STRIDE(arr, 0);
  const char* data = static_cast<const char*>(PyArray_DATA(arr));
  out.resize(static_cast<std::size_t>(n));
  double* o = out.data();
  bool finite = true;
  if (stride == static_cast<npy_intp>(sizeof(double))) {
    if (n > 0) std::memcpy(o, data, static_cast<std::size_t>(n) * sizeof(double));
    for (npy_intp i = 0; i < n; ++i) finite &= std::isfinite(o[i]);
  } else {
    for (npy_intp i = 0; i < n; ++i) {
      std::memcpy(o + i, data + i * stride, sizeof(double));
      finite &= std::isfinite(o[i]);
    }
  }
  return finite;
}

// A one-dimensional float64 array in the machine's byte order: its JSON
// value would be the array of its values (non-finite ones as null) and
// nothing else, so it is read straight into a series; nullptr otherwise.
PyArrayObject* plain_float_array(PyObject* value) {
  if (!is_ndarray(value)) return nullptr;
  auto* arr = reinterpret_cast<PyArrayObject*>(value);
  const bool plain = PyArray_NDIM(arr) == 1 && PyArray_TYPE(arr) == NPY_DOUBLE && PyArray_ISNOTSWAPPED(arr);
  return plain ? arr : nullptr;
}

// One of the six series as the input gave it: missing (nothing set), the
// values of an array read straight (copied when met, as the conversion of
// the whole dict would have), or its JSON value.
struct SeriesSource {
  bool from_array = false;
  bool finite = true;
  std::vector<double> values;
  const JsonValue* json = nullptr;

  bool missing_or_null() const { return !from_array && (json == nullptr || json->is_null()); }
  bool is_array() const { return from_array || (json != nullptr && json->is_array()); }
  // Hands the values over; false when they are not an array of numbers.
  bool read(std::vector<double>& out) {
    if (from_array) {
      out = std::move(values);
      return finite;
    }
    return json != nullptr && json->is_array() && read_numbers(json->as_array(), out);
  }
};

// The series of the input, in their fixed order, with the runner's
// messages; nullopt with ValueError set.
std::optional<StrategyInput> read_series(SeriesSource (&sources)[std::size(kSeriesKeys)]) {
  StrategyInput input;
  SeriesSource& closes = sources[0];
  if (!closes.is_array()) {
    convert::err("input.closes is required");
    return std::nullopt;
  }
  if (!closes.read(input.closes)) {
    convert::err("closes must be an array of numbers");
    return std::nullopt;
  }
  for (std::size_t k = 1; k < std::size(kSeriesKeys); ++k) {
    if (sources[k].missing_or_null()) continue;
    std::vector<double> series;
    if (!sources[k].read(series)) {
      convert::err(std::string(kSeriesKeys[k]) + " must be an array of numbers");
      return std::nullopt;
    }
    input.*kOptionalSeries[k - 1] = std::move(series);
  }
  return input;
}

// The converted input value as a StrategyInput; nullopt with ValueError set.
std::optional<StrategyInput> read_input(const JsonValue& value) {
  if (!value.is_object()) {
    convert::err("input must be a dict");
    return std::nullopt;
  }
  SeriesSource sources[std::size(kSeriesKeys)];
  for (std::size_t k = 0; k < std::size(kSeriesKeys); ++k) sources[k].json = value.find(kSeriesKeys[k]);
  return read_series(sources);
}

// The input dict (an exact dict) as a StrategyInput, without turning its
// arrays into JSON values. Every value is looked at in the dict's order
// exactly as the conversion of the whole dict would (the same failures, in
// the same order); then the series are read as from the converted value.
// Nullopt with the exception set.
std::optional<StrategyInput> read_input_dict(PyObject* dict) {
  SeriesSource sources[std::size(kSeriesKeys)];
  std::optional<JsonValue> converted[std::size(kSeriesKeys)];
  PyRef items(PyDict_Items(dict));
  if (!items) return std::nullopt;
  const Py_ssize_t n = PyList_Size(items.get());
  for (Py_ssize_t i = 0; i < n; ++i) {
    PyObject* pair = PyList_GetItem(items.get(), i);  // borrowed, kept alive by items
    PyObject* key = PyTuple_GetItem(pair, 0);
    PyObject* value = PyTuple_GetItem(pair, 1);
    const char* text = nullptr;
    Py_ssize_t size = 0;
    if (PyUnicode_Check(key)) text = PyUnicode_AsUTF8AndSize(key, &size);
    if (text == nullptr) {
      PyErr_Clear();
      convert::err("dict keys must be strings");
      return std::nullopt;
    }
    const std::string_view name(text, static_cast<std::size_t>(size));
    const auto k = static_cast<std::size_t>(std::find(std::begin(kSeriesKeys), std::end(kSeriesKeys), name) -
                                            std::begin(kSeriesKeys));
    const bool wanted = k < std::size(kSeriesKeys);
    if (PyArrayObject* arr = plain_float_array(value)) {
      if (wanted) {
        sources[k] = SeriesSource{};
        sources[k].from_array = true;
        sources[k].finite = read_array(arr, sources[k].values);
      }
      continue;
    }
    auto json = convert::any_to_json(value);
    if (!json) return std::nullopt;
    if (wanted) {
      converted[k] = std::move(json);
      sources[k] = SeriesSource{};
      sources[k].json = &*converted[k];
    }
  }
  return read_series(sources);
}

PyObject* run_strategy_fn(Arg<"id", Text> id, Given<"input", PyArg> input, Arg<"config", PyArg> config_arg) {
  // The configuration is converted before the input is looked at.
  std::optional<JsonValue> config;
  if (config_arg.object != nullptr && config_arg.object != Py_None) {
    config = convert::any_to_json(config_arg.object);
    if (!config) {
      args::add_note("config");
      return nullptr;
    }
  }
  std::optional<StrategyInput> bars;
  if (PyDict_CheckExact(input.object)) {
    bars = read_input_dict(input.object);
  } else {
    auto input_json = convert::any_to_json(input.object);
    if (!input_json) return nullptr;
    bars = read_input(*input_json);
  }
  if (!bars) return nullptr;
  if (config) config = convert::normalize_config(std::move(*config));
  const strategies_core::RunFn run = strategies_core::strategy_run_map().find(id);
  if (run == nullptr) return convert::err("Unknown strategy: " + id);
  auto signals = unlocked([&] { return run(*bars, std::move(config)); });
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

PyObject* get_strategy_by_id_fn(Arg<"id", Text> id) {
  const auto registry = strategies_core::get_strategy_registry();
  const auto* definition = registry.find(id);
  if (definition == nullptr) Py_RETURN_NONE;
  return convert::json_to_py(strategies_core::definition_to_json(*definition));
}

std::string_view category_of(const std::pair<std::string, strategies_core::StrategyDefinition>& entry) {
  return entry.second.category;
}

// Matches in registration order.
PyObject* get_strategies_by_category_fn(Arg<"category", Text> category) {
  const auto registry = strategies_core::get_strategy_registry();
  return categories::entries_in(registry.entries(), category, &category_of, [](const auto& entry) {
    return strategies_core::definition_to_json(entry.second);
  });
}

PyObject* get_all_categories_fn() {
  const auto registry = strategies_core::get_strategy_registry();
  return categories::distinct(registry.entries(), &category_of);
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
      bind<"run_strategy(id, input, config=None)",
           &run_strategy_fn, Work::heavy>(
          "Run a registered technical strategy, chosen by id, on one unified OHLCV input.\n\n"
          "`input` is a dict with a required `closes` list plus the optional `opens`,\n"
          "`highs`, `lows`, `volumes` and `timestamps`; `config` is an optional dict\n"
          "whose snake_case keys are normalised to the camelCase config field names."),
      bind<"get_strategy_registry()", &get_strategy_registry_fn>(),
      bind<"get_strategy_by_id(id)", &get_strategy_by_id_fn>(),
      bind<"get_strategies_by_category(category)", &get_strategies_by_category_fn>(),
      bind<"get_all_categories()", &get_all_categories_fn>(),
      bind<"get_strategy_defaults()",
           &get_strategy_defaults_fn>("Return the defaults of every registered technical strategy, keyed by id."),
  };
  return table;
}

}  // namespace families
}  // namespace velmora
