// JsonValue: the structured value exchanged between the Python layer and the
// core libraries (configurations, records, metadata, defaults, results).
#pragma once

#include <cmath>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>


namespace velmora_core {

class JsonValue;
using JsonArray = std::vector<JsonValue>;
// A sequence of numbers held packed: it stands for the JsonArray of the same
// floats with a null for each NaN (a number never holds NaN), at 8 bytes a
// value instead of a JsonValue each. Only a conversion that asks for it
// makes one (the float arrays of a strategy's configuration); the readers
// of sequences (read_f64_list, read_string_list), the writer and the
// description of a value's type take it as that JsonArray, and a reader of
// any other kind refuses it as the sequence it is. is_array() is false for
// it: code that walks arrays finds no arrays or objects inside.
using NumberList = std::vector<double>;
// std::less<std::string> compares through char_traits<char>, i.e. as unsigned
// bytes: keys iterate in the byte order of their UTF-8 encodings.
using JsonObject = std::map<std::string, JsonValue, std::less<>>;

class JsonValue {
 public:
  using Storage = std::variant<std::monostate, bool, std::uint64_t, std::int64_t, double,
                               std::string, JsonArray, JsonObject, NumberList>;

  JsonValue() = default;
  JsonValue(std::nullptr_t) {}
  JsonValue(bool b) : v_(b) {}
  // Integers: every value from 0 up is held unsigned, negatives signed.
  JsonValue(std::uint64_t u) : v_(u) {}
  JsonValue(std::uint32_t u) : v_(std::uint64_t{u}) {}
  JsonValue(std::int64_t i) {
    if (i >= 0) v_ = static_cast<std::uint64_t>(i); else v_ = i;
  }
  JsonValue(int i) : JsonValue(static_cast<std::int64_t>(i)) {}
  // A non-finite float becomes null: a number never holds NaN or infinity.
  JsonValue(double d) {
    if (std::isfinite(d)) v_ = d;
  }
  JsonValue(std::string s) : v_(std::move(s)) {}
  JsonValue(std::string_view s) : v_(std::string(s)) {}
  JsonValue(const char* s) : v_(std::string(s)) {}
  JsonValue(JsonArray a) : v_(std::move(a)) {}
  JsonValue(JsonObject o) : v_(std::move(o)) {}
  // Packed numbers, each non-finite one stored as NaN (see NumberList).
  static JsonValue packed(NumberList xs) {
    JsonValue v;
    v.v_ = std::move(xs);
    return v;
  }
  template <class T>
  JsonValue(const std::optional<T>& o) {
    if (o) *this = JsonValue(*o);
  }
  JsonValue(std::span<const double> xs) {
    JsonArray a;
    a.reserve(xs.size());
    for (double x : xs) a.emplace_back(x);
    v_ = std::move(a);
  }
  JsonValue(const std::vector<double>& xs) : JsonValue(std::span<const double>(xs)) {}
  JsonValue(const std::vector<std::string>& xs) {
    JsonArray a;
    a.reserve(xs.size());
    for (const auto& x : xs) a.emplace_back(x);
    v_ = std::move(a);
  }

  bool is_null() const { return std::holds_alternative<std::monostate>(v_); }
  bool is_bool() const { return std::holds_alternative<bool>(v_); }
  bool is_u64() const { return std::holds_alternative<std::uint64_t>(v_); }
  bool is_i64() const { return std::holds_alternative<std::int64_t>(v_); }
  bool is_integer() const { return is_u64() || is_i64(); }
  bool is_float() const { return std::holds_alternative<double>(v_); }
  bool is_number() const { return is_integer() || is_float(); }
  bool is_string() const { return std::holds_alternative<std::string>(v_); }
  bool is_array() const { return std::holds_alternative<JsonArray>(v_); }
  bool is_object() const { return std::holds_alternative<JsonObject>(v_); }
  // The packed numbers, or nullptr when this holds something else.
  const NumberList* number_list() const { return std::get_if<NumberList>(&v_); }

  bool as_bool() const { return std::get<bool>(v_); }
  std::uint64_t as_u64() const { return std::get<std::uint64_t>(v_); }
  std::int64_t as_i64() const { return std::get<std::int64_t>(v_); }
  // Any number as the nearest 64-bit float.
  double as_f64() const {
    if (auto* u = std::get_if<std::uint64_t>(&v_)) return static_cast<double>(*u);
    if (auto* i = std::get_if<std::int64_t>(&v_)) return static_cast<double>(*i);
    return std::get<double>(v_);
  }
  const std::string& as_string() const { return std::get<std::string>(v_); }
  std::string& as_string() { return std::get<std::string>(v_); }
  const JsonArray& as_array() const { return std::get<JsonArray>(v_); }
  JsonArray& as_array() { return std::get<JsonArray>(v_); }
  const JsonObject& as_object() const { return std::get<JsonObject>(v_); }
  JsonObject& as_object() { return std::get<JsonObject>(v_); }

  // Object member lookup; nullptr when this is not an object or lacks the key.
  const JsonValue* find(std::string_view key) const {
    if (!is_object()) return nullptr;
    const auto& o = as_object();
    auto it = o.find(key);
    return it == o.end() ? nullptr : &it->second;
  }

  const Storage& storage() const { return v_; }
  Storage& storage() { return v_; }

  friend bool operator==(const JsonValue&, const JsonValue&) = default;

 private:
  Storage v_;
};

// An array of arrays read as a row-major float matrix: each row holds its
// inner array's numbers, a null standing as NaN in its column, other values
// left out; rows of unequal length give "invalid length: {count}, but
// expected {columns}".
struct JsonMatrix {
  std::size_t rows = 0;
  std::size_t columns = 0;
  std::vector<double> values;
};
std::expected<JsonMatrix, std::string> json_matrix(const JsonArray& rows);

// Compact JSON text (no whitespace). Floats in shortest round-trip form with
// at least one decimal ("0.0", "2.5", "1e+16").
std::string write_json(const JsonValue& value);

// Parses JSON text. Numbers with a fraction or exponent are floats; other
// numbers are integers. Answers nullopt on malformed text.
std::optional<JsonValue> parse_json(std::string_view text);

}  // namespace velmora_core
