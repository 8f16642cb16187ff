#include "python/indicator_road.hpp"

#include <algorithm>
#include <string>
#include <utility>

namespace velmora::indicators {

namespace {

std::string camel(std::string_view snake) {
  std::string out;
  bool upper = false;
  for (char c : snake) {
    if (c == '_') {
      upper = true;
    } else {
      out += upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
      upper = false;
    }
  }
  return out;
}

}  // namespace

bool check_zero_keys(const JsonValue& normalized, std::initializer_list<std::string_view> zero_keys) {
  if (!normalized.is_object()) return true;
  for (std::string_view key : zero_keys) {
    const JsonValue* v = normalized.find(camel(key));
    if (v && v->is_u64() && v->as_u64() == 0) {
      convert::err(std::string(key) + " must be greater than zero");
      return false;
    }
  }
  return true;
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
  PyRef dict(PyDict_New());
  if (!dict) return nullptr;
  for (const NamedField* f : ordered) {
    PyRef item;
    if (const auto* series = std::get_if<std::span<const double>>(&f->value)) {
      item = PyRef(convert::f64_out_finite(*series));
    } else if (auto* const* owned = std::get_if<std::vector<double>*>(&f->value)) {
      item = PyRef(convert::f64_out_finite(std::move(**owned)));
    } else {
      item = PyRef(convert::json_to_py(std::get<JsonValue>(f->value)));
    }
    if (!item) return nullptr;
    if (PyDict_SetItemString(dict.get(), std::string(f->key).c_str(), item.get()) < 0) return nullptr;
  }
  return dict.release();
}

}  // namespace velmora::indicators
