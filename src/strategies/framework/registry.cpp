/*
 * Builds the lookups over the registered descriptor table: a run map from id to descriptor, built
 * once and kept for the process, and a registry of owned definition copies rebuilt on every call.
 * Also forms the config-error text, the defaults document and the JSON form of a definition.
 */
#include "strategies/framework/registry.hpp"

namespace strategies_core {

using velmora_core::JsonArray;
using velmora_core::JsonObject;
using velmora_core::JsonValue;

StrategyError invalid_strategy_config(std::string_view record, const std::string& reason) {
  return StrategyError::config("Invalid config for " + std::string(record) + ": " + reason);
}

void detail::release(std::optional<JsonValue>& config) { config.reset(); }

JsonValue defaults_document(JsonValue params, std::optional<std::string_view> bounds_text) {
  JsonValue bounds = JsonArray{};
  // A bounds text that fails to parse gives a null bounds value instead of the empty list, which
  // only a missing text keeps.
  if (bounds_text) bounds = velmora_core::parse_json(*bounds_text).value_or(JsonValue{});
  JsonObject doc;
  doc.emplace("optimization_bounds", std::move(bounds));
  doc.emplace("params", std::move(params));
  return JsonValue(std::move(doc));
}

StrategyDefinition definition_of(std::string_view id, std::string_view name, std::string_view category,
                                 std::span<const std::string_view> default_timeframes, std::string_view description) {
  StrategyDefinition out{std::string(id), std::string(name), std::string(category), {}, std::string(description)};
  out.default_timeframes.reserve(default_timeframes.size());
  // Each timeframe view is copied into an owned string, so the definition holds no reference into
  // the descriptor's storage.
  for (const auto tf : default_timeframes) out.default_timeframes.emplace_back(tf);
  return out;
}

StrategyDefinition definition_of(const StrategyDescriptor& d) {
  return definition_of(d.id, d.name, d.category, d.default_timeframes, d.description);
}

JsonValue definition_to_json(const StrategyDefinition& d) {
  JsonObject o;
  o.emplace("id", d.id);
  o.emplace("name", d.name);
  o.emplace("category", d.category);
  o.emplace("default_timeframes", JsonValue(d.default_timeframes));
  o.emplace("description", d.description ? JsonValue(*d.description) : JsonValue());
  return JsonValue(std::move(o));
}

const StrategyDescriptor* StrategyRunMap::find(std::string_view id) const {
  const auto it = runs_.find(id);
  // An unknown id gives null; the transparent comparator lets the view be looked up without
  // building a string.
  return it == runs_.end() ? nullptr : it->second;
}

const StrategyRunMap& strategy_run_map() {
  static const StrategyRunMap map = [] {
    StrategyRunMap m;
    // Walked like the registration list, most recent first: a repeated id
    // would keep the earliest registered strategy.
    const auto table = registered_strategies();
    // Later assignments win, so the earliest entry survives: for the table [A(x), B(x)], B is
    // stored first, then A replaces it under x.
    for (auto it = table.rbegin(); it != table.rend(); ++it) m.runs_.insert_or_assign(std::string((*it)->id), *it);
    return m;
  }();
  return map;
}

void StrategyRegistry::insert(std::string key, StrategyDefinition definition) {
  // The search is linear so entries stay in insertion order; a repeated key replaces its
  // definition without moving its position.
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
    // Insert alone would overwrite a repeated id with the later definition, so find is checked
    // first.
    if (registry.find(d->id) == nullptr) registry.insert(std::string(d->id), definition_of(*d));
  }
  return registry;
}

}  // namespace strategies_core
