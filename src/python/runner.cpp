// run_strategy and the queries over the technical strategies.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <expected>
#include <iterator>
#include <new>

#include "indicators/internal.hpp"
#include "python/category_queries.hpp"
#include "python/families.hpp"
#include "python/module_order.hpp"
#include "python/mapped_buffer.hpp"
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
constexpr std::size_t kSeriesCount = std::size(kSeriesKeys);
constexpr std::optional<std::vector<double>> StrategyInput::*kOptionalSeries[] = {
    &StrategyInput::opens, &StrategyInput::highs, &StrategyInput::lows, &StrategyInput::volumes,
    &StrategyInput::timestamps};

// The index of a key among kSeriesKeys; kSeriesCount for any other key.
std::size_t series_index(std::string_view name) {
  return static_cast<std::size_t>(std::find(std::begin(kSeriesKeys), std::end(kSeriesKeys), name) -
                                  std::begin(kSeriesKeys));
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

// Copies the values of a one-dimensional float64 array in the machine's
// byte order into `out`, whose memory is reused when it has room for them.
// Nothing else is done with them while the lock is held.
void copy_array(PyArrayObject* arr, std::vector<double>& out) {
  const auto n = static_cast<std::size_t>(PyArray_DIM(arr, 0));
  const npy_intp stride = PyArray_STRIDE(arr, 0);
  const char* data = static_cast<const char*>(PyArray_DATA(arr));
  if (stride == static_cast<npy_intp>(sizeof(double))) {
    const auto* first = reinterpret_cast<const double*>(data);
    out.assign(first, first + n);  // one pass, no zero fill first
    return;
  }
  out.resize(n);
  for (std::size_t i = 0; i < n; ++i) std::memcpy(&out[i], data + static_cast<npy_intp>(i) * stride, sizeof(double));
}

// Memory for the arrays of an input dict, made ready before the dict is
// read (see mapped_buffer). Only a sizing of what the dict holds now; the
// reading that follows looks at everything again, and a buffer too small for
// what it then finds is replaced.
struct SpareBuffers {
  std::vector<double> buffers[kSeriesCount];

  // Below this many bytes in all, the memory is taken as the copies are made.
  static constexpr std::size_t kMinBytes = std::size_t{1} << 20;

  // Sizes the buffers for the plain float arrays under the series keys of
  // `dict` (an exact dict) and faults their pages in without the lock. No
  // Python code runs and no exception is left set.
  void prepare(PyObject* dict) {
    std::size_t sizes[kSeriesCount] = {};
    std::size_t bytes = 0;
    Py_ssize_t pos = 0;
    PyObject* key = nullptr;
    PyObject* value = nullptr;
    while (PyDict_Next(dict, &pos, &key, &value)) {
      if (!PyUnicode_Check(key)) continue;
      Py_ssize_t size = 0;
      const char* text = PyUnicode_AsUTF8AndSize(key, &size);
      if (text == nullptr) {
        PyErr_Clear();  // reported by the reading that follows
        continue;
      }
      const std::size_t k = series_index(std::string_view(text, static_cast<std::size_t>(size)));
      PyArrayObject* arr = k < kSeriesCount ? plain_float_array(value) : nullptr;
      if (arr == nullptr) continue;
      sizes[k] = static_cast<std::size_t>(PyArray_DIM(arr, 0));
      bytes += sizes[k] * sizeof(double);
    }
    if (bytes < kMinBytes) return;
    unlocked([&] {
      try {
        for (std::size_t k = 0; k < kSeriesCount; ++k) {
          if (sizes[k] > 0) buffers[k] = mapped_buffer(sizes[k]);
        }
      } catch (const std::bad_alloc&) {
        // The copies then take their memory as they are made.
      }
    });
  }
};

// One of the six series as the input gave it: missing (nothing set), the
// values of an array copied as they were met (checked later, without the
// lock), or its JSON value.
struct SeriesSource {
  bool from_array = false;
  std::vector<double> values;
  const JsonValue* json = nullptr;

  bool missing_or_null() const { return !from_array && (json == nullptr || json->is_null()); }
  bool is_array() const { return from_array || (json != nullptr && json->is_array()); }
  // Hands the values over; false when they are not an array of numbers (a
  // non-finite value of an array would be null as a JSON value).
  bool read(std::vector<double>& out) {
    if (from_array) {
      out = std::move(values);
      return indicators_core::all_finite_values(out);
    }
    return json != nullptr && json->is_array() && read_numbers(json->as_array(), out);
  }
};

using Sources = SeriesSource[kSeriesCount];

// The series of the input, in their fixed order; the runner's message when
// one is missing or not an array of numbers. Touches no Python object.
std::expected<StrategyInput, std::string> read_series(Sources& sources) {
  StrategyInput input;
  SeriesSource& closes = sources[0];
  if (!closes.is_array()) return std::unexpected("input.closes is required");
  if (!closes.read(input.closes)) return std::unexpected("closes must be an array of numbers");
  for (std::size_t k = 1; k < kSeriesCount; ++k) {
    if (sources[k].missing_or_null()) continue;
    std::vector<double> series;
    if (!sources[k].read(series)) return std::unexpected(std::string(kSeriesKeys[k]) + " must be an array of numbers");
    input.*kOptionalSeries[k - 1] = std::move(series);
  }
  return input;
}

// The input dict (an exact dict) as its series sources, without turning its
// arrays into JSON values. Every value is looked at in the dict's order
// exactly as the conversion of the whole dict would (the same failures, in
// the same order); arrays are only copied here, their values are checked
// with the other series by read_series. False with the exception set.
bool read_input_dict(PyObject* dict, Sources& sources, std::optional<JsonValue> (&converted)[kSeriesCount],
                     SpareBuffers& spare) {
  PyRef items(PyDict_Items(dict));
  if (!items) return false;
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
      return false;
    }
    const std::size_t k = series_index(std::string_view(text, static_cast<std::size_t>(size)));
    const bool wanted = k < kSeriesCount;
    if (PyArrayObject* arr = plain_float_array(value)) {
      if (wanted) {
        sources[k] = SeriesSource{};
        sources[k].from_array = true;
        sources[k].values = std::move(spare.buffers[k]);
        copy_array(arr, sources[k].values);
      }
      continue;
    }
    auto json = convert::any_to_json(value);
    if (!json) return false;
    if (wanted) {
      converted[k] = std::move(json);
      sources[k] = SeriesSource{};
      sources[k].json = &*converted[k];
    }
  }
  return true;
}

