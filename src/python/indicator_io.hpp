// The common path of the indicator functions: configuration reading with the
// zero checks the field table declares, and the conversion of results and
// indicator errors.
//
//   PyObject* rsi(SeriesArg closings, OptJson config) {
//     if (auto e = validation::validate_non_empty(closings.size(), "closings")) return convert::err(*e);
//     auto cfg = indicators::read_config<RSIConfig>(std::move(config));
//     if (!cfg) return nullptr;
//     return convert::f64_out(momentum::rsi(closings, cfg->value_or(RSIConfig{})));
//   }
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <type_traits>
#include <string>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/config.hpp"
#include "indicators/error.hpp"
#include "indicators/lines.hpp"
#include "python/args.hpp"
#include "python/convert.hpp"
#include "python/validation.hpp"

namespace velmora::indicators {

// The `config` argument of an indicator function. None or omitted: absent.
// A dict of a few keys that are str and whose values are None, bools, ints,
// floats or strs (the common `{"period": 14}` or `{"k_period": 14}`) is
// taken as its entries, held in place (no heap for the keys or the
// numbers), keys in camelCase as normalize_config writes them, in byte
// order of the keys, without a JSON tree; any other value is converted by
// any_to_json, exactly as a JSON argument. Both forms read into the same
// record through the same reader, with the same messages.
class OptConfig {
 public:
  // The most entries of the flat form.
  static constexpr std::size_t kFewEntries = 8;

  // One key (camelCase, and its convert::text_head) and its value; plain
  // bytes, copied as such.
  struct Entry {
    convert::ShortText key;
    std::uint64_t head;
    convert::SimpleValue value;
  };
  static_assert(std::is_trivially_copyable_v<Entry>);

  OptConfig() {}
  // The JSON form, its keys normalised here (convert::normalize_config),
  // while the interpreter lock is held and before any array of the call is
  // read: the rewrite of a non-ASCII key calls into Python.
  explicit OptConfig(std::optional<JsonValue> json)
      : json_(json ? std::optional<JsonValue>(convert::normalize_config(std::move(*json))) : std::nullopt) {}
  OptConfig(OptConfig&& other) noexcept : json_(std::move(other.json_)) { take_entries(other); }
  OptConfig& operator=(OptConfig&& other) noexcept {
    if (this != &other) {
      json_ = std::move(other.json_);
      take_entries(other);
    }
    return *this;
  }
  OptConfig(const OptConfig&) = delete;
  OptConfig& operator=(const OptConfig&) = delete;
  ~OptConfig() = default;

  bool present() const { return flat_ || json_.has_value(); }
  bool flat() const { return flat_; }
  std::span<const Entry> entries() const { return {entries_, count_}; }
  std::optional<JsonValue>& json() { return json_; }
  const std::optional<JsonValue>& json() const { return json_; }

  // Absent again.
  void clear() {
    json_.reset();
    count_ = 0;
    flat_ = false;
  }
  // Builds the flat form: a new last entry (at most kFewEntries), then
  // set_flat() once they are all there.
  Entry& add_entry() { return entries_[count_++]; }
  void set_flat() { flat_ = true; }
  void clear_entries() { count_ = 0; }

 private:
  void take_entries(OptConfig& other) {
    std::copy_n(other.entries_, other.count_, entries_);
    count_ = other.count_;
    flat_ = other.flat_;
    other.count_ = 0;
    other.flat_ = false;
  }

  std::optional<JsonValue> json_;
  // Only the first count_ entries are written.
  union {
    Entry entries_[kFewEntries];
  };
  std::size_t count_ = 0;
  bool flat_ = false;
};

// Converts a `config` argument into `out`; false with an exception set (a
// value the JSON conversion refuses).
bool to_config(PyObject* object, OptConfig& out);

// The largest positive integer at the top level of a configuration (a
// window, bins), for the release decision; 0 when there is none.
std::uint64_t largest_int(const OptConfig& config);

// Refuses the integer 0 under any key of a row declared positive (in table
// order; named in snake_case in the message), then reads the record; absent
// config gives an absent record. A JSON value has its keys normalised first.
// The one configuration reader of the module functions: the fundamental
// strategies read theirs here too.
template <velmora_core::ConfigRecord R>
PyResult<std::optional<R>> read_config(OptConfig&& config);

// Raises "{snake_key} must be greater than zero" for the first of `keys`
// (camelCase table keys) holding the integer 0.
bool check_positive(const JsonValue& normalized, std::span<const std::string_view> keys);
bool check_positive(std::span<const OptConfig::Entry> entries, std::span<const std::string_view> keys);

// Reads one entry of the flat form into the field of `record` that `key`
// names, when that field takes the value as it stands
// (SimpleValue::read_into); false, with nothing written, when the key names
// no field or the value needs the JSON reading (which then gives the same
// record or the reason).
template <velmora_core::ConfigRecord R>
bool read_simple_field(R& record, const OptConfig::Entry& entry) {
  static constexpr auto fields = R::fields();
  static constexpr auto heads = [] {
    std::array<std::uint64_t, fields.size()> out{};
    for (std::size_t i = 0; i < fields.size(); ++i) out[i] = convert::text_head(fields[i].key);
    return out;
  }();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (convert::same_headed(entry.head, entry.key.view(), heads[i], fields[i].key)) {
      return entry.value.read_into(fields[i].kind, fields[i].address(record));
    }
  }
  return false;
}

