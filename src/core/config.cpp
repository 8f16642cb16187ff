#include "core/config.hpp"

namespace velmora_core {

std::string wrong_type_reason(const JsonValue& v, std::string_view expected) {
  return "invalid type: " + describe_unexpected(v) + ", expected " + std::string(expected);
}

std::expected<std::uint32_t, std::string> read_u32(const JsonValue& v) {
  if (v.is_u64()) {
    if (v.as_u64() <= 0xFFFFFFFFull) return static_cast<std::uint32_t>(v.as_u64());
    return std::unexpected("invalid value: " + describe_unexpected(v) + ", expected u32");
  }
  if (v.is_i64()) return std::unexpected("invalid value: " + describe_unexpected(v) + ", expected u32");
  return std::unexpected(wrong_type_reason(v, "u32"));
}

std::expected<std::int32_t, std::string> read_i32(const JsonValue& v) {
  if (v.is_u64()) {
    if (v.as_u64() <= 0x7FFFFFFFull) return static_cast<std::int32_t>(v.as_u64());
    return std::unexpected("invalid value: " + describe_unexpected(v) + ", expected i32");
  }
  if (v.is_i64()) {
    if (v.as_i64() >= -2147483648LL) return static_cast<std::int32_t>(v.as_i64());
    return std::unexpected("invalid value: " + describe_unexpected(v) + ", expected i32");
  }
  return std::unexpected(wrong_type_reason(v, "i32"));
}

std::expected<double, std::string> read_f64(const JsonValue& v) {
  if (v.is_number()) return v.as_f64();
  return std::unexpected(wrong_type_reason(v, "f64"));
}

std::expected<bool, std::string> read_bool(const JsonValue& v) {
  if (v.is_bool()) return v.as_bool();
  return std::unexpected(wrong_type_reason(v, "a boolean"));
}

std::expected<std::string, std::string> read_string(const JsonValue& v) {
  if (v.is_string()) return v.as_string();
  return std::unexpected(wrong_type_reason(v, "a string"));
}

std::expected<std::vector<double>, std::string> read_f64_list(const JsonValue& v) {
  if (!v.is_array()) return std::unexpected(wrong_type_reason(v, "a sequence"));
  std::vector<double> out;
  out.reserve(v.as_array().size());
  for (const auto& e : v.as_array()) {
    auto r = read_f64(e);
    if (!r) return std::unexpected(std::move(r.error()));
    out.push_back(*r);
  }
  return out;
}

std::expected<std::vector<std::string>, std::string> read_string_list(const JsonValue& v) {
  if (!v.is_array()) return std::unexpected(wrong_type_reason(v, "a sequence"));
  std::vector<std::string> out;
  out.reserve(v.as_array().size());
  for (const auto& e : v.as_array()) {
    auto r = read_string(e);
    if (!r) return std::unexpected(std::move(r.error()));
    out.push_back(std::move(*r));
  }
  return out;
}

std::string unknown_field_reason(std::string_view key, std::span<const std::string_view> keys) {
  std::string out = "unknown field `" + std::string(key) + "`, ";
  if (keys.empty()) return out + "there are no fields";
  out += "expected ";
  if (keys.size() == 1) return out + "`" + std::string(keys[0]) + "`";
  if (keys.size() == 2) return out + "`" + std::string(keys[0]) + "` or `" + std::string(keys[1]) + "`";
  out += "one of ";
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (i) out += ", ";
    out += "`" + std::string(keys[i]) + "`";
  }
  return out;
}

std::string too_short_reason(std::size_t length, std::string_view record, std::size_t fields) {
  return "invalid length " + std::to_string(length) + ", expected struct " + std::string(record) + " with " +
         std::to_string(fields) + (fields == 1 ? " element" : " elements");
}

std::string too_long_reason(std::size_t length) {
  return "invalid length " + std::to_string(length) + ", expected fewer elements in array";
}

std::string missing_field_reason(std::string_view key) { return "missing field `" + std::string(key) + "`"; }

std::string schema_text(std::string_view title, std::string_view description, std::vector<SchemaProperty> properties) {
  std::string out = R"({"$schema":"http://json-schema.org/draft-07/schema#","title":)";
  out += write_json(JsonValue(title));
  out += R"(,"description":)";
  out += write_json(JsonValue(description));
  out += R"(,"type":"object")";
  if (!properties.empty()) {
    std::stable_sort(properties.begin(), properties.end(),
                     [](const SchemaProperty& a, const SchemaProperty& b) { return a.key < b.key; });
    out += R"(,"properties":{)";
    for (std::size_t i = 0; i < properties.size(); ++i) {
      if (i) out += ',';
      out += write_json(JsonValue(properties[i].key));
      out += ":{";
      if (!properties[i].description.empty()) {
        out += R"("description":)";
        out += write_json(JsonValue(properties[i].description));
        out += ',';
      }
      out += properties[i].type_schema;
      out += '}';
    }
    out += '}';
  }
  out += R"(,"additionalProperties":false})";
  return out;
}

}  // namespace velmora_core
