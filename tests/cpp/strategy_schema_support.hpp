// Pieces the strategy schema tests share: finding a registered strategy and
// writing the expected schema and defaults texts.
#pragma once

#include <string>
#include <string_view>

#include "strategies/framework/registry.hpp"

namespace schema_support {

// The registered strategy with this id, or null.
inline const strategies_core::StrategyDescriptor* find_descriptor(std::string_view id) {
  for (const auto* d : strategies_core::registered_strategies()) {
    if (d->id == id) return d;
  }
  return nullptr;
}

// The opening of every schema, and the types of the optional fields.
inline const std::string kHead = R"({"$schema":"http://json-schema.org/draft-07/schema#",)";
inline const std::string kU32 = R"({"type":["integer","null"],"format":"uint32","minimum":0.0})";
inline const std::string kF64 = R"({"type":["number","null"],"format":"double"})";
inline const std::string kText = R"({"type":["string","null"]})";

// One schema property: "key":type.
inline std::string prop(const std::string& key, const std::string& type) { return "\"" + key + "\":" + type; }

// One optimisation row, its keys in byte order.
inline std::string bound(const std::string& name, const char* min, const char* max, const char* step) {
  return std::string(R"({"max":)") + max + R"(,"min":)" + min + R"(,"param_name":")" + name + R"(","step":)" + step +
         "}";
}

}  // namespace schema_support
