// Volume surge: flags bars whose volume exceeds a multiple of its simple
// moving average.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::volume {

struct VolumeSurgeConfig {
  static constexpr std::uint32_t default_period = 20;
  static constexpr double default_multiplier = 2.0;

  std::optional<std::uint32_t> period;  // window of the average volume; not range-checked
  std::optional<double> multiplier;     // factor applied to the average volume

  static constexpr std::string_view name = "VolumeSurgeConfig";
  static constexpr auto fields() {
    return std::array{
        velmora_core::field("period", &VolumeSurgeConfig::period).fallback(default_period).positive(),
        velmora_core::field("multiplier", &VolumeSurgeConfig::multiplier).fallback(default_multiplier)
                          .means("Multiple of the volume's SMA a volume must exceed")};
  }
};

namespace volume_surge {

// out[i] = volumes[i] > sma_internal(volumes, period)[i] * multiplier
// (strictly; false where the average is NaN, so false before bar period - 1
// and everywhere for a period of 0). An input shorter than the period gives an
// empty series.
std::vector<bool> volume_surge(SeriesView volumes, const std::optional<VolumeSurgeConfig>& config = std::nullopt);
// The length of volume_surge's result: volumes.size(), or 0 where it is
// empty.
std::size_t volume_surge_length(SeriesView volumes, const std::optional<VolumeSurgeConfig>& config);
// volume_surge written into `out` (volume_surge_length slots).
void volume_surge_into(SeriesView volumes, const std::optional<VolumeSurgeConfig>& config, std::span<bool> out);

}  // namespace volume_surge
}  // namespace indicators_core::volume

namespace indicators_core::volume {

// The indicator as the registry and the module function state it.
struct VolumeSurge {
  static constexpr std::string_view id = "volume_surge";
  static constexpr std::string_view name = "Volume Surge";
  static constexpr std::string_view description = "Volume above a multiple of its moving average";
  using Config = VolumeSurgeConfig;
  static constexpr declare::Body body = declare::Body::custom;
  static constexpr std::array<declare::Alias, 1> aliases{
      declare::Alias("vs")};
};

}  // namespace indicators_core::volume
