/*
 * Reads, writes and describes the configuration records whose field tables core/config.hpp
 * declares, working on type-erased FieldSlot views so that one copy of this code serves every
 * record. The single-value readers (read_u32 through read_string_list) turn a JsonValue into a
 * value or a reason text. read_fields and read_keyed_field route each object entry or array
 * element to its slot through read_slot, which switches on FieldKind to the matching reader.
 * fields_to_json and fill_unset_fields walk the same slots with the same switch. schema_text and
 * params_schema_text assemble compact JSON text by hand, and write_json quotes every key,
 * description and default text.
 */
#include "core/config.hpp"

#include <algorithm>
#include <charconv>
#include <system_error>

namespace velmora_core {

std::string wrong_type_reason(const JsonValue& v, std::string_view expected) {
  return "invalid type: " + describe_unexpected(v) + ", expected " + std::string(expected);
}

// Any value that is_u64 but does not fit in 32 bits, and any is_i64 value, is refused as an
// invalid value and not an invalid type. Non-integers get the wrong-type reason.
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
    // Only the lower bound is tested on this path. For example, -2147483649 is refused here, while
    // -5 is converted.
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
  // A NumberList is the packed form of an all-number array. It is copied in one step instead of
  // being read element by element.
  if (const NumberList* xs = v.number_list()) {
    // A NaN stands for a null element, which read_f64 refuses.
    if (std::any_of(xs->begin(), xs->end(), [](double x) { return std::isnan(x); })) {
      // The reason is taken from read_f64 itself, so the text for such an element stays in step
      // with what the element-by-element path produces.
      return std::unexpected(read_f64(JsonValue()).error());
    }
    return std::vector<double>(xs->begin(), xs->end());
  }
  if (!v.is_array()) return std::unexpected(wrong_type_reason(v, "a sequence"));
  std::vector<double> out;
  out.reserve(v.as_array().size());
  // Elements are read in order, and the first failure returns its reason unchanged. Elements after
  // it are never looked at.
  for (const auto& e : v.as_array()) {
    auto r = read_f64(e);
    if (!r) return std::unexpected(std::move(r.error()));
    out.push_back(*r);
  }
  return out;
}

