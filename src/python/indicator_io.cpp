#include "python/indicator_io.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <string>
#include <utility>

namespace velmora::indicators {

bool check_positive(const JsonValue& normalized, std::span<const std::string_view> keys) {
  if (!normalized.is_object()) return true;
  for (std::string_view key : keys) {
    const JsonValue* v = normalized.find(key);
    if (v && v->is_u64() && v->as_u64() == 0) {
      convert::err(velmora_core::snake_key(key) + " must be greater than zero");
      return false;
    }
  }
  return true;
}

bool check_positive(std::span<const OptConfig::Entry> entries, std::span<const std::string_view> keys) {
  // The entries holding the integer 0 (most often none), then the first
  // key of the table among them.
  if (keys.empty()) return true;
  std::array<bool, OptConfig::kFewEntries> zero{};
  bool any_zero = false;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    zero[i] = entries[i].value.is_integer_zero();
    any_zero = any_zero || zero[i];
  }
  if (!any_zero) return true;
  for (std::string_view key : keys) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (zero[i] && entries[i].key.view() == key) {
        convert::err(velmora_core::snake_key(key) + " must be greater than zero");
        return false;
      }
    }
  }
  return true;
}

namespace {

// The text of the exact str `key` and its camelCase rewrite (false when it
// has no UTF-8 text or the rewrite does not fit), kept for the last few keys
// seen. The table holds a reference to each key it keeps, so that while a
// key is kept its address names that very str (immutable) and the text
// viewed in it stays valid: the literal keys a caller passes call after call
// are read and rewritten once. The caller holds a reference to `key` (the
// rewrite of a non-ASCII key runs Python code, which may drop every other
// reference to it), so only a live str enters the table.
[[gnu::always_inline]] inline bool key_texts(PyObject* key, std::string_view& text, convert::ShortText& camel,
                                             std::uint64_t& head) {
  struct Known {
    PyObject* key = nullptr;
    std::string_view text;
    convert::ShortText camel;
    std::uint64_t head = 0;
  };
  static std::array<Known, 64> known;  // used under the interpreter lock
  // Multiplicative hashing of the address: str objects of one size class lie
  // a fixed stride apart, which the low bits alone would map to few slots.
  static_assert(known.size() == 64);
  Known& k = known[(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key)) * 0x9E3779B97F4A7C15ull) >> 58];
  if (k.key == key) {
    text = k.text;
    camel = k.camel;
    head = k.head;
    return true;
  }
  const auto seen = convert::exact_str_text(key);
  if (!seen) return false;
  const bool fits = seen->find('_') == std::string_view::npos ? camel.assign(*seen) : convert::camel_key(*seen, camel);
  if (!fits) return false;
  text = *seen;
  head = convert::text_head(camel.view());
  Py_INCREF(key);
  PyObject* const dropped = k.key;
  k.key = key;
  k.text = text;
  k.camel = camel;
  k.head = head;
  Py_XDECREF(dropped);  // an exact str: no Python code runs
  return true;
}

// Writes the entries of a dict of a few simple values into `out` and
// answers true, or answers false (nothing raised, `out` left without
// entries) when the dict needs the JSON path. Keys come in camelCase, as
// normalize_config rewrites them, in byte order: where two keys of the dict
// rewrite to the same key, the greatest of the two incoming keys (in byte
// order) wins. Every key and value is held (a reference taken) before any
// of them is read: the rewrite of a non-ASCII key runs Python code (which
// may change or clear the dict), and the entries are the dict's as it was
// when met.
bool flat_entries(PyObject* dict, OptConfig& out) {
  constexpr std::size_t kFew = OptConfig::kFewEntries;
  const Py_ssize_t size = PyDict_Size(dict);
  if (size < 0 || static_cast<std::size_t>(size) > kFew) return false;
  const auto n = static_cast<std::size_t>(size);
  std::array<PyRef, kFew> held_keys;
  std::array<PyRef, kFew> held_values;
  {
    PyObject* key = nullptr;
    PyObject* value = nullptr;
    Py_ssize_t pos = 0;
    std::size_t met = 0;
    while (PyDict_Next(dict, &pos, &key, &value)) {
      if (met == n || !PyUnicode_CheckExact(key)) return false;
      Py_INCREF(key);
      Py_INCREF(value);
      held_keys[met] = PyRef(key);
      held_values[met] = PyRef(value);
      ++met;
    }
    if (met != n) return false;
  }
  if (n == 1) {
    // The common single key: nothing to order, written in place.
    std::string_view incoming;
    OptConfig::Entry& entry = out.add_entry();
    if (!key_texts(held_keys[0].get(), incoming, entry.key, entry.head) || !entry.value.assign(held_values[0].get())) {
      out.clear_entries();
      return false;
    }
    out.set_flat();
    return true;
  }
  struct Key {
    std::string_view incoming;  // the dict's own key
    convert::ShortText key;       // rewritten
    std::uint64_t head;           // of the rewritten key
  };
  std::array<Key, kFew> keys;
  std::array<std::uint8_t, kFew> order;
  for (std::size_t count = 0; count < n; ++count) {
    Key& k = keys[count];
    if (!key_texts(held_keys[count].get(), k.incoming, k.key, k.head)) return false;
    // Byte order of the rewritten keys, equal ones by their incoming keys;
    // the last of each run wins.
    std::size_t j = count;
    for (; j > 0; --j) {
      const Key& prev = keys[order[j - 1]];
      const int c = convert::compare_headed(k.head, k.key.view(), prev.head, prev.key.view());
      if (!(c != 0 ? c < 0 : k.incoming < prev.incoming)) break;
      order[j] = order[j - 1];
    }
    order[j] = static_cast<std::uint8_t>(count);
  }
  for (std::size_t i = 0; i < n; ++i) {
    const Key& k = keys[order[i]];
    if (i + 1 < n) {
      const Key& next = keys[order[i + 1]];
      if (convert::same_headed(next.head, next.key.view(), k.head, k.key.view())) continue;
    }
    OptConfig::Entry& entry = out.add_entry();
    entry.key = k.key;
    entry.head = k.head;
    if (!entry.value.assign(held_values[order[i]].get())) {
      out.clear_entries();
      return false;
    }
  }
  out.set_flat();
  return true;
}

}  // namespace

