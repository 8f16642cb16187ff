// Values shared by every technical strategy run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "strategies/framework/error.hpp"

namespace strategies_core {

// The bars of one run. Lengths are not related by the record itself; each
// strategy checks what it reads.
struct StrategyInput {
  std::vector<double> closes;
  std::optional<std::vector<double>> opens;
  std::optional<std::vector<double>> highs;
  std::optional<std::vector<double>> lows;
  std::optional<std::vector<double>> volumes;
  std::optional<std::vector<double>> timestamps;
};

// One signal per bar: 1 buy, -1 sell, 0 no action.
using SignalSeries = std::vector<std::int8_t>;

// The run operation of a registered strategy: the configuration is absent
// (defaults) or a value whose keys are already camelCase.
using RunFn = StrategyResult<SignalSeries> (*)(const StrategyInput&, std::optional<velmora_core::JsonValue>);

// A strategy as the registry queries describe it.
struct StrategyDefinition {
  std::string id;
  std::string name;
  std::string category;
  std::vector<std::string> default_timeframes;
  std::optional<std::string> description;

  friend bool operator==(const StrategyDefinition&, const StrategyDefinition&) = default;
};

}  // namespace strategies_core
