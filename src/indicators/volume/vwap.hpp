// Volume-weighted average price over a rolling window or within fixed-length
// sessions.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::volume {

struct VWAPConfig {
  static constexpr std::uint32_t default_period = 14;

  std::optional<std::uint32_t> period;          // rolling window; unused by the session mode
  std::optional<std::string> price_source;      // "hlc3" selects the typical price, anything else the closes
  std::optional<bool> anchored;                 // true: session mode; false or absent: rolling mode
  std::optional<std::uint32_t> session_length;  // bars per session; 0 or absent: one session

  static constexpr std::string_view name = "VWAPConfig";
  static constexpr auto fields() {
    return std::array{
        velmora_core::field("period", &VWAPConfig::period).fallback(default_period),
        velmora_core::field("priceSource", &VWAPConfig::price_source, "Price source: close or hlc3")
            .typed("number")
            .fallback("close"),
        velmora_core::field("anchored", &VWAPConfig::anchored, "Anchored VWAP calculation").fallback(false),
        velmora_core::field("sessionLength", &VWAPConfig::session_length, "Session length for anchored mode")
            .fallback(0u)};
  }
};

namespace vwap {

// Rolling mode: trailing sums (moving_sum_internal, partial windows at the
// start) of price * volume and of volume; out = SPV / SV, or 0 where SV is 0.
// Session mode: whole-input cumulative sums, differenced at the start of each
// session of session_length bars; 0 where the session's volume so far is 0.
// Every bar is written. Unequal lengths and empty input give an empty series.
Series vwap(SeriesView highs, SeriesView lows, SeriesView closes, SeriesView volumes,
            const std::optional<VWAPConfig>& config = std::nullopt);
// vwap written into `out` (highs.size() slots), for inputs of equal length
// that are not empty (nothing is written otherwise).
void vwap_into(SeriesView highs, SeriesView lows, SeriesView closes, SeriesView volumes,
               const std::optional<VWAPConfig>& config, std::span<double> out);

}  // namespace vwap
}  // namespace indicators_core::volume

namespace indicators_core::volume {

// The indicator as the registry and the module function state it.
struct Vwap {
  static constexpr std::string_view id = "vwap";
  static constexpr std::string_view name = "VWAP";
  static constexpr std::string_view description = "Volume-Weighted Average Price";
  static constexpr std::array<std::string_view, 4> inputs{"highs", "lows", "closings", "volumes"};
  using Config = VWAPConfig;
  static constexpr auto compute_into = &vwap::vwap_into;
  static constexpr std::array<declare::Alias, 1> aliases{
      declare::Alias("volume_weighted_average_price")
          .named("Volume Weighted Average Price")
          .described("Volume-Weighted Average Price")};
};

}  // namespace indicators_core::volume
