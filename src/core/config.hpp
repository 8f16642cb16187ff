// Configuration records described by field tables.
//
// A configuration record is a plain struct whose members are all optional,
// plus a static description:
//
//   struct BBConfig {
//     static constexpr std::uint32_t default_period = 20;
//     std::optional<std::uint32_t> period;
//     std::optional<double> std_dev;
//     static constexpr std::string_view name = "BBConfig";
//     static constexpr std::string_view doc = "...";          // optional
//     static constexpr auto fields() {
//       return std::array{field("period", &BBConfig::period).fallback(default_period).positive(),
//                         field("stdDev", &BBConfig::std_dev, "Band width").fallback(2.0)};
//     }
//   };
//
// The one table drives reading (object and array form, with the fixed reason
// texts), writing the record as JSON, the JSON Schema text, the registry's
// params schema text (keys, types, descriptions, defaults), the zero checks
// of the module functions (`.positive()`), the settings the computations
// read (`setting<&R::period>(config)`: the value, else the row's default),
// the defaults others read (`field_of<R>("period").default_u32()`) and the
// meaning the function reference states (`.means(text)`, published nowhere
// else; core/meanings.hpp). A module function with positional parameters
// declares the same rows without a record (`param<T>(key)`).
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/format.hpp"
#include "core/json.hpp"
#include "core/meanings.hpp"

namespace velmora_core {

// The member types a configuration field may have, in this order.
enum class FieldKind : std::uint8_t { u32, i32, f64, boolean, text, f64_list, text_list };

// The member pointer of a field; `Field::kind` names the active member.
template <class R>
union FieldMember {
  std::optional<std::uint32_t> R::*u32;
  std::optional<std::int32_t> R::*i32;
  std::optional<double> R::*f64;
  std::optional<bool> R::*boolean;
  std::optional<std::string> R::*text;
  std::optional<std::vector<double>> R::*f64_list;
  std::optional<std::vector<std::string>> R::*text_list;
};

// The default a field row declares: the value the computation takes when
// the field is unset, as the registry states it.
struct FieldDefault {
  enum class Kind : std::uint8_t { none, integer, number, boolean, text };
  Kind kind = Kind::none;
  std::int64_t integer = 0;
  double number = 0.0;
  bool boolean = false;
  std::string_view text{};
};

// The record type of a parameter table: the rows of a module function's
// positional parameters, which are read by the binding and not into a
// record, so a row names no member.
struct NoRecord {};

// One row of a field table. The generic reading, writing and schema code
// lives in config.cpp and sees a field of one record value as its kind and
// the address of its std::optional member, so a record type costs only its
// table.
//
// A row may declare its default (`.fallback(v)`: integer, number, boolean or
// text), the check `.positive()` (the integer 0 is refused before reading,
// "{snake_key} must be greater than zero"), where the registry's schema
// states a "type" other than the one of its kind, that type (`.typed(...)`),
// and what the key means to the computation that reads the record
// (`.means(text)`), for a row whose description does not say it or that has
// none. The meaning is documentation only: no reader, default document or
// schema text contains it; the function reference states it (core/meanings.hpp).
template <class R>
struct Field {
  std::string_view key;
  FieldKind kind;
  FieldMember<R> member;
  std::string_view description{};
  FieldDefault fallback_value{};
  bool must_be_positive = false;
  std::string_view schema_type{};
  std::string_view meaning{};

  // The address of this field's std::optional member inside `record`.
  constexpr const void* address(const R& record) const {
    switch (kind) {
      case FieldKind::u32: return &(record.*member.u32);
      case FieldKind::i32: return &(record.*member.i32);
      case FieldKind::f64: return &(record.*member.f64);
      case FieldKind::boolean: return &(record.*member.boolean);
      case FieldKind::text: return &(record.*member.text);
      case FieldKind::f64_list: return &(record.*member.f64_list);
      case FieldKind::text_list: return &(record.*member.text_list);
    }
    return nullptr;
  }
  void* address(R& record) const { return const_cast<void*>(address(std::as_const(record))); }

