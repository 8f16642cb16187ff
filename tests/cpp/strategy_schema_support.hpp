// Helpers the strategy schema tests share: finding and running a registered
// strategy, writing the expected schema and defaults texts, and inputs.
#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/json.hpp"
#include "strategies/framework/registry.hpp"

namespace schema_support {

// A series of a run's input from plain values.
inline strategies_core::SeriesValues series_values(const std::vector<double>& values) {
  return {values.begin(), values.end()};
}

// The registered strategy with this id, or null.
inline const strategies_core::StrategyDescriptor* find_descriptor(std::string_view id) {
  for (const auto* d : strategies_core::registered_strategies()) {
    if (d->id == id) return d;
  }
  return nullptr;
}

// Runs the registered strategy `id`; StrategyError::not_found when there is
// none.
inline strategies_core::StrategyResult<strategies_core::SignalSeries> run(
    std::string_view id, const strategies_core::StrategyInput& input,
    std::optional<velmora_core::JsonValue> config = std::nullopt) {
  const auto* d = find_descriptor(id);
  if (d == nullptr) return std::unexpected(strategies_core::StrategyError::not_found(std::string(id)));
  return d->run(input, std::move(config));
}

// A configuration from its JSON text (which must parse).
inline velmora_core::JsonValue config_of(std::string_view text) { return *velmora_core::parse_json(text); }

// Values Python cannot hand over (its input arrives through JSON, which has
// no NaN or infinity).
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInf = std::numeric_limits<double>::infinity();

// A saw-tooth around 100 with a period of 21 bars.
inline std::vector<double> zigzag(std::size_t n) {
  std::vector<double> out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = 100.0 + static_cast<double>(i % 7) * 1.5 - static_cast<double>(i % 3);
  return out;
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

// The pinned documents of one strategy: its schema text and its defaults
// document.
struct Expected {
  const char* id;
  std::string schema;
  std::string defaults;
};

// Each strategy of `expected` is registered with exactly its pinned schema
// text (built once: later calls hand back the same text), the output
// "signal" and, when one is given, the category.
inline void expect_schemas(const std::vector<Expected>& expected, std::string_view category = {}) {
  for (const auto& e : expected) {
    const auto* d = find_descriptor(e.id);
    ASSERT_NE(d, nullptr) << e.id;
    EXPECT_EQ(d->params_schema(), e.schema) << e.id;
    EXPECT_EQ(d->params_schema().data(), d->params_schema().data()) << e.id;
    EXPECT_EQ(d->output, "signal") << e.id;
    if (!category.empty()) {
      EXPECT_EQ(d->category, category) << e.id;
    }
  }
}

// Each strategy of `expected` writes exactly its pinned defaults document.
inline void expect_defaults(const std::vector<Expected>& expected) {
  for (const auto& e : expected) {
    const auto* d = find_descriptor(e.id);
    ASSERT_NE(d, nullptr) << e.id;
    EXPECT_EQ(velmora_core::write_json(d->defaults()), e.defaults) << e.id;
  }
}

}  // namespace schema_support
