// Triple exponential moving average and the triple stack it is built on.
#pragma once

#include <array>
#include <string_view>
#include <cstdint>
#include <optional>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/error.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::trend::tema {

inline constexpr std::uint32_t kDefaultPeriod = 2;

// e1 = EMA(values), e2 = EMA(e1), e3 = EMA(e2), each later stage run from the
// earlier stage's first defined position on.
struct TripleEma {
  Series e1;
  Series e2;
  Series e3;
};
TripleEma triple_ema(SeriesView values, std::size_t period);

// Position i holds (3·e1 − 3·e2) + e3; NaN before 3·period − 3.
// Errors: InvalidPeriod(0), then Computation for a NaN or infinite value.
// An absent period means 2.
Result<Series> tema(SeriesView values, std::optional<std::uint32_t> period = std::nullopt);
// tema written into `out` (values.size() slots); the error, if any, leaves
// no result.
std::optional<IndicatorError> tema_into(SeriesView values, std::optional<std::uint32_t> period, std::span<double> out);

// The parameters of `tema` (defaults, registry schema).
inline constexpr std::array params{velmora_core::param<std::uint32_t>("period").fallback(kDefaultPeriod)};

}  // namespace indicators_core::trend::tema

namespace indicators_core::trend {

// The indicator as the registry and the module function state it.
struct Tema {
  static constexpr std::string_view id = "tema";
  static constexpr std::string_view name = "TEMA";
  static constexpr std::string_view description = "Triple Exponential Moving Average";
  static constexpr const auto& params = tema::params;
  static constexpr declare::Body body = declare::Body::custom;
};

}  // namespace indicators_core::trend
