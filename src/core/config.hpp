// Configuration records described by field tables.
//
// A configuration record is a plain struct whose members are all optional,
// plus a static description:
//
//   struct BBConfig {
//     std::optional<std::uint32_t> period;
//     std::optional<double> std_dev;
//     static constexpr std::string_view name = "BBConfig";
//     static constexpr std::string_view doc = "...";          // optional
//     static constexpr auto fields() {
//       return std::array{field("period", &BBConfig::period),
//                         field("stdDev", &BBConfig::std_dev)};
//     }
//   };
//
// The one table drives reading (object and array form, with the fixed reason
// texts), writing the record as JSON, and the JSON Schema text.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "core/format.hpp"
#include "core/json.hpp"

namespace velmora_core {

template <class R>
struct Field {
  using Member = std::variant<std::optional<std::uint32_t> R::*, std::optional<std::int32_t> R::*,
                              std::optional<double> R::*, std::optional<bool> R::*,
                              std::optional<std::string> R::*, std::optional<std::vector<double>> R::*,
                              std::optional<std::vector<std::string>> R::*>;
  std::string_view key;
  Member member;
  std::string_view description{};
};

template <class R, class T>
constexpr Field<R> field(std::string_view key, std::optional<T> R::*member, std::string_view description = {}) {
  return Field<R>{key, member, description};
}

template <class R>
concept ConfigRecord = requires {
  { R::name } -> std::convertible_to<std::string_view>;
  R::fields();
};

// ---------------------------------------------------------------------------
// Reading single values. Each answers the value or the reason text.

std::expected<std::uint32_t, std::string> read_u32(const JsonValue& v);
std::expected<std::int32_t, std::string> read_i32(const JsonValue& v);
std::expected<double, std::string> read_f64(const JsonValue& v);
std::expected<bool, std::string> read_bool(const JsonValue& v);
std::expected<std::string, std::string> read_string(const JsonValue& v);
std::expected<std::vector<double>, std::string> read_f64_list(const JsonValue& v);
std::expected<std::vector<std::string>, std::string> read_string_list(const JsonValue& v);

inline std::expected<void, std::string> read_into(std::optional<std::uint32_t>& out, const JsonValue& v) {
  auto r = read_u32(v);
  if (!r) return std::unexpected(std::move(r.error()));
  out = *r;
  return {};
}
inline std::expected<void, std::string> read_into(std::optional<std::int32_t>& out, const JsonValue& v) {
  auto r = read_i32(v);
  if (!r) return std::unexpected(std::move(r.error()));
  out = *r;
  return {};
}
inline std::expected<void, std::string> read_into(std::optional<double>& out, const JsonValue& v) {
  auto r = read_f64(v);
  if (!r) return std::unexpected(std::move(r.error()));
  out = *r;
  return {};
}
inline std::expected<void, std::string> read_into(std::optional<bool>& out, const JsonValue& v) {
  auto r = read_bool(v);
  if (!r) return std::unexpected(std::move(r.error()));
  out = *r;
  return {};
}
inline std::expected<void, std::string> read_into(std::optional<std::string>& out, const JsonValue& v) {
  auto r = read_string(v);
  if (!r) return std::unexpected(std::move(r.error()));
  out = std::move(*r);
  return {};
}
inline std::expected<void, std::string> read_into(std::optional<std::vector<double>>& out, const JsonValue& v) {
  auto r = read_f64_list(v);
  if (!r) return std::unexpected(std::move(r.error()));
  out = std::move(*r);
  return {};
}
inline std::expected<void, std::string> read_into(std::optional<std::vector<std::string>>& out,
                                                  const JsonValue& v) {
  auto r = read_string_list(v);
  if (!r) return std::unexpected(std::move(r.error()));
  out = std::move(*r);
  return {};
}

// Reason texts shared by every record reader.
std::string unknown_field_reason(std::string_view key, std::span<const std::string_view> keys);
std::string too_short_reason(std::size_t length, std::string_view record, std::size_t fields);
std::string too_long_reason(std::size_t length);
std::string missing_field_reason(std::string_view key);
std::string wrong_type_reason(const JsonValue& v, std::string_view expected);

template <ConfigRecord R>
constexpr auto field_keys() {
  constexpr auto fs = R::fields();
  std::array<std::string_view, fs.size()> keys{};
  for (std::size_t i = 0; i < fs.size(); ++i) keys[i] = fs[i].key;
  return keys;
}

template <ConfigRecord R>
std::expected<void, std::string> read_field(R& record, const Field<R>& f, const JsonValue& v) {
  if (v.is_null()) return {};  // null leaves the field unset
  return std::visit([&](auto member) { return read_into(record.*member, v); }, f.member);
}

// Reads a present configuration value (object or array form) into R.
template <ConfigRecord R>
std::expected<R, std::string> read_config(const JsonValue& value) {
  static constexpr auto fs = R::fields();
  static constexpr auto keys = field_keys<R>();
  R record{};
  if (value.is_object()) {
    for (const auto& [key, v] : value.as_object()) {
      const auto it = std::find_if(fs.begin(), fs.end(), [&](const Field<R>& f) { return f.key == key; });
      if (it == fs.end()) return std::unexpected(unknown_field_reason(key, keys));
      if (auto r = read_field(record, *it, v); !r) return std::unexpected(std::move(r.error()));
    }
    return record;
  }
  if (value.is_array()) {
    const auto& a = value.as_array();
    for (std::size_t i = 0; i < fs.size(); ++i) {
      if (i >= a.size()) return std::unexpected(too_short_reason(a.size(), R::name, fs.size()));
      if (auto r = read_field(record, fs[i], a[i]); !r) return std::unexpected(std::move(r.error()));
    }
    if (a.size() > fs.size()) return std::unexpected(too_long_reason(a.size()));
    return record;
  }
  return std::unexpected(wrong_type_reason(value, "struct " + std::string(R::name)));
}

// Absent value: absent record. Otherwise as read_config.
template <ConfigRecord R>
std::expected<std::optional<R>, std::string> read_optional_config(const std::optional<JsonValue>& value) {
  if (!value) return std::optional<R>{};
  auto r = read_config<R>(*value);
  if (!r) return std::unexpected(std::move(r.error()));
  return std::optional<R>(std::move(*r));
}

// The record as a JSON object: one key per field, null where unset.
template <ConfigRecord R>
JsonValue config_to_json(const R& record) {
  JsonObject o;
  for (const auto& f : R::fields()) {
    std::visit([&](auto member) { o.insert_or_assign(std::string(f.key), JsonValue(record.*member)); }, f.member);
  }
  return JsonValue(std::move(o));
}

// Draft-07 JSON Schema text of R, compact, members in the order
// $schema, title, description, type, properties, additionalProperties.
struct SchemaProperty {
  std::string_view key;
  std::string_view description;
  std::string_view type_schema;  // the members after "description"
};
std::string schema_text(std::string_view title, std::string_view description, std::vector<SchemaProperty> properties);

template <class T>
constexpr std::string_view schema_type_of(std::optional<T>*) {
  if constexpr (std::is_same_v<T, std::uint32_t>) return R"("type":["integer","null"],"format":"uint32","minimum":0.0)";
  else if constexpr (std::is_same_v<T, std::int32_t>) return R"("type":["integer","null"],"format":"int32")";
  else if constexpr (std::is_same_v<T, double>) return R"("type":["number","null"],"format":"double")";
  else if constexpr (std::is_same_v<T, bool>) return R"("type":["boolean","null"])";
  else if constexpr (std::is_same_v<T, std::string>) return R"("type":["string","null"])";
  else if constexpr (std::is_same_v<T, std::vector<double>>) return R"("type":["array","null"],"items":{"type":"number","format":"double"})";
  else return R"("type":["array","null"],"items":{"type":"string"})";
}

template <ConfigRecord R>
std::string config_schema_text(std::string_view doc) {
  std::vector<SchemaProperty> props;
  for (const auto& f : R::fields()) {
    std::visit(
        [&](auto member) {
          using M = std::remove_reference_t<decltype(std::declval<R&>().*member)>;
          props.push_back({f.key, f.description, schema_type_of(static_cast<M*>(nullptr))});
        },
        f.member);
  }
  return schema_text(R::name, doc, std::move(props));
}

// ---------------------------------------------------------------------------
// Input records (filings, factor values, price bars, ...): plain structs whose
// fields are required or optional, read from a JSON object (keys matched byte
// for byte, unknown keys skipped, the first missing required field in field
// order refused) or from an array of exactly as many elements as fields.
//
//   struct Bar {
//     double time = 0.0;
//     std::optional<double> volume;
//     static constexpr std::string_view name = "Bar";
//     static constexpr auto record_fields() {
//       return std::array{record_field<&Bar::time>("time"), record_field<&Bar::volume>("volume")};
//     }
//   };
//
// A field's value is consumed by the read (texts move into the record).

template <class R>
struct RecordField {
  std::string_view key;
  bool required;
  std::expected<void, std::string> (*read)(R&, JsonValue&);
};

template <class R>
concept InputRecord = requires {
  { R::name } -> std::convertible_to<std::string_view>;
  R::record_fields();
};

template <InputRecord R>
std::expected<R, std::string> read_record(JsonValue&& value);

// Field values by member type: a number for a 64-bit float (integers are
// converted), null or a number for an optional one, a string for text, a
// nested record by the record rules.
inline std::expected<void, std::string> read_record_value(double& out, JsonValue& v) {
  auto r = read_f64(v);
  if (!r) return std::unexpected(std::move(r.error()));
  out = *r;
  return {};
}
inline std::expected<void, std::string> read_record_value(std::optional<double>& out, JsonValue& v) {
  if (v.is_null()) {
    out.reset();
    return {};
  }
  auto r = read_f64(v);
  if (!r) return std::unexpected(std::move(r.error()));
  out = *r;
  return {};
}
inline std::expected<void, std::string> read_record_value(std::string& out, JsonValue& v) {
  if (!v.is_string()) return std::unexpected(wrong_type_reason(v, "a string"));
  out = std::move(v.as_string());
  return {};
}
template <InputRecord R>
std::expected<void, std::string> read_record_value(R& out, JsonValue& v) {
  auto r = read_record<R>(std::move(v));
  if (!r) return std::unexpected(std::move(r.error()));
  out = std::move(*r);
  return {};
}

template <auto Member>
struct RecordMember;
template <class R, class T, T R::*M>
struct RecordMember<M> {
  using Record = R;
  using Type = T;
};

template <class T>
inline constexpr bool is_optional_v = false;
template <class T>
inline constexpr bool is_optional_v<std::optional<T>> = true;

template <auto Member>
constexpr RecordField<typename RecordMember<Member>::Record> record_field(std::string_view key) {
  using R = typename RecordMember<Member>::Record;
  using T = typename RecordMember<Member>::Type;
  return RecordField<R>{key, !is_optional_v<T>,
                        [](R& record, JsonValue& v) { return read_record_value(record.*Member, v); }};
}

// The indices of R's fields in byte order of their keys (equal keys in field
// order), so that an object, whose keys iterate in that order too, is
// matched to the fields in one merged walk.
template <InputRecord R>
constexpr auto record_key_order() {
  constexpr auto fs = R::record_fields();
  std::array<std::size_t, fs.size()> order{};
  for (std::size_t i = 0; i < fs.size(); ++i) order[i] = i;
  for (std::size_t i = 1; i < fs.size(); ++i) {
    for (std::size_t j = i; j > 0 && fs[order[j]].key < fs[order[j - 1]].key; --j) std::swap(order[j], order[j - 1]);
  }
  return order;
}

template <InputRecord R>
std::expected<R, std::string> read_record(JsonValue&& value) {
  static constexpr auto fs = R::record_fields();
  static constexpr auto order = record_key_order<R>();
  constexpr std::size_t n = fs.size();
  R record{};
  if (value.is_object()) {
    std::array<bool, n> supplied{};
    std::size_t next = 0;  // first field in key order not below the current key
    for (auto& [key, v] : value.as_object()) {
      while (next < n && fs[order[next]].key < key) ++next;
      if (next == n) break;
      if (fs[order[next]].key != key) continue;
      const std::size_t i = order[next];
      if (auto r = fs[i].read(record, v); !r) return std::unexpected(std::move(r.error()));
      supplied[i] = true;
    }
    for (std::size_t i = 0; i < n; ++i) {
      if (fs[i].required && !supplied[i]) return std::unexpected(missing_field_reason(fs[i].key));
    }
    return record;
  }
  if (value.is_array()) {
    auto& a = value.as_array();
    for (std::size_t i = 0; i < n; ++i) {
      if (i >= a.size()) return std::unexpected(too_short_reason(a.size(), R::name, n));
      if (auto r = fs[i].read(record, a[i]); !r) return std::unexpected(std::move(r.error()));
    }
    if (a.size() > n) return std::unexpected(too_long_reason(a.size()));
    return record;
  }
  return std::unexpected(wrong_type_reason(value, "struct " + std::string(R::name)));
}

// Reads every element of a record list in order; the first failure gives
// "invalid {name}: {reason}" and nothing else is read.
template <InputRecord R>
std::expected<std::vector<R>, std::string> read_record_list(std::vector<JsonValue>&& list, std::string_view name) {
  std::vector<R> out;
  out.reserve(list.size());
  for (JsonValue& element : list) {
    auto r = read_record<R>(std::move(element));
    if (!r) return std::unexpected("invalid " + std::string(name) + ": " + r.error());
    out.push_back(std::move(*r));
  }
  return out;
}

}  // namespace velmora_core
