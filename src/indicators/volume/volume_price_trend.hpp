// Volume price trend: the cumulative sum of relative close changes times volume.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "indicators/declaration.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::volume::volume_price_trend {

// flow[0] = 0, flow[j] = ((c[j] - c[j-1]) / c[j-1]) * v[j]; out = running sum
// of flow from bar 0. Unequal lengths and empty input give an empty series.
Series volume_price_trend(SeriesView closes, SeriesView volumes);
// The length of volume_price_trend's result: closes.size() when the lengths
// match, else 0.
std::size_t volume_price_trend_length(SeriesView closes, SeriesView volumes);
// volume_price_trend written into `out` (volume_price_trend_length slots).
void volume_price_trend_into(SeriesView closes, SeriesView volumes, std::span<double> out);

}  // namespace indicators_core::volume::volume_price_trend

namespace indicators_core::volume {

// The indicator as the registry and the module function state it.
struct VolumePriceTrend {
  static constexpr std::string_view id = "volume_price_trend";
  static constexpr std::string_view name = "Volume Price Trend";
  static constexpr std::string_view description = "Cumulative volume times relative price change";
  static constexpr std::array<std::string_view, 2> inputs{"closings", "volumes"};
  static constexpr auto compute_into = &volume_price_trend::volume_price_trend_into;
  static constexpr std::array<declare::Alias, 1> aliases{
      declare::Alias("vpt")};
};

}  // namespace indicators_core::volume
