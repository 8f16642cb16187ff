// On-balance volume: a running total that adds a bar's volume when the close
// rises and subtracts it when the close falls.
#pragma once

#include <array>
#include <string_view>

#include "indicators/declaration.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::volume::obv {

// out[0] = 0; later bars add (rising close), subtract (falling close) or keep
// (equal close, or a NaN close on either side) their volume. Unequal lengths
// and empty input give an empty series.
Series obv(SeriesView closes, SeriesView volumes);
// The length of obv's result: closes.size() when the lengths match, else 0.
std::size_t obv_length(SeriesView closes, SeriesView volumes);
// obv written into `out` (obv_length slots).
void obv_into(SeriesView closes, SeriesView volumes, std::span<double> out);

}  // namespace indicators_core::volume::obv

namespace indicators_core::volume {

// The indicator as the registry and the module function state it.
struct Obv {
  static constexpr std::string_view id = "obv";
  static constexpr std::string_view name = "OBV";
  static constexpr std::string_view description = "On-Balance Volume";
  static constexpr declare::Body body = declare::Body::custom;
  static constexpr std::array<declare::Alias, 1> aliases{
      declare::Alias("on_balance_volume").named("On Balance Volume").described("On-Balance Volume")};
};

}  // namespace indicators_core::volume
