// run_strategy and the queries over the technical strategies.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <expected>
#include <iterator>

#include "indicators/internal.hpp"
#include "indicators/kernels.hpp"
#include "python/category_queries.hpp"
#include "python/families.hpp"
#include "python/module_order.hpp"
#include "strategies/framework/registry.hpp"

namespace velmora {

namespace {

// An argument taken as the Python object itself (nullptr when omitted); the
// binding converts it, in its own order. The input counts by its bars, the
// configuration by its largest integer, in the release decision.
struct PyInput {
  PyObject* object = nullptr;
};
struct PyConfig {
  PyObject* object = nullptr;
};

}  // namespace

namespace args {
template <>
struct Kind<PyInput> {
  static PyResult<PyInput> convert(PyObject* o) { return PyInput{o}; }
  static std::size_t bars(const PyInput& a) { return raw_bars(a.object); }
};
template <>
struct Kind<PyConfig> {
  static PyResult<PyConfig> convert(PyObject* o) { return PyConfig{o}; }
  static std::uint64_t largest_int(const PyConfig& a) { return raw_largest_int(a.object); }
};
template <>
inline constexpr bool omittable<PyInput> = true;
template <>
inline constexpr bool omittable<PyConfig> = true;
}  // namespace args

namespace {

using strategies_core::SeriesSet;
using strategies_core::SeriesValues;
using strategies_core::StrategyInput;

// Reads one series of numbers into `out`, or only checks it when `out` is
// null; false when an element is not a number.
bool read_numbers(const JsonArray& array, SeriesValues* out) {
  if (out != nullptr) out->reserve(array.size());
  for (const auto& e : array) {
    if (!e.is_number()) return false;
    if (out != nullptr) out->push_back(e.as_f64());
  }
  return true;
}

// The six series of the input dict, by key, in the order they are read.
constexpr std::string_view kSeriesKeys[] = {"closes", "opens", "highs", "lows", "volumes", "timestamps"};
constexpr std::size_t kSeriesCount = std::size(kSeriesKeys);
static_assert(std::size(strategies_core::series::optional_members) + 1 == kSeriesCount);
static_assert(SeriesSet::at(0) == strategies_core::series::closes &&
              SeriesSet::at(kSeriesCount - 1) == strategies_core::series::timestamps);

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
// byte order into `out` (its memory sized for them, values unset until
// copied; the array's values may be unaligned: they are copied as bytes).
// Runs with the lock held: nothing else is done with them here.
void copy_array(PyArrayObject* arr, SeriesValues& out) {
  const auto n = static_cast<std::size_t>(PyArray_DIM(arr, 0));
  const npy_intp stride = PyArray_STRIDE(arr, 0);
  const char* data = static_cast<const char*>(PyArray_DATA(arr));
  out.resize(n);
  ++probes::series_copies;
  if (n == 0) return;
  if (stride == static_cast<npy_intp>(sizeof(double))) {
    std::memcpy(out.data(), data, n * sizeof(double));
    return;
  }
  for (std::size_t i = 0; i < n; ++i) std::memcpy(&out[i], data + static_cast<npy_intp>(i) * stride, sizeof(double));
}

// The values of an array as plain_float_array accepts it, when they can be
// read in place as doubles (contiguous and aligned); empty otherwise.
std::optional<std::span<const double>> contiguous_values(PyArrayObject* arr) {
  if (PyArray_STRIDE(arr, 0) != static_cast<npy_intp>(sizeof(double)) || !PyArray_ISALIGNED(arr)) {
    return std::nullopt;
  }
  return std::span<const double>(static_cast<const double*>(PyArray_DATA(arr)),
                                 static_cast<std::size_t>(PyArray_DIM(arr, 0)));
}

// True when every value of the array (as plain_float_array accepts it) is
// finite.
bool array_all_finite(PyArrayObject* arr) {
  if (auto values = contiguous_values(arr)) return indicators_core::all_finite_values(*values);
  const auto n = static_cast<std::size_t>(PyArray_DIM(arr, 0));
  const npy_intp stride = PyArray_STRIDE(arr, 0);
  const char* data = static_cast<const char*>(PyArray_DATA(arr));
  for (std::size_t i = 0; i < n; ++i) {
    double v;
    std::memcpy(&v, data + static_cast<npy_intp>(i) * stride, sizeof(double));
    if (!std::isfinite(v)) return false;
  }
  return true;
}

// True when every value of every series is finite. Four series are read side
// by side over their common length (fewer repeat the last one, whose values
// are then already in the cache), each fetched a little ahead of its use: one
// core reads memory faster from several streams at once than from one after
// another.
bool all_finite_together(std::span<const std::span<const double>> series) {
  using indicators_core::kernels::load2;
  using indicators_core::kernels::v2m;
  for (std::size_t first = 0; first < series.size(); first += 4) {
    const std::size_t count = std::min<std::size_t>(4, series.size() - first);
    const double* p[4];
    std::size_t common = series[first].size();
    for (std::size_t j = 0; j < 4; ++j) {
      const std::span<const double> s = series[first + std::min(j, count - 1)];
      p[j] = s.data();
      common = std::min(common, s.size());
    }
    // x - x is +0 (all bits clear) for every finite x and NaN otherwise.
    constexpr std::size_t kStep = 8;     // values of each series per round: one cache line
    constexpr std::size_t kAhead = 256;  // values fetched ahead of the reading
    v2m bad = {0, 0};
    std::size_t i = 0;
    for (; i + kStep <= common; i += kStep) {
      if (i + kAhead < common) {
        for (const double* q : p) __builtin_prefetch(q + i + kAhead);
      }
      for (std::size_t j = i; j < i + kStep; j += 2) {
        const auto a = load2(p[0] + j), b = load2(p[1] + j), c = load2(p[2] + j), d = load2(p[3] + j);
        bad |= std::bit_cast<v2m>(a - a) | std::bit_cast<v2m>(b - b) | std::bit_cast<v2m>(c - c) |
               std::bit_cast<v2m>(d - d);
      }
    }
    if ((bad[0] | bad[1]) != 0) return false;
    for (std::size_t j = 0; j < count; ++j) {
      if (!indicators_core::all_finite_values(series[first + j].subspan(i))) return false;
    }
  }
  return true;
}

// The checks of the arrays of series the strategy does not read, made on the
// caller's memory while the lock is held, with nothing copied. They are
// gathered as the dict is read and made together (all_finite_together)
// before any Python code can run again, so each array is checked as it was
// when its key was met. One check per series: a key met again (a dict may
// hold several keys whose text is one series name) replaces the check of
// the one before, as its value replaces that value.
class InPlaceChecks {
 public:
  void add(std::size_t series, PyArrayObject* arr, bool* finite) { items_[series] = {arr, finite}; }
  // A key of the series met again with a value that is not such an array.
  void drop(std::size_t series) { items_[series] = {}; }

