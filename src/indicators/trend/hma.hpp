// Hull moving average: WMA(2·WMA(p/2) − WMA(p), ⌊√p⌋).
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "core/config.hpp"
#include "indicators/error.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::trend::hma {

inline constexpr std::uint32_t kDefaultPeriod = 16;

// First defined position p + ⌊√p⌋ − 2; all NaN when fewer values exist.
// Errors: InvalidPeriod(0) for a period of 0 or 1 (the half period is 0 in
// both cases), then Computation for a NaN or infinite value. An absent
// period means 16; an empty series gives an empty result.
Result<Series> hma(SeriesView values, std::optional<std::uint32_t> period = std::nullopt);

// The parameters of `hma` (defaults, registry schema).
inline constexpr std::array params{velmora_core::param<std::uint32_t>("period").fallback(kDefaultPeriod)};

}  // namespace indicators_core::trend::hma
