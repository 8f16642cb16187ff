// Relative strength index with Wilder-style smoothing.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::momentum {

inline constexpr std::uint32_t kRsiDefaultPeriod = 14;

struct RSIConfig {
  std::optional<std::uint32_t> period;
  static constexpr std::string_view name = "RSIConfig";
  static constexpr auto fields() { return std::array{
     velmora_core::field("period", &RSIConfig::period, "Lookback period for RSI calculation")
         .fallback(kRsiDefaultPeriod)
         .positive()}; }
};

// The value written when the average loss is exactly zero (100 - 100 / 101).
inline constexpr double kRsiNoLoss = 99.00990099009901;

// One value per input. NaN up to index period - 2; the first value stands at
// period - 1. A period below 2, or a series not longer than the period,
// gives all NaN. NaN changes count as neither gain nor loss.
Series rsi(SeriesView values, const std::optional<RSIConfig>& config = std::nullopt);
// The same written into `out` (values.size() slots).
void rsi_into(SeriesView values, const std::optional<RSIConfig>& config, std::span<double> out);

// The indicator as the registry and the module function state it.
struct Rsi {
  static constexpr std::string_view id = "rsi";
  static constexpr std::string_view name = "RSI";
  static constexpr std::string_view description = "Relative Strength Index";
  static constexpr std::array<std::string_view, 1> inputs{"closings"};
  using Config = RSIConfig;
  static constexpr auto compute_into = &rsi_into;
};

}  // namespace indicators_core::momentum
