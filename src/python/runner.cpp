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

using strategies_core::SeriesSet;
using strategies_core::SeriesValues;
using strategies_core::StrategyInput;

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

// The `input` argument of run_strategy, as the argument road converts it.
// An exact dict is read item by item in its order, exactly as the
// conversion of the whole dict would look at each value (the same failures,
// in the same order), without turning its float64 arrays into JSON values:
// the array of a series (a one-dimensional native float64 ndarray) is held,
// read once every argument is converted; every other value is converted
// into its JSON value, and only the series' ones are kept. Where several
// keys have one series' text (keys of str subclasses), the last in the
// dict's order gives the series, as in the JSON value of the dict. Any
// other object is converted into its JSON value, whose series are read
// from it.
struct StrategyInputArg {
  // A series as the input gave it: missing, a held array, or its JSON value.
  struct Source {
    bool from_array = false;
    SeriesArg array;                // from_array: the held array
    std::optional<JsonValue> json;  // otherwise, when given
  };
  Source sources[kSeriesCount];

  // The longest series given (its bars), for the release decision.
  std::size_t bars() const {
    std::size_t longest = 0;
    for (const Source& s : sources) {
      if (s.from_array) {
        longest = std::max(longest, s.array.bars());
      } else if (s.json && s.json->is_array()) {
        longest = std::max(longest, s.json->as_array().size());
      }
    }
    return longest;
  }
};

bool read_input(PyObject* object, StrategyInputArg& out) {
  out = StrategyInputArg{};
  if (object == nullptr) object = Py_None;
  if (!PyDict_CheckExact(object)) {
    auto whole = convert::any_to_json(object);
    if (!whole) return false;
    if (!whole->is_object()) {
      convert::err("input must be a dict");
      return false;
    }
    for (std::size_t k = 0; k < kSeriesCount; ++k) {
      if (const JsonValue* v = whole->find(kSeriesKeys[k])) out.sources[k].json = *v;
    }
    return true;
  }
  return convert::each_item(object, [&](std::string_view key, PyObject* value) {
    const std::size_t k = series_index(key);
    if (auto held = args::hold_float64(value)) {
      if (k < kSeriesCount) {
        out.sources[k] = StrategyInputArg::Source{};
        out.sources[k].from_array = true;
        out.sources[k].array = std::move(*held);
      }
      return true;
    }
    auto json = convert::any_to_json(value);
    if (!json) return false;
    if (k < kSeriesCount) {
      out.sources[k] = StrategyInputArg::Source{};
      out.sources[k].json = std::move(json);
    }
    return true;
  });
}

// The configuration of run_strategy: absent, or its JSON value with the keys
// normalised (convert::normalize_config), the values of an exact dict that
// are float64 vectors packed (convert::config_to_json).
struct StrategyConfigArg {
  std::optional<JsonValue> json;
};

}  // namespace

namespace args {
template <>
struct Kind<StrategyInputArg> {
  static bool convert_to(PyObject* o, StrategyInputArg& out) { return read_input(o, out); }
  static std::size_t bars(const StrategyInputArg& input) { return input.bars(); }
  // A held array that Python code changed is read as the dict's conversion
  // reads it as it is now: into its JSON value.
  static int recheck(StrategyInputArg& input) {
    for (auto& source : input.sources) {
      if (!source.from_array || !source.array.changed()) continue;
      PyRef array(source.array.array());
      Py_INCREF(array.get());
      auto json = convert::any_to_json(array.get());
      if (!json) return -1;
      source = StrategyInputArg::Source{};
      source.json = std::move(json);
      return 1;
    }
    return 0;
  }
  // Read in place (copied only when their layout needs it): the body copies
  // the series its strategy reads, and checks the others where they are,
  // before its computation.
  static bool pin(StrategyInputArg& input, bool) {
    for (auto& source : input.sources) {
      if (source.from_array && !source.array.pin(false)) return false;
    }
    return true;
  }
  // Converted after the configuration, its failures raised as they are.
  static constexpr bool convert_last = true;
};
template <>
struct Kind<StrategyConfigArg> {
  static bool convert_to(PyObject* o, StrategyConfigArg& out) {
    out.json.reset();
    if (o == nullptr || o == Py_None) return true;
    auto json = convert::config_to_json(o);
    if (!json) return false;
    out.json = convert::normalize_config(std::move(*json));
    return true;
  }
  static std::uint64_t largest_int(const StrategyConfigArg& config) {
    return config.json ? largest_int_of(*config.json) : 0;
  }
};
template <>
inline constexpr bool omittable<StrategyInputArg> = true;
template <>
inline constexpr bool omittable<StrategyConfigArg> = true;
}  // namespace args

