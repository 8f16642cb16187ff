// Momentum index, price rate of change and Qstick.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/config.hpp"
#include "indicators/error.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::momentum {

inline constexpr std::uint32_t kMomentumIndexDefaultPeriod = 14;
inline constexpr std::uint32_t kPriceRateOfChangeDefaultPeriod = 3;
inline constexpr std::uint32_t kQstickDefaultPeriod = 14;

struct MomentumIndexConfig {
  std::optional<std::uint32_t> period;
  static constexpr std::string_view name = "MomentumIndexConfig";
  static constexpr auto fields() { return std::array{
     velmora_core::field("period", &MomentumIndexConfig::period).fallback(kMomentumIndexDefaultPeriod).positive()}; }
};

struct PriceRateOfChangeConfig {
  std::optional<std::uint32_t> period;
  static constexpr std::string_view name = "PriceRateOfChangeConfig";
  static constexpr auto fields() {
    return std::array{
        velmora_core::field("period", &PriceRateOfChangeConfig::period).fallback(kPriceRateOfChangeDefaultPeriod)};
  }
};

struct QstickConfig {
  std::optional<std::uint32_t> period;
  static constexpr std::string_view name = "QstickConfig";
  static constexpr auto fields() {
    return std::array{velmora_core::field("period", &QstickConfig::period).fallback(kQstickDefaultPeriod).positive()};
  }
};


// out[i] = x[i] - x[i - (period - 1)] from index period - 1; NaN before, and
// everywhere for a period of 0 or longer than the series. Never fails.
Series momentum_index(SeriesView values, const std::optional<MomentumIndexConfig>& config = std::nullopt);

// out[i] = (x[i] / x[i - period] - 1) * 100 from index period, 0 before.
// Error: InvalidPeriod(0).
Result<Series> price_rate_of_change(SeriesView values,
                                    const std::optional<PriceRateOfChangeConfig>& config = std::nullopt);
// price_rate_of_change written into `out` (values.size() slots); the error,
// if any, leaves no result.
std::optional<IndicatorError> price_rate_of_change_into(SeriesView values,
                                                        const std::optional<PriceRateOfChangeConfig>& config,
                                                        std::span<double> out);

// SMA of closes - opens over the period (callers check equal lengths; only
// the common prefix is used otherwise). Never fails.
Series qstick(SeriesView opens, SeriesView closes, const std::optional<QstickConfig>& config = std::nullopt);

}  // namespace indicators_core::momentum