void invalid_config(const std::string& reason) { convert::err("invalid config: " + reason); }

bool to_config(PyObject* object, OptConfig& out) {
  // None, an omitted argument, and a dict of a few simple values (the flat
  // form) first; then the JSON conversion of anything else.
  out.clear();
  if (object == nullptr || object == Py_None) return true;
  if (PyDict_CheckExact(object) && flat_entries(object, out)) return true;
  auto json = convert::any_to_json(object);
  if (!json) return false;
  out = OptConfig(std::move(json));
  return true;
}

std::uint64_t largest_int(const OptConfig& config) {
  if (!config.flat()) {
    return config.present() ? args::largest_int_of(*config.json()) : 0;
  }
  std::uint64_t largest = 0;
  for (const OptConfig::Entry& entry : config.entries()) largest = std::max(largest, entry.value.positive_integer());
  return largest;
}

PyObject* indicator_error(const indicators_core::IndicatorError& error) { return convert::err(error.message()); }

PyObject* result_or_err(const indicators_core::Result<indicators_core::Series>& result) {
  if (!result) return indicator_error(result.error());
  return convert::f64_out(*result);
}

PyObject* result_or_err(indicators_core::Result<indicators_core::Series>&& result) {
  if (!result) return indicator_error(result.error());
  return convert::f64_out(std::move(*result));
}

namespace {

struct KeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
};

// The record keys as interned str objects, made once per key text and kept
// for the life of the process (their hashes are computed once, too); a
// borrowed reference, or nullptr with an exception set. The texts are the
// bindings' own literals, so the table stays small; past its bound a key is
// made afresh for each call instead (a new reference then, see `owned`).
PyObject* key_object(std::string_view key, PyRef& owned) {
  static std::unordered_map<std::string, PyObject*, KeyHash, std::equal_to<>> table;
  constexpr std::size_t kMaxKeys = 512;
  // In front of the table (no hashing of the text): the key object last
  // found for a text at the same address, as a binding passes its literal,
  // checked by content.
  struct Recent {
    const char* data = nullptr;
    std::string_view text;  // the table's own copy
    PyObject* object = nullptr;
  };
  static std::array<Recent, 128> recent;
  Recent& seen = recent[((reinterpret_cast<std::uintptr_t>(key.data()) >> 3) ^ key.size()) % recent.size()];
  if (seen.data == key.data() && seen.text == key) return seen.object;
  auto it = table.find(key);
  if (it == table.end()) {
    PyObject* text = PyUnicode_FromStringAndSize(key.data(), static_cast<Py_ssize_t>(key.size()));
    if (!text) return nullptr;
    PyUnicode_InternInPlace(&text);
    if (table.size() >= kMaxKeys) {
      owned = PyRef(text);
      return text;
    }
    it = table.emplace(std::string(key), text).first;
  }
  seen = {key.data(), it->first, it->second};
  return it->second;
}

// The positions of `keys` in byte order of the keys (equal keys keep their
// order), for the few fields of a record: no allocation.
template <std::size_t N>
std::size_t key_order(std::span<const std::string_view> keys, std::array<std::size_t, N>& order) {
  const std::size_t n = std::min(keys.size(), N);
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t j = i;
    for (; j > 0 && keys[i] < keys[order[j - 1]]; --j) order[j] = order[j - 1];
    order[j] = i;
  }
  return n;
}

// Series below this size are copied into their array (one pass that also
// applies the non-finite rule); larger ones are rewritten in place and
// handed over, as f64_out hands a vector over.
constexpr std::size_t kCopyBytes = std::size_t{1} << 16;