std::expected<std::vector<std::string>, std::string> read_string_list(const JsonValue& v) {
  if (const NumberList* xs = v.number_list()) {
    // No number is a string: the first element is refused, as its own value.
    if (xs->empty()) return std::vector<std::string>{};
    // An empty number list reads as an empty string list, since there is no element to refuse.
    return std::unexpected(read_string(JsonValue((*xs)[0])).error());
  }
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

// Keys are quoted in the given order. For example, key "x" with keys a, b, c gives "unknown field
// `x`, expected one of `a`, `b`, `c`".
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

// Example: a length of 1 for BBConfig with 2 fields gives "invalid length 1, expected struct
// BBConfig with 2 elements". The noun is singular only for exactly one field.
std::string too_short_reason(std::size_t length, std::string_view record, std::size_t fields) {
  return "invalid length " + std::to_string(length) + ", expected struct " + std::string(record) + " with " +
         std::to_string(fields) + (fields == 1 ? " element" : " elements");
}

std::string too_long_reason(std::size_t length) {
  return "invalid length " + std::to_string(length) + ", expected fewer elements in array";
}

std::string missing_field_reason(std::string_view key) { return "missing field `" + std::string(key) + "`"; }

namespace {

// The caller must pass the T that matches the slot's FieldKind. Nothing here checks it, and a
// mismatch reinterprets the member as the wrong optional type.
template <class T>
std::optional<T>& slot_value(void* target) {
  return *static_cast<std::optional<T>*>(target);
}
template <class T>
const std::optional<T>& slot_value(const void* source) {
  return *static_cast<const std::optional<T>*>(source);
}

template <class T, class Read>
std::expected<void, std::string> read_slot(void* target, const JsonValue& v, Read read) {
  // The target is assigned only after a successful read, so a failure leaves the field's earlier
  // value in place.
  auto r = read(v);
  if (!r) return std::unexpected(std::move(r.error()));
  slot_value<T>(target) = std::move(*r);
  return {};
}

// A null value leaves the field unset.
std::expected<void, std::string> read_slot(const FieldSlot& slot, const JsonValue& v) {
  if (v.is_null()) return {};
  switch (slot.kind) {
    case FieldKind::u32: return read_slot<std::uint32_t>(slot.target, v, read_u32);
    case FieldKind::i32: return read_slot<std::int32_t>(slot.target, v, read_i32);
    case FieldKind::f64: return read_slot<double>(slot.target, v, read_f64);
    case FieldKind::boolean: return read_slot<bool>(slot.target, v, read_bool);
    case FieldKind::text: return read_slot<std::string>(slot.target, v, read_string);
    case FieldKind::f64_list: return read_slot<std::vector<double>>(slot.target, v, read_f64_list);
    case FieldKind::text_list: return read_slot<std::vector<std::string>>(slot.target, v, read_string_list);
  }
  // Reached only for a kind outside the enumeration. The value is then ignored.
  return {};
}

template <class T>
void fill_slot(void* out, const void* defaults) {
  // Only an unset field takes the default. When the default is unset too, the field stays unset.
  if (!slot_value<T>(out)) slot_value<T>(out) = slot_value<T>(defaults);
}

}  // namespace

std::expected<void, std::string> read_keyed_field(std::string_view key, const JsonValue& v,
                                                  std::span<const FieldSlot> slots) {
  // A linear search by exact key; when several slots share a key, the first one wins. On a miss,
  // every key in table order goes into the reason.
  const auto it = std::find_if(slots.begin(), slots.end(), [&](const FieldSlot& s) { return s.key == key; });
  if (it == slots.end()) {
    std::vector<std::string_view> keys;
    keys.reserve(slots.size());
    for (const FieldSlot& s : slots) keys.push_back(s.key);
    return std::unexpected(unknown_field_reason(key, keys));
  }
  return read_slot(*it, v);
}

std::expected<void, std::string> read_fields(const JsonValue& value, std::span<const FieldSlot> slots,
                                             std::string_view record_name) {
  if (value.is_object()) {
    // Entries are applied in the object's iteration order, and the first refusal stops the walk.
    // Fields already read remain set in the slots.
    for (const auto& [key, v] : value.as_object()) {
      if (auto r = read_keyed_field(key, v, slots); !r) return r;
    }
    return {};
  }
  if (value.is_array()) {
    const auto& a = value.as_array();
    // The array must hold exactly one element per slot. A short array is refused when the first
    // missing index is reached, after the earlier elements are read. A long one is refused only
    // after all the slots are read: 3 slots and 5 elements give "invalid length 5, expected fewer
    // elements in array".
    for (std::size_t i = 0; i < slots.size(); ++i) {
      if (i >= a.size()) return std::unexpected(too_short_reason(a.size(), record_name, slots.size()));
      if (auto r = read_slot(slots[i], a[i]); !r) return r;
    }
    if (a.size() > slots.size()) return std::unexpected(too_long_reason(a.size()));
    return {};
  }
  return std::unexpected(wrong_type_reason(value, "struct " + std::string(record_name)));
}

JsonValue fields_to_json(std::span<const ConstFieldSlot> slots) {
  JsonObject o;
  for (const ConstFieldSlot& s : slots) {
    JsonValue v;
    switch (s.kind) {
      case FieldKind::u32: v = JsonValue(slot_value<std::uint32_t>(s.source)); break;
      case FieldKind::i32: v = JsonValue(slot_value<std::int32_t>(s.source)); break;
      case FieldKind::f64: v = JsonValue(slot_value<double>(s.source)); break;
      case FieldKind::boolean: v = JsonValue(slot_value<bool>(s.source)); break;
      case FieldKind::text: v = JsonValue(slot_value<std::string>(s.source)); break;
      case FieldKind::f64_list: v = JsonValue(slot_value<std::vector<double>>(s.source)); break;
      case FieldKind::text_list: v = JsonValue(slot_value<std::vector<std::string>>(s.source)); break;
    }
    // insert_or_assign lets a later row with the same key replace an earlier one.
    o.insert_or_assign(std::string(s.key), std::move(v));
  }
  return JsonValue(std::move(o));
}

void fill_unset_fields(std::span<const FieldSlot> out, std::span<const ConstFieldSlot> defaults) {
  // Rows are paired by index, so both spans must list the same table in the same order. The kind
  // is taken from `out`, and the shorter span bounds the walk.
  for (std::size_t i = 0; i < out.size() && i < defaults.size(); ++i) {
    void* target = out[i].target;
    const void* source = defaults[i].source;
    switch (out[i].kind) {
      case FieldKind::u32: fill_slot<std::uint32_t>(target, source); break;
      case FieldKind::i32: fill_slot<std::int32_t>(target, source); break;
      case FieldKind::f64: fill_slot<double>(target, source); break;
      case FieldKind::boolean: fill_slot<bool>(target, source); break;
      case FieldKind::text: fill_slot<std::string>(target, source); break;
      case FieldKind::f64_list: fill_slot<std::vector<double>>(target, source); break;
      case FieldKind::text_list: fill_slot<std::vector<std::string>>(target, source); break;
    }
  }
}

std::string_view schema_type_of(FieldKind kind) {
  switch (kind) {
    case FieldKind::u32: return R"("type":["integer","null"],"format":"uint32","minimum":0.0)";
    case FieldKind::i32: return R"("type":["integer","null"],"format":"int32")";
    case FieldKind::f64: return R"("type":["number","null"],"format":"double")";
    case FieldKind::boolean: return R"("type":["boolean","null"])";
    case FieldKind::text: return R"("type":["string","null"])";
    case FieldKind::f64_list: return R"("type":["array","null"],"items":{"type":"number","format":"double"})";
    // text_list breaks out so that the string-array schema after the switch serves it, and also
    // any kind outside the enumeration.
    case FieldKind::text_list: break;
  }
  return R"("type":["array","null"],"items":{"type":"string"})";
}

// The properties are taken by value so they can be sorted here. stable_sort orders the keys by
// bytes and keeps equal keys in table order. With no properties, the "properties" member is left
// out entirely.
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
      // The description member, followed by its comma, is written only when it is non-empty.
      // type_schema always comes last inside the braces.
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

namespace {

// Both integer kinds map to "integer". Both list kinds, and any kind outside the enumeration,
// reach the "array" return after the switch.
std::string_view registry_type_of(FieldKind kind) {
  switch (kind) {
    case FieldKind::u32:
    case FieldKind::i32: return "integer";
    case FieldKind::f64: return "number";
    case FieldKind::boolean: return "boolean";
    case FieldKind::text: return "string";
    case FieldKind::f64_list:
    case FieldKind::text_list: break;
  }
  return "array";
}

// Shortest text that reads back as `x`, without an exponent: 3 for 3.0,
// 0.0001 for 1e-4.
void append_number(std::string& out, double x) {
  char buffer[64];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed);
  out.append(buffer, r.ec == std::errc{} ? r.ptr : buffer);
}

}  // namespace