// Raises ValueError "invalid config: {reason}".
void invalid_config(const std::string& reason);

template <velmora_core::ConfigRecord R>
PyResult<std::optional<R>> read_config(OptConfig&& config) {
  static constexpr auto positive = velmora_core::positive_keys<R>();
  if (!config.present()) return std::optional<R>{};
  if (!config.flat()) {
    JsonValue normalized = std::move(*config.json());
    if (!check_positive(normalized, positive)) return py_error;
    return convert::deserialize_cfg<R>(std::optional<JsonValue>(std::move(normalized)));
  }
  // As velmora_core::read_config over an object, entry by entry in key order,
  // into the record where the caller receives it (one object returned on
  // every path below).
  PyResult<std::optional<R>> out{std::in_place, std::in_place};
  if (!check_positive(config.entries(), positive)) {
    out = py_error;
    return out;
  }
  R& record = **out;
  for (const OptConfig::Entry& entry : config.entries()) {
    if (read_simple_field(record, entry)) continue;
    const auto slots = velmora_core::field_slots(record);
    if (auto r = velmora_core::read_keyed_field(entry.key.view(), entry.value.json(), slots); !r) {
      invalid_config(r.error());
      out = py_error;
      return out;
    }
  }
  return out;
}

// ValueError with the error's display text.
PyObject* indicator_error(const indicators_core::IndicatorError& error);

// A fallible series: the float64 array or the error.
PyObject* result_or_err(const indicators_core::Result<indicators_core::Series>& result);
// The same for a result the caller gives up (a temporary): the array takes
// over the vector's memory instead of copying it.
PyObject* result_or_err(indicators_core::Result<indicators_core::Series>&& result);

// A record of named series (or other values) as a dict whose keys come in
// byte order. A series becomes a float64 array in which every non-finite
// value is NaN, and a non-finite scalar becomes None, exactly as the record
// would read after a trip through JSON, without building the JSON arrays.
// A series handed over as an rvalue is rewritten in place and becomes the
// array's memory (no copy); one passed as an lvalue is copied.
struct NamedField {
  std::string_view key;
  std::variant<std::span<const double>, indicators_core::Series*, JsonValue> value;

  NamedField(std::string_view k, const std::vector<double>& series) : key(k), value(std::span<const double>(series)) {}
  NamedField(std::string_view k, const indicators_core::Series& series) : key(k), value(std::span<const double>(series)) {}
  NamedField(std::string_view k, indicators_core::Series&& series) : key(k), value(&series) {}
  NamedField(std::string_view k, JsonValue v) : key(k), value(std::move(v)) {}
  NamedField(std::string_view k, double x) : key(k), value(JsonValue(x)) {}
};
PyObject* record_out(std::initializer_list<NamedField> fields);

// The dict of a record from its keys and new references (stolen, also on
// failure), keys in byte order, as record_out builds it.
PyObject* record_of(std::span<const std::string_view> keys, std::span<PyObject*> values);

// The most fields of a record.
inline constexpr std::size_t kMaxFields = 16;

// The str objects of the keys of records that share one set of keys, in
// byte order of the keys: made once, on first use (from the interned keys
// record_of uses), and kept for the life of the process, so that a record
// of such keys looks nothing up by text.
struct RecordKeys {
  bool made = false;
  std::array<PyObject*, kMaxFields> keys{};
};
// Makes `keys` from `sorted` (distinct keys in byte order); false with an
// exception set.
bool make_record_keys(std::span<const std::string_view> sorted, RecordKeys& keys);
// The record dict: values[order[k]] under keys.keys[k], inserted in that
// order; steals every value (also on failure).
PyObject* record_from(const RecordKeys& keys, std::span<const std::size_t> order, std::span<PyObject*> values);

