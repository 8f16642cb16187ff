#include "python/indicator_road.hpp"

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

bool check_positive(const std::vector<OptConfig::Entry>& entries, std::span<const std::string_view> keys) {
  for (std::string_view key : keys) {
    for (const auto& entry : entries) {
      if (entry.key == key && entry.value.is_u64() && entry.value.as_u64() == 0) {
        convert::err(velmora_core::snake_key(key) + " must be greater than zero");
        return false;
      }
    }
  }
  return true;
}

namespace {

// The entries of a dict of simple values, or nullopt (nothing raised) when
// the dict needs the JSON road. Keys come in camelCase, as normalize_config
// rewrites them, in byte order: where two keys of the dict rewrite to the
// same key, the greatest of the two incoming keys (in byte order) wins.
std::optional<std::vector<OptConfig::Entry>> flat_entries(PyObject* dict) {
  // Up to this many keys are ordered on the stack.
  constexpr std::size_t kFew = 16;
  // Plain pointers (no initialisation of the unused places on the stack).
  struct Key {
    const char* incoming_data;  // the dict's own key
    std::size_t incoming_size;
    const char* key_data;  // rewritten: the key itself or a text of `rewritten`
    std::size_t key_size;
    PyObject* value;
    std::string_view incoming() const { return {incoming_data, incoming_size}; }
    std::string_view key() const { return {key_data, key_size}; }
  };
  const auto size = static_cast<std::size_t>(PyDict_Size(dict));
  std::array<Key, kFew> few_keys;
  std::array<std::size_t, kFew> few_order;
  std::vector<Key> many_keys(size > kFew ? size : 0);
  std::vector<std::size_t> many_order(size > kFew ? size : 0);
  const std::span<Key> keys = size > kFew ? std::span(many_keys) : std::span(few_keys).first(size);
  const std::span<std::size_t> order = size > kFew ? std::span(many_order) : std::span(few_order).first(size);
  std::vector<std::string> rewritten;  // only for keys holding an underscore
  PyObject* key = nullptr;
  PyObject* value = nullptr;
  Py_ssize_t pos = 0;
  std::size_t n = 0;
  while (PyDict_Next(dict, &pos, &key, &value)) {
    const auto text = convert::exact_str_text(key);
    if (!text || n == size) return std::nullopt;
    keys[n] = {text->data(), text->size(), text->data(), text->size(), value};
    if (text->find('_') != std::string_view::npos) {
      if (rewritten.empty()) rewritten.reserve(size);  // texts in it stay where they are
      const std::string& camel = rewritten.emplace_back(convert::camel_key(*text));
      keys[n].key_data = camel.data();
      keys[n].key_size = camel.size();
    }
    ++n;
  }
  if (n != size) return std::nullopt;
  // Byte order of the rewritten keys, equal ones by their incoming keys;
  // the last of each run wins.
  for (std::size_t i = 0; i < size; ++i) {
    const Key& k = keys[i];
    std::size_t j = i;
    for (; j > 0; --j) {
      const Key& prev = keys[order[j - 1]];
      if (!(k.key() != prev.key() ? k.key() < prev.key() : k.incoming() < prev.incoming())) break;
      order[j] = order[j - 1];
    }
    order[j] = i;
  }
  std::vector<OptConfig::Entry> entries;
  entries.reserve(size);
  for (std::size_t i = 0; i < size; ++i) {
    const Key& k = keys[order[i]];
    if (i + 1 < size && keys[order[i + 1]].key() == k.key()) continue;
    auto v = convert::simple_to_json(k.value);
    if (!v) return std::nullopt;
    entries.push_back({std::string(k.key()), std::move(*v)});
  }
  return entries;
}

}  // namespace

void invalid_config(const std::string& reason) { convert::err("invalid config: " + reason); }

PyResult<OptConfig> to_config(PyObject* object) {
  if (object == nullptr || object == Py_None) return OptConfig();
  if (PyDict_CheckExact(object)) {
    if (auto entries = flat_entries(object)) return OptConfig(std::move(*entries));
  }
  auto json = convert::any_to_json(object);
  if (!json) return py_error;
  return OptConfig(std::move(json));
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

constexpr std::size_t kMaxFields = 16;

// Series below this size are copied into their array (one pass that also
// applies the non-finite rule); larger ones are rewritten in place and
// handed over, as f64_out hands a vector over.
constexpr std::size_t kCopyBytes = std::size_t{1} << 16;

}  // namespace

PyObject* record_of(std::span<const std::string_view> keys, std::span<PyObject*> values) {
  // Every value is a new reference this function owns from here on: each
  // goes into the dict (which takes a reference of its own) or is dropped.
  const auto drop_values = [&] {
    for (PyObject* v : values) Py_XDECREF(v);
  };
  bool complete = keys.size() == values.size() && values.size() <= kMaxFields;
  for (PyObject* v : values) complete = complete && v != nullptr;
  if (!complete) {
    drop_values();
    if (!PyErr_Occurred()) PyErr_SetString(PyExc_RuntimeError, "record of too many fields");
    return nullptr;
  }
  std::array<std::size_t, kMaxFields> order;
  const std::size_t n = key_order(keys, order);
  PyRef dict(PyDict_New());
  if (!dict) {
    drop_values();
    return nullptr;
  }
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t i = order[k];
    PyRef owned;
    PyObject* key = key_object(keys[i], owned);
    if (!key || PyDict_SetItem(dict.get(), key, values[i]) < 0) {
      drop_values();
      return nullptr;
    }
  }
  drop_values();
  return dict.release();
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