std::string snake_key(std::string_view key) {
  std::string out;
  out.reserve(key.size() + 4);
  // Each ASCII capital becomes an underscore plus its lower-case letter, and other bytes pass
  // through unchanged. For example, "stdDev" gives "std_dev", and "Period" gives "_period".
  for (char c : key) {
    if (c >= 'A' && c <= 'Z') {
      out += '_';
      out += static_cast<char>(c - 'A' + 'a');
    } else {
      out += c;
    }
  }
  return out;
}

// Unlike schema_text, rows stay in the given table order and are not sorted.
std::string params_schema_text(std::span<const ParamSchema> rows) {
  std::string out = R"({"type":"object","properties":{)";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const ParamSchema& row = rows[i];
    if (i) out += ',';
    out += write_json(JsonValue(row.key));
    out += R"(:{"type":)";
    // A row's declared type replaces the type derived from its kind.
    out += write_json(JsonValue(row.type.empty() ? registry_type_of(row.kind) : row.type));
    if (!row.description.empty()) {
      out += R"(,"description":)";
      out += write_json(JsonValue(row.description));
    }
    switch (row.fallback.kind) {
      case FieldDefault::Kind::none: break;
      // An integer default is written with to_string, and a number default in fixed notation. For
      // example, a default of 2.0 is written as "default":2.
      case FieldDefault::Kind::integer: out += R"(,"default":)" + std::to_string(row.fallback.integer); break;
      case FieldDefault::Kind::number:
        out += R"(,"default":)";
        append_number(out, row.fallback.number);
        break;
      case FieldDefault::Kind::boolean:
        out += row.fallback.boolean ? R"(,"default":true)" : R"(,"default":false)";
        break;
      case FieldDefault::Kind::text:
        out += R"(,"default":)";
        out += write_json(JsonValue(row.fallback.text));
        break;
    }
    out += '}';
  }
  out += "}}";
  return out;
}

}  // namespace velmora_core