// Byte order of two texts, usable at compile time.
constexpr bool bytes_before(std::string_view a, std::string_view b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

// The positions of `keys` in byte order of the keys; every key distinct.
template <std::size_t K>
consteval std::array<std::size_t, K> byte_order(const std::array<std::string_view, K>& keys) {
  std::array<std::size_t, K> order{};
  for (std::size_t i = 0; i < K; ++i) {
    std::size_t j = i;
    for (; j > 0 && bytes_before(keys[i], keys[order[j - 1]]); --j) order[j] = order[j - 1];
    order[j] = i;
  }
  for (std::size_t k = 1; k < K; ++k) {
    if (!bytes_before(keys[order[k - 1]], keys[order[k]])) throw "a record names a key twice";
  }
  return order;
}

// The dict of a record whose keys are fixed when the module is built (Keys:
// a std::array<std::string_view, K> with static storage), from new
// references (stolen, also on failure): the same dict as record_of makes.
template <const auto& Keys>
PyObject* fixed_record(std::span<PyObject*, Keys.size()> values) {
  constexpr std::size_t K = Keys.size();
  static_assert(K >= 1 && K <= kMaxFields, "a record has one to kMaxFields fields");
  static constexpr std::array<std::size_t, K> order = byte_order(Keys);
  static RecordKeys keys;  // made and read under the interpreter lock
  if (!keys.made) {
    std::array<std::string_view, K> sorted{};
    for (std::size_t k = 0; k < K; ++k) sorted[k] = Keys[order[k]];
    if (!make_record_keys(sorted, keys)) {
      for (PyObject* v : values) Py_XDECREF(v);
      return nullptr;
    }
  }
  return record_from(keys, order, values);
}

// The lines of a record written straight into the float64 arrays the caller
// receives: K fresh arrays of n values each (K = Keys.size(), Keys as for
// fixed_record), which a core `..._into` function fills in place chunk by
// chunk, rewriting every non-finite value as NaN (the record rule of
// record_out) while the chunk is in cache. No vector in between, no copy and
// no second pass over the values.
//
//   static constexpr std::array<std::string_view, 2> kAtrKeys{"tr_line", "atr_line"};
//   return record_written<kAtrKeys>(n, [&](auto& lines) { return atr_into(h, l, c, cfg, lines); });
template <const auto& Keys>
class RecordLines {
 public:
  static constexpr std::size_t K = Keys.size();

  explicit RecordLines(std::size_t n) {
    std::array<double*, K> data{};
    for (std::size_t i = 0; i < K; ++i) {
      std::span<double> line;
      arrays_[i] = PyRef(convert::f64_new(n, line));
      if (!arrays_[i]) return;
      data[i] = line.data();
    }
    lines_.emplace(data, n);
  }
  // False with an exception set when an array could not be made.
  explicit operator bool() const { return lines_.has_value(); }
  indicators_core::Lines<indicators_core::InPlaceFinite, K>& lines() { return *lines_; }
  // The record dict; call once, after the lines are written.
  PyObject* record() {
    std::array<PyObject*, K> values{};
    for (std::size_t i = 0; i < K; ++i) values[i] = arrays_[i].release();
    return fixed_record<Keys>(values);
  }

 private:
  std::array<PyRef, K> arrays_;
  std::optional<indicators_core::Lines<indicators_core::InPlaceFinite, K>> lines_;
};

// The record of RecordLines<Keys>(n) once into(lines) has written them (as
// convert::f64_written for one array): null with the exception set when an
// array cannot be made or into answers an indicator error (a ValueError).
template <const auto& Keys, class Into>
PyObject* record_written(std::size_t n, Into&& into) {
  RecordLines<Keys> out(n);
  if (!out) return nullptr;
  if constexpr (std::is_void_v<decltype(into(out.lines()))>) {
    into(out.lines());
  } else if (auto e = into(out.lines())) {
    return indicator_error(*e);
  }
  return out.record();
}

}  // namespace velmora::indicators

namespace velmora {
// The configuration kind of the indicator functions, beside the other kinds.
using indicators::OptConfig;
}  // namespace velmora

namespace velmora::args {
template <>
struct Kind<indicators::OptConfig> {
  static bool convert_to(PyObject* o, indicators::OptConfig& out) { return indicators::to_config(o, out); }
  static std::uint64_t largest_int(const indicators::OptConfig& config) { return indicators::largest_int(config); }
};
}  // namespace velmora::args
