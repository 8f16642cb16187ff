// The common road of the indicator functions: configuration reading with the
// zero-check keys, and the conversion of results and indicator errors.
//
//   PyObject* rsi(Series closings, OptJson config) {
//     if (auto e = validation::validate_non_empty(closings.size(), "closings")) return convert::err(*e);
//     auto cfg = indicators::read_config<RSIConfig>(std::move(config), {"period"});
//     if (!cfg) return nullptr;
//     return convert::f64_out(momentum::rsi(closings, cfg->value_or(RSIConfig{})));
//   }
#pragma once

#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/config.hpp"
#include "indicators/error.hpp"
#include "python/args.hpp"
#include "python/convert.hpp"
#include "python/validation.hpp"

namespace velmora::indicators {

// Normalises the keys, refuses the integer 0 under any zero-check key (named
// in snake_case in messages, looked up in camelCase) and reads the record;
// absent config gives an absent record.
template <velmora_core::ConfigRecord R>
PyResult<std::optional<R>> read_config(OptJson config, std::initializer_list<std::string_view> zero_keys = {});

// Raises the zero message of the first key holding the integer 0.
bool check_zero_keys(const JsonValue& normalized, std::initializer_list<std::string_view> zero_keys);

template <velmora_core::ConfigRecord R>
PyResult<std::optional<R>> read_config(OptJson config, std::initializer_list<std::string_view> zero_keys) {
  if (!config) return std::optional<R>{};
  JsonValue normalized = convert::normalize_config(std::move(*config));
  if (!check_zero_keys(normalized, zero_keys)) return py_error;
  return convert::deserialize_cfg<R>(std::optional<JsonValue>(std::move(normalized)));
}

// ValueError with the error's display text.
PyObject* indicator_error(const indicators_core::IndicatorError& error);

// A fallible series: the float64 array or the error.
PyObject* result_or_err(const indicators_core::Result<std::vector<double>>& result);
// The same for a result the caller gives up (a temporary): the array takes
// over the vector's memory instead of copying it.
PyObject* result_or_err(indicators_core::Result<std::vector<double>>&& result);

// A record of named series (or other values) as a dict whose keys come in
// byte order. A series becomes a float64 array in which every non-finite
// value is NaN, and a non-finite scalar becomes None, exactly as the record
// would read after a trip through JSON, without building the JSON arrays.
// A series handed over as an rvalue is rewritten in place and becomes the
// array's memory (no copy); one passed as an lvalue is copied.
struct NamedField {
  std::string_view key;
  std::variant<std::span<const double>, std::vector<double>*, JsonValue> value;

  NamedField(std::string_view k, const std::vector<double>& series) : key(k), value(std::span<const double>(series)) {}
  NamedField(std::string_view k, std::vector<double>&& series) : key(k), value(&series) {}
  NamedField(std::string_view k, JsonValue v) : key(k), value(std::move(v)) {}
  NamedField(std::string_view k, double x) : key(k), value(JsonValue(x)) {}
};
PyObject* record_out(std::initializer_list<NamedField> fields);

}  // namespace velmora::indicators