  void run() {
    std::span<const double> together[kSeriesCount];
    std::size_t n = 0;
    for (const Item& item : items_) {
      if (item.arr == nullptr) continue;
      if (auto values = contiguous_values(item.arr)) together[n++] = *values;
    }
    // The usual outcome, all finite, from one pass; else each on its own.
    const bool all_contiguous_finite = all_finite_together(std::span(together, n));
    for (Item& item : items_) {
      if (item.arr == nullptr) continue;
      const bool contiguous = contiguous_values(item.arr).has_value();
      *item.finite = contiguous && all_contiguous_finite ? true : array_all_finite(item.arr);
      item = {};
    }
  }

 private:
  struct Item {
    PyArrayObject* arr = nullptr;
    bool* finite = nullptr;
  };
  Item items_[kSeriesCount] = {};
};

// One of the six series as the input gave it: missing (nothing set), an
// array (its values copied and checked as they were met; or, for a series
// the strategy does not read, only checked as they were met), or its JSON
// value.
struct SeriesSource {
  bool from_array = false;
  bool copied = false;          // from_array: `values` holds the values, checked when read
  bool finite = true;           // from_array, not copied: the check made in place
  SeriesValues values;
  const JsonValue* json = nullptr;

  bool missing_or_null() const { return !from_array && (json == nullptr || json->is_null()); }
  bool is_array() const { return from_array || (json != nullptr && json->is_array()); }
  // Hands the values over to `out`, or only checks them when `out` is null;
  // false when they are not an array of numbers (a non-finite value of an
  // array would be null as a JSON value).
  bool read(SeriesValues* out) {
    if (from_array) {
      if (!copied) return finite;
      if (!indicators_core::all_finite_values(values)) return false;
      if (out != nullptr) *out = std::move(values);
      return true;
    }
    return json != nullptr && json->is_array() && read_numbers(json->as_array(), out);
  }
};

using Sources = SeriesSource[kSeriesCount];

// The series of the input, in their fixed order; the runner's message when
// one is missing or not an array of numbers. Every given series is checked;
// only those in `reads` are kept. Touches no Python object.
std::expected<StrategyInput, std::string> read_series(Sources& sources, SeriesSet reads) {
  StrategyInput input;
  SeriesSource& closes = sources[0];
  if (!closes.is_array()) return std::unexpected("input.closes is required");
  if (!closes.read(reads.contains(SeriesSet::at(0)) ? &input.closes : nullptr)) {
    return std::unexpected("closes must be an array of numbers");
  }
  for (std::size_t k = 1; k < kSeriesCount; ++k) {
    if (sources[k].missing_or_null()) continue;
    const bool kept = reads.contains(SeriesSet::at(k));
    SeriesValues series;
    if (!sources[k].read(kept ? &series : nullptr)) {
      return std::unexpected(std::string(kSeriesKeys[k]) + " must be an array of numbers");
    }
    if (kept) input.*strategies_core::series::optional_members[k - 1] = std::move(series);
  }
  return input;
}

// The input dict (an exact dict) as its series sources, without turning its
// arrays into JSON values. Every value is looked at in the dict's order
// exactly as the conversion of the whole dict would (the same failures, in
// the same order). The arrays of the series in `reads` are copied here and
// checked as they are copied; the arrays of the others are only checked
// here, in place, and not copied. read_series reports the checks. Where
// several keys have one series' text (keys of str subclasses), the last in
// the dict's order gives the series, as in the JSON value of the dict.
// False with the exception set.
bool read_input_dict(PyObject* dict, SeriesSet reads, Sources& sources,
                     std::optional<JsonValue> (&converted)[kSeriesCount]) {
  PyRef items(PyDict_Items(dict));  // keeps every value alive until the checks are made
  if (!items) return false;
  InPlaceChecks checks;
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
        if (reads.contains(SeriesSet::at(k))) {
          checks.drop(k);
          sources[k].copied = true;
          copy_array(arr, sources[k].values);
        } else {
          checks.add(k, arr, &sources[k].finite);
        }
      }
      continue;
    }
    checks.run();  // converting the value may run Python code
    auto json = convert::any_to_json(value);
    if (!json) return false;
    if (wanted) {
      checks.drop(k);
      converted[k] = std::move(json);
      sources[k] = SeriesSource{};
      sources[k].json = &*converted[k];
    }
  }
  checks.run();
  return true;
}

