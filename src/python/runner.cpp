// run_strategy and the queries over the technical strategies.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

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

// The six series of the input dict, by key, in the order they are read.
constexpr std::string_view kSeriesKeys[] = {"closes", "opens", "highs", "lows", "volumes", "timestamps"};
constexpr std::optional<std::vector<double>> StrategyInput::*kOptionalSeries[] = {
    &StrategyInput::opens, &StrategyInput::highs, &StrategyInput::lows, &StrategyInput::volumes,
    &StrategyInput::timestamps};

// A float64 array in the machine's byte order, one-dimensional: it converts
// to a JSON array of its values (non-finite ones as null) and nothing else,
// so it can be read straight into a series.
bool plain_float_array(PyObject* value) {
  if (!is_ndarray(value)) return false;
  auto* arr = reinterpret_cast<PyArrayObject*>(value);
  return PyArray_NDIM(arr) == 1 && PyArray_TYPE(arr) == NPY_DOUBLE && PyArray_ISNOTSWAPPED(arr);
}

// Copies the array's values in order; false when one is not finite (it
// would have been a JSON null, which is not a number).
bool read_array(PyObject* value, std::vector<double>& out) {
  auto* arr = reinterpret_cast<PyArrayObject*>(value);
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

// One of the six series of the input as the caller gave it: missing, an
// array to read straight, or the converted JSON value.
struct SeriesSource {
  PyRef array;
  std::optional<JsonValue> json;
};

// Reads one present series source into `out`; false when it is not an array
// of numbers.
bool read_source(const SeriesSource& source, std::vector<double>& out) {
  if (source.array) return read_array(source.array.get(), out);
  return source.json->is_array() && read_numbers(source.json->as_array(), out);
}

// The input dict (an exact dict) as a StrategyInput, without turning its
// arrays into JSON values. Every value is looked at in the dict's order
// exactly as the conversion of the whole dict would (the same failures, in
// the same order); then the series are read as from the converted value.
// Nullopt with the exception set.
std::optional<StrategyInput> read_input_dict(PyObject* dict) {
  SeriesSource sources[std::size(kSeriesKeys)];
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
    const auto slot = std::find(std::begin(kSeriesKeys), std::end(kSeriesKeys), name) - std::begin(kSeriesKeys);
    const bool wanted = slot < static_cast<std::ptrdiff_t>(std::size(kSeriesKeys));
    if (plain_float_array(value)) {
      if (wanted) {
        Py_INCREF(value);
        sources[slot] = SeriesSource{PyRef(value), std::nullopt};
      }
      continue;
    }
    auto converted = convert::any_to_json(value);
    if (!converted) return std::nullopt;
    if (wanted) sources[slot] = SeriesSource{PyRef(), std::move(converted)};
  }

  StrategyInput input;
  const SeriesSource& closes = sources[0];
  if (!closes.array && !(closes.json && closes.json->is_array())) {
    convert::err("input.closes is required");
    return std::nullopt;
  }
  if (!read_source(closes, input.closes)) {
    convert::err("closes must be an array of numbers");
    return std::nullopt;
  }
  for (std::size_t k = 1; k < std::size(kSeriesKeys); ++k) {
    const SeriesSource& source = sources[k];
    if (!source.array && (!source.json || source.json->is_null())) continue;
    std::vector<double> series;
    if (!read_source(source, series)) {
      convert::err(std::string(kSeriesKeys[k]) + " must be an array of numbers");
      return std::nullopt;
    }
    input.*kOptionalSeries[k - 1] = std::move(series);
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
      bind<"run_strategy", &run_strategy_fn, Work::heavy>(),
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
