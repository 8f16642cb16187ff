// Negative volume index: follows the close only on bars whose volume does
// not rise.
#pragma once

#include <array>
#include <string_view>
#include <optional>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::volume::negative_volume_index {

inline constexpr double default_start = 1000.0;

// out[0] = start (1000 when absent, any value used as given); a bar with a
// strictly higher volume keeps the previous value, every other bar (lower or
// equal volume, or a NaN volume) moves it by the relative close change.
// Unequal lengths and empty input give an empty series.
Series negative_volume_index(SeriesView closes, SeriesView volumes, std::optional<double> start = std::nullopt);

// The parameters of `negative_volume_index` (defaults, registry schema).
inline constexpr std::array params{velmora_core::param<double>("start").fallback(default_start)
                                       .means("Value of the index at the first bar")};

}  // namespace indicators_core::volume::negative_volume_index

namespace indicators_core::volume {

// The indicator as the registry and the module function state it.
struct NegativeVolumeIndex {
  static constexpr std::string_view id = "negative_volume_index";
  static constexpr std::string_view name = "Negative Volume Index";
  static constexpr std::string_view description =
      "Index that moves with the close only on bars whose volume is not above the previous bar's";
  static constexpr const auto& params = negative_volume_index::params;
  static constexpr declare::Body body = declare::Body::custom;
  static constexpr std::array<declare::Alias, 1> aliases{
      declare::Alias("nvi")};
};

}  // namespace indicators_core::volume