// With the lock held, run_strategy only converts its arguments: the config,
// then the input (arrays copied as they are). Everything after that (the
// checks of the series' values, the strategy's lookup and run, and freeing
// the copies) runs in `unlocked`, in the order the messages are given:
// the series' checks, then the id, then the strategy's own failure.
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
  Sources sources;
  std::optional<JsonValue> converted[kSeriesCount];
  std::optional<JsonValue> input_json;
  if (PyDict_CheckExact(input.object)) {
    SpareBuffers spare;
    spare.prepare(input.object);
    if (!read_input_dict(input.object, sources, converted, spare)) return nullptr;
  } else {
    input_json = convert::any_to_json(input.object);
    if (!input_json) return nullptr;
    if (!input_json->is_object()) return convert::err("input must be a dict");
    for (std::size_t k = 0; k < kSeriesCount; ++k) sources[k].json = input_json->find(kSeriesKeys[k]);
  }
  auto signals = unlocked([&]() -> std::expected<strategies_core::SignalSeries, std::string> {
    auto bars = read_series(sources);
    for (auto& source : sources) source = SeriesSource{};
    for (auto& c : converted) c.reset();
    input_json.reset();
    if (!bars) return std::unexpected(std::move(bars.error()));
    if (config) config = convert::normalize_config(std::move(*config));
    const strategies_core::RunFn run = strategies_core::strategy_run_map().find(id);
    if (run == nullptr) return std::unexpected("Unknown strategy: " + id);
    auto result = run(*bars, std::move(config));
    *bars = StrategyInput{};
    if (!result) return std::unexpected(result.error().message());
    return std::move(*result);
  });
  if (!signals) return convert::err(signals.error());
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
  return order::table<order::Family::runner,
                      order::Row<"run_strategy(id, input, config=None)", &run_strategy_fn, Work::heavy,
                                 "Run a registered technical strategy, chosen by id, on one unified OHLCV input.\n\n"
                                 "`input` is a dict with a required `closes` list plus the optional `opens`,\n"
                                 "`highs`, `lows`, `volumes` and `timestamps`; `config` is an optional dict\n"
                                 "whose snake_case keys are normalised to the camelCase config field names.">,
                      order::Row<"get_strategy_registry()", &get_strategy_registry_fn>,
                      order::Row<"get_strategy_by_id(id)", &get_strategy_by_id_fn>,
                      order::Row<"get_strategies_by_category(category)", &get_strategies_by_category_fn>,
                      order::Row<"get_all_categories()", &get_all_categories_fn>,
                      order::Row<"get_strategy_defaults()", &get_strategy_defaults_fn, Work::light,
                                 "Return the defaults of every registered technical strategy, keyed by id.">>();
}

}  // namespace families
}  // namespace velmora