  // The default must suit the kind (an unsuitable one does not compile where
  // the table is evaluated): an integer for an integer field, a number for a
  // float field, a boolean for a boolean, a text for a text.
  template <class T>
  constexpr Field fallback(T value) const {
    constexpr bool is_bool = std::is_same_v<T, bool>;
    constexpr bool is_integer = std::is_integral_v<T> && !is_bool;
    constexpr bool is_number = is_integer || std::is_floating_point_v<T>;
    const bool suits = (kind == FieldKind::u32 || kind == FieldKind::i32) ? is_integer
                       : kind == FieldKind::f64                             ? is_number
                       : kind == FieldKind::boolean                         ? is_bool
                       : kind == FieldKind::text                            ? !is_number && !is_bool
                                                                            : false;
    if (!suits) throw "default of the wrong kind for this field";
    if constexpr (is_integer) {
      if (kind == FieldKind::u32 && !std::in_range<std::uint32_t>(value)) throw "default out of the field's range";
      if (kind == FieldKind::i32 && !std::in_range<std::int32_t>(value)) throw "default out of the field's range";
    }
    Field f = *this;
    if constexpr (std::is_same_v<T, bool>) {
      f.fallback_value = {.kind = FieldDefault::Kind::boolean, .boolean = value};
    } else if constexpr (std::is_integral_v<T>) {
      f.fallback_value = {.kind = FieldDefault::Kind::integer, .integer = static_cast<std::int64_t>(value)};
    } else if constexpr (std::is_floating_point_v<T>) {
      f.fallback_value = {.kind = FieldDefault::Kind::number, .number = static_cast<double>(value)};
    } else {
      f.fallback_value = {.kind = FieldDefault::Kind::text, .text = std::string_view(value)};
    }
    return f;
  }
  constexpr Field positive() const {
    Field f = *this;
    f.must_be_positive = true;
    return f;
  }
  constexpr Field typed(std::string_view type) const {
    Field f = *this;
    f.schema_type = type;
    return f;
  }
  constexpr Field means(std::string_view text) const {
    Field f = *this;
    f.meaning = text;
    return f;
  }

