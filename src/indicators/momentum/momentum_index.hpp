// Momentum index, price rate of change and Qstick.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/error.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::momentum {

inline constexpr std::uint32_t kMomentumIndexDefaultPeriod = 14;
inline constexpr std::uint32_t kPriceRateOfChangeDefaultPeriod = 3;
inline constexpr std::uint32_t kQstickDefaultPeriod = 14;

struct MomentumIndexConfig {
  std::optional<std::uint32_t> period;
  static constexpr std::string_view name = "MomentumIndexConfig";
  static constexpr auto fields() {
    return std::array{
        velmora_core::field("period", &MomentumIndexConfig::period).fallback(kMomentumIndexDefaultPeriod).positive()};
  }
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
// qstick written into `out` (opens.size() slots; the inputs of equal length).
void qstick_into(SeriesView opens, SeriesView closes, const std::optional<QstickConfig>& config, std::span<double> out);

// The indicators as the registry and the module functions state them.
struct MomentumIndex {
  static constexpr std::string_view id = "momentum_index";
  static constexpr std::string_view name = "Momentum Index";
  static constexpr std::string_view description =
      "Difference between the current value and the value period - 1 bars back";
  static constexpr std::array<std::string_view, 1> inputs{"prices"};
  using Config = MomentumIndexConfig;
  static constexpr auto compute = &momentum_index;
};

struct PriceRateOfChange {
  static constexpr std::string_view id = "price_rate_of_change";
  static constexpr std::string_view name = "Price Rate of Change";
  static constexpr std::string_view description = "Percentage change of the price over a period";
  static constexpr std::array<std::string_view, 1> inputs{"values"};
  using Config = PriceRateOfChangeConfig;
  static constexpr auto compute_into = &price_rate_of_change_into;
};

struct Qstick {
  static constexpr std::string_view id = "qstick";
  static constexpr std::string_view name = "Qstick";
  static constexpr std::string_view description = "Moving average of the candle bodies (close - open)";
  static constexpr std::array<std::string_view, 2> inputs{"opens", "closes"};
  using Config = QstickConfig;
  static constexpr auto compute_into = &qstick_into;
};

}  // namespace indicators_core::momentum
