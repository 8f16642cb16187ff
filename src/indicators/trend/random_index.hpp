// Random index: K, D and J lines over the close's place in the recent range.
#pragma once

#include <array>
#include <string_view>
#include <cstdint>
#include <optional>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/error.hpp"
#include "indicators/internal.hpp"
#include "indicators/lines.hpp"

namespace indicators_core::trend::random_index {

inline constexpr std::uint32_t kDefaultRPeriod = 9;
inline constexpr std::uint32_t kDefaultKPeriod = 3;
inline constexpr std::uint32_t kDefaultDPeriod = 3;

struct RandomIndexResult {
  Series k;  // SMA of the raw position over k_period
  Series d;  // SMA of k over d_period
  Series j;  // 3k − 2d
};

// Raw position = (close − lowest low) / (highest high − lowest low) · 100 over
// the r_period bars ending at each bar (shorter windows at the start; 0 acts
// as 1), 0 where the range is not above 1e-10. No period is refused: a
// k_period or d_period of 0 or beyond the length gives NaN lines.
// Error: LengthMismatch (lows, then closes, against highs).
Result<RandomIndexResult> random_index(SeriesView highs, SeriesView lows, SeriesView closes,
                                       std::optional<std::uint32_t> r_period = std::nullopt,
                                       std::optional<std::uint32_t> k_period = std::nullopt,
                                       std::optional<std::uint32_t> d_period = std::nullopt);
// The same lines written into `lines` in the order d, j, k (highs.size()
// values each); same error, checked before anything is written.
std::optional<IndicatorError> random_index_into(SeriesView highs, SeriesView lows, SeriesView closes,
                                                std::optional<std::uint32_t> r_period,
                                                std::optional<std::uint32_t> k_period,
                                                std::optional<std::uint32_t> d_period, Lines<InPlaceFinite, 3>& lines);

// The parameters of `random_index` (defaults, registry schema).
inline constexpr std::array params{
    velmora_core::param<std::uint32_t>("rPeriod").fallback(kDefaultRPeriod)
        .means("Bars of the high-low range the close is placed in"),
    velmora_core::param<std::uint32_t>("kPeriod").fallback(kDefaultKPeriod),
    velmora_core::param<std::uint32_t>("dPeriod").fallback(kDefaultDPeriod)};

}  // namespace indicators_core::trend::random_index

namespace indicators_core::trend {

// The indicator as the registry and the module function state it.
struct RandomIndex {
  static constexpr std::string_view id = "random_index";
  static constexpr std::string_view name = "Random Index";
  static constexpr std::string_view description = "KDJ random index: K, D and J lines";
  static constexpr const auto& params = random_index::params;
  static constexpr declare::Body body = declare::Body::custom;
  static constexpr bool heavy = true;
};

}  // namespace indicators_core::trend