// With the lock held, run_strategy only converts its arguments: the config,
// then the input (the arrays of the series the strategy reads copied and
// checked as they are, the others only checked). Everything after that (the
// series read from JSON values, the strategy's run, and freeing the copies)
// runs in `unlocked`, in the order the messages are given: the series'
// checks, then the id, then the strategy's own failure. An unknown id reads
// no series: every one is checked, none copied.
PyObject* run_strategy_fn(Arg<"id", Text> id, MustPass<"input", PyInput> input, Arg<"config", PyConfig> config_arg) {
  // The configuration is converted before the input is looked at.
  std::optional<JsonValue> config;
  if (config_arg.object != nullptr && config_arg.object != Py_None) {
    config = convert::config_to_json(config_arg.object);
    if (!config) {
      args::add_note("config");
      return nullptr;
    }
    // Rewriting a non-ASCII key calls into Python: done here, with the lock.
    config = convert::normalize_config(std::move(*config));
  }
  const strategies_core::StrategyDescriptor* strategy = strategies_core::strategy_run_map().find(id);
  const SeriesSet reads = strategy != nullptr ? strategy->reads : SeriesSet{};
  Sources sources;
  std::optional<JsonValue> converted[kSeriesCount];
  std::optional<JsonValue> input_json;
  if (PyDict_CheckExact(input.object)) {
    if (!read_input_dict(input.object, reads, sources, converted)) return nullptr;
  } else {
    input_json = convert::any_to_json(input.object);
    if (!input_json) return nullptr;
    if (!input_json->is_object()) return convert::err("input must be a dict");
    for (std::size_t k = 0; k < kSeriesCount; ++k) sources[k].json = input_json->find(kSeriesKeys[k]);
  }
  auto signals = unlocked([&]() -> std::expected<strategies_core::SignalSeries, std::string> {
    auto bars = read_series(sources, reads);
    for (auto& source : sources) source = SeriesSource{};
    for (auto& c : converted) c.reset();
    input_json.reset();
    if (!bars) return std::unexpected(std::move(bars.error()));
    if (strategy == nullptr) return std::unexpected("Unknown strategy: " + id);
    auto result = strategy->run(*bars, std::move(config));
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
                      order::Row<"run_strategy(id, input, config=None)", &run_strategy_fn, Work::scaled,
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
