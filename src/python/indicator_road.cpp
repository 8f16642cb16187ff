#include "python/indicator_road.hpp"

#include <algorithm>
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
// the dict needs the JSON road.
std::optional<std::vector<OptConfig::Entry>> flat_entries(PyObject* dict) {
  std::vector<OptConfig::Entry> entries;
  entries.reserve(static_cast<std::size_t>(PyDict_Size(dict)));
  PyObject* key = nullptr;
  PyObject* value = nullptr;
  Py_ssize_t pos = 0;
  while (PyDict_Next(dict, &pos, &key, &value)) {
    const auto text = convert::exact_str_text(key);
    if (!text || text->find('_') != std::string_view::npos) return std::nullopt;
    auto v = convert::simple_to_json(value);
    if (!v) return std::nullopt;
    entries.emplace_back(std::string(*text), std::move(*v));
  }
  // Byte order of the keys, as a JSON object iterates them (keys are unique).
  std::sort(entries.begin(), entries.end(),
            [](const OptConfig::Entry& a, const OptConfig::Entry& b) { return a.key < b.key; });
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

PyObject* result_or_err(const indicators_core::Result<std::vector<double>>& result) {
  if (!result) return indicator_error(result.error());
  return convert::f64_out(*result);
}

PyObject* result_or_err(indicators_core::Result<std::vector<double>>&& result) {
  if (!result) return indicator_error(result.error());
  return convert::f64_out(std::move(*result));
}

PyObject* record_out(std::initializer_list<NamedField> fields) {
  std::vector<const NamedField*> ordered;
  ordered.reserve(fields.size());
  for (const auto& f : fields) ordered.push_back(&f);
  std::stable_sort(ordered.begin(), ordered.end(), [](const NamedField* a, const NamedField* b) { return a->key < b->key; });
  // The series handed over are rewritten in place first; in a heavy call
  // this runs without the lock, like the computation that made them.
  unlocked([&] {
    for (const NamedField* f : ordered) {
      if (auto* const* owned = std::get_if<std::vector<double>*>(&f->value)) convert::nan_for_non_finite(**owned);
    }
  });
  PyRef dict(PyDict_New());
  if (!dict) return nullptr;
  for (const NamedField* f : ordered) {
    PyRef item;
    if (const auto* series = std::get_if<std::span<const double>>(&f->value)) {
      item = PyRef(convert::f64_out_finite(*series));
    } else if (auto* const* owned = std::get_if<std::vector<double>*>(&f->value)) {
      item = PyRef(convert::f64_out(std::move(**owned)));
    } else {
      item = PyRef(convert::json_to_py(std::get<JsonValue>(f->value)));
    }
    if (!item) return nullptr;
    if (PyDict_SetItemString(dict.get(), std::string(f->key).c_str(), item.get()) < 0) return nullptr;
  }
  return dict.release();
}

}  // namespace velmora::indicators
