// Force index: the exponential average of price change times volume.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::volume {

struct FIConfig {
  static constexpr std::uint32_t default_period = 13;

  std::optional<std::uint32_t> period;  // window of the exponential average

  static constexpr std::string_view name = "FIConfig";
  static constexpr auto fields() {
    return std::array{velmora_core::field("period", &FIConfig::period).fallback(default_period).positive()};
  }
};

namespace force_index {

// force[0] = c[0] * v[0] (the first close stands for its change), force[i] =
// (c[i] - c[i-1]) * v[i]; out = ema_internal(force, period): NaN before bar
// period - 1. An absent config or period means 13. Unequal lengths, empty
// input and a period of 0 give an empty series.
Series force_index(SeriesView closes, SeriesView volumes, const std::optional<FIConfig>& config = std::nullopt);
// The length of force_index's result: closes.size(), or 0 where it is empty.
std::size_t force_index_length(SeriesView closes, SeriesView volumes, const std::optional<FIConfig>& config);
// force_index written into `out` (force_index_length slots).
void force_index_into(SeriesView closes, SeriesView volumes, const std::optional<FIConfig>& config,
                      std::span<double> out);

}  // namespace force_index
}  // namespace indicators_core::volume

namespace indicators_core::volume {

// The indicator as the registry and the module function state it.
struct ForceIndex {
  static constexpr std::string_view id = "force_index";
  static constexpr std::string_view name = "Force Index";
  static constexpr std::string_view description = "EMA of price change times volume";
  using Config = FIConfig;
  static constexpr declare::Body body = declare::Body::custom;
  static constexpr std::array<declare::Alias, 1> aliases{
      declare::Alias("fi")};
};

}  // namespace indicators_core::volume
