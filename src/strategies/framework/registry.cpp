#include "strategies/framework/registry.hpp"

#include <stdexcept>

namespace strategies_core {

using velmora_core::JsonArray;
using velmora_core::JsonObject;
using velmora_core::JsonValue;

std::expected<void, StrategyError> read_strategy_fields(const JsonValue& config,
                                                        std::span<const velmora_core::FieldSlot> slots,
                                                        std::string_view record) {
  auto r = velmora_core::read_fields(config, slots, record);
  if (!r) return std::unexpected(StrategyError::config("Invalid config for " + std::string(record) + ": " + r.error()));
  return {};
}

void detail::release(std::optional<JsonValue>& config) { config.reset(); }

JsonValue defaults_document(JsonValue params, std::optional<std::string_view> bounds_text) {
  JsonValue bounds = JsonArray{};
  if (bounds_text) bounds = velmora_core::parse_json(*bounds_text).value_or(JsonValue{});
  JsonObject doc;
  doc.emplace("optimization_bounds", std::move(bounds));
  doc.emplace("params", std::move(params));
  return JsonValue(std::move(doc));
}

StrategyDefinition definition_of(const StrategyDescriptor& d) {
  StrategyDefinition out{std::string(d.id), std::string(d.name), std::string(d.category), {},
                         std::string(d.description)};
  out.default_timeframes.reserve(d.default_timeframes.size());
  for (const auto tf : d.default_timeframes) out.default_timeframes.emplace_back(tf);
  return out;
}

JsonValue metadata_record(const StrategyDescriptor& d) { return definition_to_json(definition_of(d)); }

JsonValue definition_to_json(const StrategyDefinition& d) {
  JsonObject o;
  o.emplace("id", d.id);
  o.emplace("name", d.name);
  o.emplace("category", d.category);
  o.emplace("default_timeframes", JsonValue(d.default_timeframes));
  o.emplace("description", d.description ? JsonValue(*d.description) : JsonValue());
  return JsonValue(std::move(o));
}

namespace {

constexpr std::string_view kDefinitionName = "StrategyDefinition";

using Reason = std::expected<void, std::string>;

Reason read_text(std::string& out, const JsonValue& v) {
  auto r = velmora_core::read_string(v);
  if (!r) return std::unexpected(std::move(r.error()));
  out = std::move(*r);
  return {};
}

Reason read_timeframes(std::vector<std::string>& out, const JsonValue& v) {
  auto r = velmora_core::read_string_list(v);
  if (!r) return std::unexpected(std::move(r.error()));
  out = std::move(*r);
  return {};
}

Reason read_description(std::optional<std::string>& out, const JsonValue& v) {
  if (v.is_null()) return {};
  auto r = velmora_core::read_string(v);
  if (!r) return std::unexpected(std::move(r.error()));
  out = std::move(*r);
  return {};
}

// Field i of the definition in declaration order.
Reason read_member(StrategyDefinition& d, std::size_t i, const JsonValue& v) {
  switch (i) {
    case 0: return read_text(d.id, v);
    case 1: return read_text(d.name, v);
    case 2: return read_text(d.category, v);
    case 3: return read_timeframes(d.default_timeframes, v);
    default: return read_description(d.description, v);
  }
}

constexpr std::array<std::string_view, 5> kDefinitionKeys{"id", "name", "category", "default_timeframes",
                                                          "description"};

}  // namespace

std::expected<StrategyDefinition, std::string> definition_from_json(const JsonValue& v) {
  StrategyDefinition d;
  if (v.is_object()) {
    std::array<bool, 5> seen{};
    for (const auto& [key, value] : v.as_object()) {
      for (std::size_t i = 0; i < kDefinitionKeys.size(); ++i) {
        if (kDefinitionKeys[i] != key) continue;
        seen[i] = true;
        if (auto r = read_member(d, i, value); !r) return std::unexpected(std::move(r.error()));
      }
    }
    for (std::size_t i = 0; i < 4; ++i) {
      if (!seen[i]) return std::unexpected(velmora_core::missing_field_reason(kDefinitionKeys[i]));
    }
    return d;
  }
  if (v.is_array()) {
    const auto& a = v.as_array();
    for (std::size_t i = 0; i < kDefinitionKeys.size(); ++i) {
      if (i >= a.size()) {
        return std::unexpected(velmora_core::too_short_reason(a.size(), kDefinitionName, kDefinitionKeys.size()));
      }
      if (auto r = read_member(d, i, a[i]); !r) return std::unexpected(std::move(r.error()));
    }
    if (a.size() > kDefinitionKeys.size()) return std::unexpected(velmora_core::too_long_reason(a.size()));
    return d;
  }
  return std::unexpected(velmora_core::wrong_type_reason(v, "struct " + std::string(kDefinitionName)));
}

RunFn StrategyRunMap::find(std::string_view id) const {
  const auto it = runs_.find(id);
  return it == runs_.end() ? nullptr : it->second;
}

const StrategyRunMap& strategy_run_map() {
  static const StrategyRunMap map = [] {
    StrategyRunMap m;
    // Walked like the registration list, most recent first: a repeated id
    // would keep the earliest registered run operation.
    const auto table = registered_strategies();
    for (auto it = table.rbegin(); it != table.rend(); ++it) m.runs_.insert_or_assign(std::string((*it)->id), (*it)->run);
    return m;
  }();
  return map;
}

void StrategyRegistry::insert(std::string key, StrategyDefinition definition) {
  for (auto& entry : entries_) {
    if (entry.first == key) {
      entry.second = std::move(definition);
      return;
    }
  }
  entries_.emplace_back(std::move(key), std::move(definition));
}

const StrategyDefinition* StrategyRegistry::find(std::string_view key) const {
  for (const auto& entry : entries_) {
    if (entry.first == key) return &entry.second;
  }
  return nullptr;
}

StrategyRegistry get_strategy_registry() {
  StrategyRegistry registry;
  // As with the run map, a repeated id would keep the earliest registration.
  for (const StrategyDescriptor* d : registered_strategies()) {
    if (registry.find(d->id) == nullptr) registry.insert(std::string(d->id), definition_of(*d));
  }
  for (const auto& row : metadata_overrides()) {
    auto definition = definition_from_json(row.metadata());
    // The metadata records are constants of the program: a record that does
    // not read is a defect, not an input error.
    if (!definition) throw std::logic_error("valid strategy metadata: " + definition.error());
    registry.insert(std::string(row.id), std::move(*definition));
  }
  return registry;
}

}  // namespace strategies_core
