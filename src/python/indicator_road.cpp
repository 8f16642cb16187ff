#include "python/indicator_road.hpp"

#include <string>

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

PyObject* record_out(std::initializer_list<NamedField> fields) {
  JsonObject o;
  for (const auto& [k, v] : fields) o.insert_or_assign(std::string(k), v);
  return convert::json_to_py(JsonValue(std::move(o)));
}

}  // namespace velmora::indicators
