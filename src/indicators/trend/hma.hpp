// Hull moving average: WMA(2·WMA(p/2) − WMA(p), ⌊√p⌋).
#pragma once

#include <array>
#include <string_view>
#include <cstdint>
#include <optional>
#include <span>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/error.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::trend::hma {

inline constexpr std::uint32_t kDefaultPeriod = 16;

// First defined position p + ⌊√p⌋ − 2; all NaN when fewer values exist.
// Errors: InvalidPeriod(0) for a period of 0 or 1 (the half period is 0 in
// both cases), then Computation for a NaN or infinite value. An absent
// period means 16; an empty series gives an empty result.
Result<Series> hma(SeriesView values, std::optional<std::uint32_t> period = std::nullopt);
// The same average written into `out` (values.size() values); same errors,
// after which `out` holds no result (a non-finite value is found chunk by
// chunk, after the values before it were written).
std::optional<IndicatorError> hma_into(SeriesView values, std::optional<std::uint32_t> period, std::span<double> out);

// The parameters of `hma` (defaults, registry schema).
inline constexpr std::array params{velmora_core::param<std::uint32_t>("period").fallback(kDefaultPeriod)};

}  // namespace indicators_core::trend::hma

namespace indicators_core::trend {

// The indicator as the registry and the module function state it.
struct Hma {
  static constexpr std::string_view id = "hma";
  static constexpr std::string_view name = "HMA";
  static constexpr std::string_view description = "Hull Moving Average";
  static constexpr const auto& params = hma::params;
  static constexpr declare::Body body = declare::Body::custom;
  static constexpr bool heavy = true;
};

}  // namespace indicators_core::trend
