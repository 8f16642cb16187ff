// The source value at the N-th most recent bar on which a condition held.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/error.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::statistics {

inline constexpr std::uint32_t kValueWhenOccurrence = 1;

// Which occurrence to pick, counting back from the current bar; absent
// means 1 (the most recent true bar).
struct ValueWhenConfig {
  std::optional<std::uint32_t> occurrence;

  static constexpr std::string_view name = "ValueWhenConfig";
  static constexpr auto fields() {
    return std::array{velmora_core::field("occurrence", &ValueWhenConfig::occurrence).fallback(kValueWhenOccurrence)
                                        .means("Which true bar to take, counting back from the current one (1: the "
                                               "latest)")};
  }
};

// out[i] = source[j] where j <= i is the `occurrence`-th bar, counting back
// from i itself, whose condition is true (not equal to 0.0; NaN is true,
// -0.0 false); NaN while fewer true bars exist. occurrence 0 never matches
// (all NaN). Error: source of another length than condition
// (LengthMismatch for index 1). The result is as long as condition.
Result<Series> value_when(SeriesView condition, SeriesView source, std::uint32_t occurrence = kValueWhenOccurrence);

// The indicator as the registry and the module function state it.
struct ValueWhen {
  static constexpr std::string_view id = "value_when";
  static constexpr std::string_view name = "Value When";
  static constexpr std::string_view description = "Returns value from one series when a condition is met in another";
  static constexpr std::array<std::string_view, 2> inputs{"condition", "source"};
  using Config = ValueWhenConfig;
  static Result<Series> compute(SeriesView condition, SeriesView source, const std::optional<Config>& config) {
    return value_when(condition, source, config.value_or(Config{}).occurrence.value_or(kValueWhenOccurrence));
  }
};

}  // namespace indicators_core::statistics
