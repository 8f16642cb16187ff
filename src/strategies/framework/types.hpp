// Values shared by every technical strategy run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/buffers.hpp"
#include "core/json.hpp"
#include "strategies/framework/error.hpp"

namespace strategies_core {

// The values of one series of a run: long ones in a block of the block
// pool, and left unset by resize, for the copy that fills them right after.
using SeriesValues = velmora_core::UnsetVector<double>;

// The bars of one run. Lengths are not related by the record itself; each
// strategy checks what it reads.
struct StrategyInput {
  SeriesValues closes;
  std::optional<SeriesValues> opens;
  std::optional<SeriesValues> highs;
  std::optional<SeriesValues> lows;
  std::optional<SeriesValues> volumes;
  std::optional<SeriesValues> timestamps;
};

// A set of the series of StrategyInput, one bit each in the record's order
// (closes, opens, highs, lows, volumes, timestamps). Each strategy declares
// the series it reads (its presence, length or values); the runner copies
// only those, and the others stay absent from the input the strategy gets.
struct SeriesSet {
  std::uint8_t bits = 0;

  // The set of the one series at `index` in the record's order.
  static constexpr SeriesSet at(std::size_t index) { return SeriesSet{static_cast<std::uint8_t>(1u << index)}; }
  constexpr bool contains(SeriesSet other) const { return (bits & other.bits) == other.bits; }
  friend constexpr SeriesSet operator|(SeriesSet a, SeriesSet b) {
    return SeriesSet{static_cast<std::uint8_t>(a.bits | b.bits)};
  }
  friend constexpr bool operator==(SeriesSet, SeriesSet) = default;
};

namespace series {
inline constexpr SeriesSet closes = SeriesSet::at(0);
inline constexpr SeriesSet opens = SeriesSet::at(1);
inline constexpr SeriesSet highs = SeriesSet::at(2);
inline constexpr SeriesSet lows = SeriesSet::at(3);
inline constexpr SeriesSet volumes = SeriesSet::at(4);
inline constexpr SeriesSet timestamps = SeriesSet::at(5);
// The optional series in the record's order, index k standing for at(k + 1).
inline constexpr std::optional<SeriesValues> StrategyInput::*optional_members[] = {
    &StrategyInput::opens, &StrategyInput::highs, &StrategyInput::lows, &StrategyInput::volumes,
    &StrategyInput::timestamps};
}  // namespace series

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
