// Registration of the technical strategies, the id-to-run map and the
// registry of definitions.
#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/framework/types.hpp"

namespace strategies_core {

// Every registered descriptor, in registration order (the table in
// strategies/strategy_table.cpp). Listings that follow the registration list
// walk it from its end.
std::span<const StrategyDescriptor* const> registered_strategies();

// The run map: id -> descriptor (its run operation and the series it reads),
// built once on first use and only read afterwards. Lookup is by exact bytes.
class StrategyRunMap {
 public:
  const StrategyDescriptor* find(std::string_view id) const;
  std::size_t size() const { return runs_.size(); }

 private:
  friend const StrategyRunMap& strategy_run_map();
  std::map<std::string, const StrategyDescriptor*, std::less<>> runs_;
};
const StrategyRunMap& strategy_run_map();

// Map from id to definition, in registration order (inserting under a key
// already present replaces its definition in place).
class StrategyRegistry {
 public:
  void insert(std::string key, StrategyDefinition definition);
  const StrategyDefinition* find(std::string_view key) const;
  const std::vector<std::pair<std::string, StrategyDefinition>>& entries() const { return entries_; }

 private:
  std::vector<std::pair<std::string, StrategyDefinition>> entries_;
};

// Built afresh on every call.
StrategyRegistry get_strategy_registry();

// JSON form of a definition ("description" null when unset).
velmora_core::JsonValue definition_to_json(const StrategyDefinition& d);

}  // namespace strategies_core
