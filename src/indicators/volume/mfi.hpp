// Money flow index: typical-price money flow on rising bars set against the
// flow on falling bars, over a trailing window without warm-up.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::volume {

struct MFIConfig {
  static constexpr std::uint32_t default_period = 14;

  std::optional<std::uint32_t> period;        // bars summed for each value; not range-checked
  std::optional<std::string> price_source;    // accepted for compatibility; the price is always typical

  static constexpr std::string_view name = "MFIConfig";
  static constexpr auto fields() {
    return std::array{
        velmora_core::field("period", &MFIConfig::period).fallback(default_period).positive(),
        velmora_core::field("priceSource", &MFIConfig::price_source).typed("number").fallback("typical")
                          .means("Read and checked; the typical price is always used")};
  }
};

namespace mfi {

// tp = (h + l + c) / 3; raw = tp * v. Bar 0 and every bar whose tp is not
// below the previous one count as rising (a NaN tp on either side counts as
// falling). P and N are trailing sums (moving_sum_internal) of the rising and
// falling flows; r = P / N, or 0 / +inf when N is 0 (P 0 / otherwise);
// out = 100 - 100 / (1 + r). Partial windows at the start, no NaN warm-up.
// An absent period means 14; a period of 0 gives 0 everywhere for finite
// input. Unequal lengths and empty input give an empty series.
Series mfi(SeriesView highs, SeriesView lows, SeriesView closes, SeriesView volumes,
           const std::optional<MFIConfig>& config = std::nullopt);
// mfi() written into `out`, which holds highs.size() values; the four series
// are of equal length (the caller checks).
void mfi_into(SeriesView highs, SeriesView lows, SeriesView closes, SeriesView volumes,
              const std::optional<MFIConfig>& config, std::span<double> out);

}  // namespace mfi
}  // namespace indicators_core::volume

namespace indicators_core::volume {

// The indicator as the registry and the module function state it.
struct MoneyFlowIndex {
  static constexpr std::string_view id = "money_flow_index";
  static constexpr std::string_view name = "Money Flow Index";
  static constexpr std::string_view description = "Volume-weighted RSI of the typical price";
  static constexpr std::array<std::string_view, 4> inputs{"highs", "lows", "closings", "volumes"};
  using Config = MFIConfig;
  static constexpr auto compute_into = &mfi::mfi_into;
  static constexpr std::array<declare::Alias, 1> aliases{
      declare::Alias("mfi").listed_first()};
};

}  // namespace indicators_core::volume