namespace {

// Reads one series of numbers into `out`, or only checks it when `out` is
// null; false when an element is not a number.
bool read_numbers(const JsonValue& value, SeriesValues* out) {
  if (!value.is_array()) return false;
  const JsonArray& array = value.as_array();
  if (out != nullptr) out->reserve(array.size());
  for (const auto& e : array) {
    if (!e.is_number()) return false;
    if (out != nullptr) out->push_back(e.as_f64());
  }
  return true;
}

// Copies the values of a pinned series into `out`, with the lock held: the
// series the strategy reads. Counted as a copy of the call's inputs.
void copy_series(std::span<const double> values, SeriesValues& out) {
  out.resize(values.size());
  ++probes::series_copies;
  if (!values.empty()) std::memcpy(out.data(), values.data(), values.size_bytes());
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

// One of the six series for read_series: missing (nothing set), an array
// (its values copied when the strategy reads them, else only checked where
// they are), or its JSON value.
struct SeriesSource {
  bool from_array = false;
  bool copied = false;  // from_array: `values` holds the values, checked when read
  bool finite = true;   // from_array, not copied: the check made in place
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
    return json != nullptr && read_numbers(*json, out);
  }
};

using Sources = SeriesSource[kSeriesCount];

// The sources of the converted input, with the lock held and before any
// Python code can run: the arrays of the series in `reads` copied, the
// others checked where they are (together, in one pass, when all are
// finite).
void take_sources(StrategyInputArg& input, SeriesSet reads, Sources& sources) {
  std::span<const double> unread[kSeriesCount];
  std::size_t count = 0;
  for (std::size_t k = 0; k < kSeriesCount; ++k) {
    auto& given = input.sources[k];
    if (given.from_array) {
      sources[k].from_array = true;
      if (reads.contains(SeriesSet::at(k))) {
        sources[k].copied = true;
        copy_series(given.array, sources[k].values);
      } else {
        unread[count++] = given.array;
      }
    } else if (given.json) {
      sources[k].json = &*given.json;
    }
  }
  if (count == 0 || all_finite_together(std::span(unread, count))) return;
  for (std::size_t k = 0; k < kSeriesCount; ++k) {
    if (sources[k].from_array && !sources[k].copied) {
      sources[k].finite = indicators_core::all_finite_values(input.sources[k].array);
    }
  }
}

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

// The arguments come converted (the configuration, then the input); with
// the lock held the body only copies the series its strategy reads and
// checks the others in place. Everything after that (the series read from
// JSON values, the strategy's run, and freeing the copies) runs in
// `unlocked`, in the order the messages are given: the series' checks, then
// the id, then the strategy's own failure. An unknown id reads no series:
// every one is checked, none copied.
PyObject* run_strategy_fn(Arg<"id", Text> id, MustPass<"input", StrategyInputArg> input,
                          Arg<"config", StrategyConfigArg> config) {
  const strategies_core::StrategyDescriptor* strategy = strategies_core::strategy_run_map().find(id);
  const SeriesSet reads = strategy != nullptr ? strategy->reads : SeriesSet{};
  Sources sources;
  take_sources(input, reads, sources);
  auto signals = unlocked([&]() -> std::expected<strategies_core::SignalSeries, std::string> {
    auto bars = read_series(sources, reads);
    for (auto& source : sources) source = SeriesSource{};
    for (auto& given : input.sources) given.json.reset();
    if (!bars) return std::unexpected(std::move(bars.error()));
    if (strategy == nullptr) return std::unexpected("Unknown strategy: " + id);
    auto result = strategy->run(*bars, std::move(config.json));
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
