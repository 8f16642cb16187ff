// Rolling cointegration z-score of two price series.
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

inline constexpr std::uint32_t kCointegrationPeriod = 20;
inline constexpr std::uint32_t kCointegrationBetaPeriod = 60;

// Windows of the cointegration z-score; an absent field takes its default
// (period 20, betaPeriod 60).
struct CointegrationConfig {
  std::optional<std::uint32_t> period;       // z-score window of the spread
  std::optional<std::uint32_t> beta_period;  // hedge-ratio (regression) window

  static constexpr std::string_view name = "CointegrationConfig";
  static constexpr auto fields() {
    return std::array{
        velmora_core::field("period", &CointegrationConfig::period).fallback(kCointegrationPeriod),
        velmora_core::field("betaPeriod", &CointegrationConfig::beta_period).fallback(kCointegrationBetaPeriod)
                          .means("Bars of the rolling least-squares hedge ratio")};
  }
};

// For every bar, how far values1 has drifted from its recent linear relation
// to values2, in standard deviations:
//
//   beta[i]   least-squares slope of values1 on values2 over the betaPeriod
//             bars ending at i (NaN if the window holds a NaN or the
//             denominator's magnitude is at most 1e-10);
//   spread[i] values1[i] - beta[i] * values2[i];
//   out[i]    (spread[i] - mean) / sample std. dev. of the non-NaN spreads of
//             the `period` bars ending at i (NaN with fewer than two of them
//             or a variance that is not positive).
//
// Every window is summed afresh from zero in window order. Errors, in this
// order: a period or betaPeriod of 0 (InvalidPeriod 0), values2 of another
// length than values1 (LengthMismatch for index 1). With fewer bars than the
// larger window the result is all NaN. The result is as long as values1.
Result<Series> cointegration(SeriesView values1, SeriesView values2,
                             const std::optional<CointegrationConfig>& config = std::nullopt);

// The indicator as the registry and the module function state it.
struct Cointegration {
  static constexpr std::string_view id = "cointegration";
  static constexpr std::string_view name = "Cointegration";
  static constexpr std::string_view description =
      "Z-score of the spread between two series with a rolling hedge ratio";
  static constexpr std::array<std::string_view, 2> inputs{"values1", "values2"};
  using Config = CointegrationConfig;
  static constexpr auto compute = &cointegration;
  static constexpr bool heavy = true;
};

}  // namespace indicators_core::statistics
