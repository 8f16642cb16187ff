// Rolling Pearson correlation of two series.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/error.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::statistics {

inline constexpr std::uint32_t kCorrelationPeriod = 14;

// Window of the correlation; absent means 14.
struct CorrelationConfig {
  std::optional<std::uint32_t> period;

  static constexpr std::string_view name = "CorrelationConfig";
  static constexpr auto fields() {
    return std::array{velmora_core::field("period", &CorrelationConfig::period).fallback(kCorrelationPeriod)};
  }
};

// The Pearson correlation of values1 and values2 over the `period` bars
// ending at each bar, from period - 1 on (NaN before). Pairs holding a NaN
// are skipped; fewer than two usable pairs give NaN; a window in which
// either series is (nearly) constant, i.e. c*Sxx - Sx*Sx or c*Syy - Sy*Sy at
// most 1e-10, gives 0.0. Each window is summed afresh from zero in window
// order. Errors, in this order: period 0 (InvalidPeriod 0), values2 of
// another length than values1 (LengthMismatch for index 1). Fewer values
// than the period give all NaN. The result is as long as values1.
Result<Series> correlation(SeriesView values1, SeriesView values2,
                           const std::optional<CorrelationConfig>& config = std::nullopt);

// The indicator as the registry and the module function state it.
struct Correlation {
  static constexpr std::string_view id = "correlation";
  static constexpr std::string_view name = "Correlation";
  static constexpr std::string_view description = "Rolling Pearson correlation of two series";
  static constexpr std::array<std::string_view, 2> inputs{"values1", "values2"};
  using Config = CorrelationConfig;
  static constexpr auto compute = &correlation;
  static constexpr bool heavy = true;
  static constexpr std::array<declare::Alias, 1> aliases{
      declare::Alias("pearson_correlation")
          .named("Pearson Correlation")
          .described("Rolling Pearson correlation coefficient of two series")};
};

}  // namespace indicators_core::statistics
