// Know Sure Thing: four smoothed rates of change summed, with a signal line.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/internal.hpp"
#include "indicators/lines.hpp"

namespace indicators_core::momentum {

struct KSTConfig {
  std::optional<std::uint32_t> roc1_period;
  std::optional<std::uint32_t> roc2_period;
  std::optional<std::uint32_t> roc3_period;
  std::optional<std::uint32_t> roc4_period;
  std::optional<std::uint32_t> sma1_period;
  std::optional<std::uint32_t> sma2_period;
  std::optional<std::uint32_t> sma3_period;
  std::optional<std::uint32_t> sma4_period;
  std::optional<std::uint32_t> signal_period;
  static constexpr std::string_view name = "KSTConfig";
  static constexpr auto fields() {
    using velmora_core::field;
    return std::array{
        field("roc1Period", &KSTConfig::roc1_period, "Lookback of rate of change 1").fallback(10).positive(),
        field("roc2Period", &KSTConfig::roc2_period, "Lookback of rate of change 2").fallback(15).positive(),
        field("roc3Period", &KSTConfig::roc3_period, "Lookback of rate of change 3").fallback(20).positive(),
        field("roc4Period", &KSTConfig::roc4_period, "Lookback of rate of change 4").fallback(30).positive(),
        field("sma1Period", &KSTConfig::sma1_period, "Smoothing window of rate 1").fallback(10).positive(),
        field("sma2Period", &KSTConfig::sma2_period, "Smoothing window of rate 2").fallback(10).positive(),
        field("sma3Period", &KSTConfig::sma3_period, "Smoothing window of rate 3").fallback(10).positive(),
        field("sma4Period", &KSTConfig::sma4_period, "Smoothing window of rate 4").fallback(15).positive(),
        field("signalPeriod", &KSTConfig::signal_period, "Window of the signal line").fallback(9).positive()};
  }
};

struct KSTResult {
  Series kst;
  Series signal;
};

// Rate of change against the magnitude of the value `lookback` bars earlier:
// (x[i] - p) / |p| * 100, NaN where p is zero or NaN and before the lookback.
Series kst_roc(SeriesView values, std::size_t lookback);

// kst = sum of the four SMA-smoothed rates (unweighted), signal = SMA of kst.
// Unusable periods give NaN; empty input gives two empty series. Never fails.
KSTResult kst(SeriesView prices, const std::optional<KSTConfig>& config = std::nullopt);
// The same lines written into lines (kst, signal; prices.size() values each).
void kst_into(SeriesView prices, const std::optional<KSTConfig>& config, Lines<InPlaceFinite, 2>& lines);

// The indicator as the registry and the module function state it.
struct Kst {
  static constexpr std::string_view id = "kst";
  static constexpr std::string_view name = "KST";
  static constexpr std::string_view description =
      "Know Sure Thing: weighted sum of four smoothed rates of change with a signal line";
  static constexpr std::array<std::string_view, 1> inputs{"prices"};
  using Config = KSTConfig;
  static constexpr auto compute_into = &kst_into;
  static constexpr std::array<std::string_view, 2> outputs{"kst", "signal"};
};

}  // namespace indicators_core::momentum