// Drops every value of `values` (new references) and answers false unless
// all were made and they are `fields` in number (at most kMaxFields); the
// error of a value that failed stays, else RuntimeError.
bool values_complete(std::size_t fields, std::span<PyObject*> values) {
  bool complete = fields == values.size() && values.size() <= kMaxFields;
  for (PyObject* v : values) complete = complete && v != nullptr;
  if (complete) return true;
  for (PyObject* v : values) Py_XDECREF(v);
  if (!PyErr_Occurred()) PyErr_SetString(PyExc_RuntimeError, "record of too many fields");
  return false;
}

// The dict of values[order[k]] under keys[k], inserted in that order; steals
// every value (also on failure).
PyObject* dict_in_order(std::span<PyObject* const> keys, std::span<const std::size_t> order,
                        std::span<PyObject*> values) {
  const auto drop_values = [&] {
    for (PyObject* v : values) Py_XDECREF(v);
  };
  PyRef dict(PyDict_New());
  if (!dict) {
    drop_values();
    return nullptr;
  }
  for (std::size_t k = 0; k < order.size(); ++k) {
    if (PyDict_SetItem(dict.get(), keys[k], values[order[k]]) < 0) {
      drop_values();
      return nullptr;
    }
  }
  drop_values();
  return dict.release();
}

}  // namespace

PyObject* record_of(std::span<const std::string_view> keys, std::span<PyObject*> values) {
  if (!values_complete(keys.size(), values)) return nullptr;
  std::array<std::size_t, kMaxFields> order;
  const std::size_t n = key_order(keys, order);
  std::array<PyObject*, kMaxFields> objects{};
  std::array<PyRef, kMaxFields> owned;
  for (std::size_t k = 0; k < n; ++k) {
    objects[k] = key_object(keys[order[k]], owned[k]);
    if (!objects[k]) {
      for (PyObject* v : values) Py_XDECREF(v);
      return nullptr;
    }
  }
  return dict_in_order(std::span(objects.data(), n), std::span(order.data(), n), values);
}

bool make_record_keys(std::span<const std::string_view> sorted, RecordKeys& keys) {
  if (sorted.size() > keys.keys.size()) {
    PyErr_SetString(PyExc_RuntimeError, "record of too many fields");
    return false;
  }
  std::array<PyObject*, kMaxFields> made{};
  for (std::size_t k = 0; k < sorted.size(); ++k) {
    PyRef owned;
    made[k] = key_object(sorted[k], owned);
    if (!made[k]) {
      for (std::size_t j = 0; j < k; ++j) Py_DECREF(made[j]);
      return false;
    }
    // Each kept key holds a reference of its own: one of the key table's,
    // or, past its bound, the one made for it.
    if (!owned) Py_INCREF(made[k]);
    else made[k] = owned.release();
  }
  keys.keys = made;
  keys.made = true;
  return true;
}

PyObject* record_from(const RecordKeys& keys, std::span<const std::size_t> order, std::span<PyObject*> values) {
  if (!values_complete(order.size(), values)) return nullptr;
  return dict_in_order(keys.keys, order, values);
}

PyObject* record_out(std::initializer_list<NamedField> fields) {
  if (fields.size() > kMaxFields) {
    PyErr_SetString(PyExc_RuntimeError, "record of too many fields");
    return nullptr;
  }
  // The long series handed over are rewritten in place first; in a heavy
  // call this runs without the lock, like the computation that made them.
  const auto handed_over = [](const NamedField& f) -> indicators_core::Series* {
    auto* const* owned = std::get_if<indicators_core::Series*>(&f.value);
    return owned && (*owned)->size() * sizeof(double) >= kCopyBytes ? *owned : nullptr;
  };
  if (std::any_of(fields.begin(), fields.end(), [&](const NamedField& f) { return handed_over(f) != nullptr; })) {
    unlocked([&] {
      for (const NamedField& f : fields) {
        if (auto* series = handed_over(f)) convert::nan_for_non_finite(*series);
      }
    });
  }
  std::array<std::string_view, kMaxFields> keys;
  std::array<PyObject*, kMaxFields> values{};
  std::size_t made = 0;
  bool failed = false;
  for (const NamedField& f : fields) {
    keys[made] = f.key;
    PyObject* item = nullptr;
    if (const auto* series = std::get_if<std::span<const double>>(&f.value)) {
      item = convert::f64_out_finite(*series);
    } else if (auto* long_series = handed_over(f)) {
      item = convert::f64_out(std::move(*long_series));
    } else if (auto* const* owned = std::get_if<indicators_core::Series*>(&f.value)) {
      item = convert::f64_out_finite(std::span<const double>(**owned));
    } else {
      item = convert::json_to_py(std::get<JsonValue>(f.value));
    }
    values[made++] = item;
    if (!item) {
      failed = true;
      break;
    }
  }
  if (failed) {
    for (std::size_t i = 0; i < made; ++i) Py_XDECREF(values[i]);
    return nullptr;
  }
  return record_of(std::span<const std::string_view>(keys.data(), made), std::span<PyObject*>(values.data(), made));
}

}  // namespace velmora::indicators