  // The declared default of an unsigned integer field.
  constexpr std::uint32_t default_u32() const { return static_cast<std::uint32_t>(fallback_value.integer); }
};

template <class R, class T>
constexpr Field<R> field(std::string_view key, std::optional<T> R::*member, std::string_view description = {}) {
  if constexpr (std::is_same_v<T, std::uint32_t>) return {key, FieldKind::u32, {.u32 = member}, description};
  else if constexpr (std::is_same_v<T, std::int32_t>) return {key, FieldKind::i32, {.i32 = member}, description};
  else if constexpr (std::is_same_v<T, double>) return {key, FieldKind::f64, {.f64 = member}, description};
  else if constexpr (std::is_same_v<T, bool>) return {key, FieldKind::boolean, {.boolean = member}, description};
  else if constexpr (std::is_same_v<T, std::string>) return {key, FieldKind::text, {.text = member}, description};
  else if constexpr (std::is_same_v<T, std::vector<double>>) {
    return {key, FieldKind::f64_list, {.f64_list = member}, description};
  } else {
    static_assert(std::is_same_v<T, std::vector<std::string>>, "unsupported configuration field type");
    return {key, FieldKind::text_list, {.text_list = member}, description};
  }
}

// One row of a parameter table: a positional parameter of kind `T`.
using Param = Field<NoRecord>;
template <class T>
constexpr Param param(std::string_view key, std::string_view description = {}) {
  static_assert(std::is_same_v<T, std::uint32_t> || std::is_same_v<T, std::int32_t> || std::is_same_v<T, double> ||
                    std::is_same_v<T, bool> || std::is_same_v<T, std::string>,
                "unsupported parameter type");
  return field(key, static_cast<std::optional<T> NoRecord::*>(nullptr), description);
}

// The row of `key` in a table; a key the table does not hold does not
// compile where the row is looked up in a constant expression.
template <class Table>
constexpr auto row(const Table& table, std::string_view key) {
  for (const auto& f : table) {
    if (f.key == key) return f;
  }
  throw "no such field";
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

// Reason texts shared by every record reader.
std::string unknown_field_reason(std::string_view key, std::span<const std::string_view> keys);
std::string too_short_reason(std::size_t length, std::string_view record, std::size_t fields);
std::string too_long_reason(std::size_t length);
std::string missing_field_reason(std::string_view key);
std::string wrong_type_reason(const JsonValue& v, std::string_view expected);

// One field of one record value, as the generic code sees it.
struct FieldSlot {
  std::string_view key;
  FieldKind kind;
  void* target;  // the record's std::optional member of that kind
};
struct ConstFieldSlot {
  std::string_view key;
  FieldKind kind;
  const void* source;
};

// Reads a present configuration value (object or array form) into the
// slots of one record; `record_name` names it in the reason texts.
std::expected<void, std::string> read_fields(const JsonValue& value, std::span<const FieldSlot> slots,
                                             std::string_view record_name);
// One entry of the object form: the field `key` names takes the value (a
// null leaves it unset); a key that names no field is refused.
std::expected<void, std::string> read_keyed_field(std::string_view key, const JsonValue& v,
                                                  std::span<const FieldSlot> slots);
// One key per field, null where unset.
JsonValue fields_to_json(std::span<const ConstFieldSlot> slots);
// Every unset field of `out` takes the value of the same field of `defaults`.
void fill_unset_fields(std::span<const FieldSlot> out, std::span<const ConstFieldSlot> defaults);

template <ConfigRecord R>
std::array<FieldSlot, R::fields().size()> field_slots(R& record) {
  static constexpr auto fs = R::fields();
  std::array<FieldSlot, fs.size()> slots{};
  std::size_t i = 0;
  for (const auto& f : fs) slots[i++] = FieldSlot{f.key, f.kind, f.address(record)};
  return slots;
}

template <ConfigRecord R>
std::array<ConstFieldSlot, R::fields().size()> field_slots(const R& record) {
  static constexpr auto fs = R::fields();
  std::array<ConstFieldSlot, fs.size()> slots{};
  std::size_t i = 0;
  for (const auto& f : fs) slots[i++] = ConstFieldSlot{f.key, f.kind, f.address(record)};
  return slots;
}

// Reads a present configuration value (object or array form) into R.
template <ConfigRecord R>
std::expected<R, std::string> read_config(const JsonValue& value) {
  std::expected<R, std::string> out{std::in_place};
  if (auto r = read_fields(value, field_slots(*out), R::name); !r) out = std::unexpected(std::move(r.error()));
  return out;
}

// Absent value: absent record. Otherwise as read_config.
template <ConfigRecord R>
std::expected<std::optional<R>, std::string> read_optional_config(const std::optional<JsonValue>& value) {
  std::expected<std::optional<R>, std::string> out{std::in_place};
  if (!value) return out;
  if (auto r = read_fields(*value, field_slots(out->emplace()), R::name); !r) {
    out = std::unexpected(std::move(r.error()));
  }
  return out;
}

// The record as a JSON object: one key per field, null where unset.
template <ConfigRecord R>
JsonValue config_to_json(const R& record) {
  return fields_to_json(field_slots(record));
}

// Draft-07 JSON Schema text of R, compact, members in the order
// $schema, title, description, type, properties, additionalProperties.
struct SchemaProperty {
  std::string_view key;
  std::string_view description;
  std::string_view type_schema;  // the members after "description"
};
std::string schema_text(std::string_view title, std::string_view description, std::vector<SchemaProperty> properties);

// The members after "description" of a field of this kind.
std::string_view schema_type_of(FieldKind kind);

// The keys of R's rows declared positive, in table order.
template <ConfigRecord R>
constexpr auto positive_keys() {
  constexpr auto fs = R::fields();
  constexpr std::size_t n = [] {
    std::size_t count = 0;
    for (const auto& f : R::fields()) count += f.must_be_positive ? 1 : 0;
    return count;
  }();
  std::array<std::string_view, n> keys{};
  std::size_t i = 0;
  for (const auto& f : fs) {
    if (f.must_be_positive) keys[i++] = f.key;
  }
  return keys;
}

// The snake_case name of a camelCase key ("kPeriod" -> "k_period"), as the
// zero check names a field.
std::string snake_key(std::string_view key);

// The row of `key` in R's table, at compile time (an unknown key does not
// compile).
template <ConfigRecord R>
consteval auto field_of(std::string_view key) {
  return row(R::fields(), key);
}

// ---------------------------------------------------------------------------
// Reading a setting: the value of a record's field, else the default its
// row declares.
//
//   const std::size_t p = setting<&RSIConfig::period>(config);
//
// The row is found at compile time by the member pointer, so the default is
// stated once, in the table; a member without a row, or whose row declares
// no default, does not compile.

// The record and the value type of a configuration member `&R::m`, a
// std::optional<T>.
template <auto Member>
struct ConfigMember;
template <class R, class T, std::optional<T> R::*M>
struct ConfigMember<M> {
  using Record = R;
  using Value = T;
};

// The kind of field whose member holds a std::optional<T>.
template <class T>
consteval FieldKind field_kind_of() {
  if constexpr (std::is_same_v<T, std::uint32_t>) return FieldKind::u32;
  else if constexpr (std::is_same_v<T, std::int32_t>) return FieldKind::i32;
  else if constexpr (std::is_same_v<T, double>) return FieldKind::f64;
  else if constexpr (std::is_same_v<T, bool>) return FieldKind::boolean;
  else if constexpr (std::is_same_v<T, std::string>) return FieldKind::text;
  else if constexpr (std::is_same_v<T, std::vector<double>>) return FieldKind::f64_list;
  else {
    static_assert(std::is_same_v<T, std::vector<std::string>>, "unsupported configuration field type");
    return FieldKind::text_list;
  }
}

// The member pointer of a row whose kind is the one of T (the union member
// of that kind is the active one).
template <class T, class R>
constexpr std::optional<T> R::*member_of_kind(const FieldMember<R>& m) {
  if constexpr (std::is_same_v<T, std::uint32_t>) return m.u32;
  else if constexpr (std::is_same_v<T, std::int32_t>) return m.i32;
  else if constexpr (std::is_same_v<T, double>) return m.f64;
  else if constexpr (std::is_same_v<T, bool>) return m.boolean;
  else if constexpr (std::is_same_v<T, std::string>) return m.text;
  else if constexpr (std::is_same_v<T, std::vector<double>>) return m.f64_list;
  else return m.text_list;
}

// The index of the row of `Member` in its record's table; the table's size
// when no row names it.
template <auto Member>
consteval std::size_t member_row() {
  using R = typename ConfigMember<Member>::Record;
  using T = typename ConfigMember<Member>::Value;
  constexpr auto fs = R::fields();
  for (std::size_t i = 0; i < fs.size(); ++i) {
    if (fs[i].kind == field_kind_of<T>() && member_of_kind<T>(fs[i].member) == Member) return i;
  }
  return fs.size();
}

// Whether `Member` has a row that declares a default of its kind.
template <auto Member>
consteval bool declares_default() {
  using R = typename ConfigMember<Member>::Record;
  using T = typename ConfigMember<Member>::Value;
  constexpr auto fs = R::fields();
  constexpr std::size_t i = member_row<Member>();
  if constexpr (i == fs.size()) {
    return false;
  } else {
    using K = FieldDefault::Kind;
    const K k = fs[i].fallback_value.kind;
    if constexpr (std::is_same_v<T, std::uint32_t> || std::is_same_v<T, std::int32_t>) return k == K::integer;
    else if constexpr (std::is_same_v<T, double>) return k == K::integer || k == K::number;
    else if constexpr (std::is_same_v<T, bool>) return k == K::boolean;
    else if constexpr (std::is_same_v<T, std::string>) return k == K::text;
    else return false;
  }
}

template <auto Member>
concept SettingWithDefault = ConfigRecord<typename ConfigMember<Member>::Record> && declares_default<Member>();

// The default the row of `Member` declares (a text default as a view).
template <auto Member>
  requires SettingWithDefault<Member>
consteval auto declared_default() {
  using R = typename ConfigMember<Member>::Record;
  using T = typename ConfigMember<Member>::Value;
  constexpr FieldDefault d = R::fields()[member_row<Member>()].fallback_value;
  if constexpr (std::is_same_v<T, double>) {
    return d.kind == FieldDefault::Kind::number ? d.number : static_cast<double>(d.integer);
  } else if constexpr (std::is_same_v<T, bool>) {
    return d.boolean;
  } else if constexpr (std::is_same_v<T, std::string>) {
    return d.text;
  } else {
    return static_cast<T>(d.integer);
  }
}

// The member's value when the record is present and the member set;
// otherwise the default its row declares.
template <auto Member>
  requires SettingWithDefault<Member>
constexpr typename ConfigMember<Member>::Value setting(
    const std::optional<typename ConfigMember<Member>::Record>& config) {
  using T = typename ConfigMember<Member>::Value;
  if (config) {
    const std::optional<T>& value = (*config).*Member;
    if (value) return *value;
  }
  constexpr auto fallback = declared_default<Member>();
  return T(fallback);
}

// The registry's params schema text of a field table: {"type":"object",
// "properties":{...}} with, per row in table order, "type" (the declared
// type or the one of its kind), "description" where given and "default"
// where declared; compact.
struct ParamSchema {
  std::string_view key;
  FieldKind kind;
  std::string_view description;
  FieldDefault fallback;
  std::string_view type;
};
std::string params_schema_text(std::span<const ParamSchema> rows);

template <class Table>
std::string params_schema_of(const Table& table) {
  std::array<ParamSchema, std::tuple_size_v<Table>> rows{};
  std::size_t i = 0;
  for (const auto& f : table) rows[i++] = {f.key, f.kind, f.description, f.fallback_value, f.schema_type};
  return params_schema_text(rows);
}

template <ConfigRecord R>
std::string config_schema_text(std::string_view doc) {
  std::vector<SchemaProperty> props;
  for (const auto& f : R::fields()) props.push_back({f.key, f.description, schema_type_of(f.kind)});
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
