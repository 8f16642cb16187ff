// Relative strength index with Wilder-style smoothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/config.hpp"
#include "core/numeric.hpp"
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

// rsi a chunk at a time, chunks in order from bar 0: chunk(first, count, dst)
// writes the readings of bars first .. first + count - 1 to dst, the very
// values of rsi(values, {period}) (NaN before bar period - 1, and at every
// bar for a period below 2 or a series not longer than it). `values` must
// outlive it.
//
// A flat stretch (no change from bar to bar) decays both averages toward 0,
// to fixed points that are often subnormal numbers, where every step and
// reading costs microcode assists on x86, for every later bar of the
// stretch. A chunk that starts with an average between 0 and the normal
// numbers goes bar by bar (flat_run): a bar without a gain or a loss, from
// averages that such a bar left unchanged, keeps them and their reading
// without the arithmetic.
class RsiChunks {
 public:
  RsiChunks(SeriesView values, std::size_t period);
  void chunk(std::size_t first, std::size_t count, double* dst);

 private:
  void steady_run(std::size_t first, std::size_t count, double* dst);
  [[gnu::cold, gnu::noinline]] void flat_run(std::size_t first, std::size_t count, double* dst);

  const double* v_;
  std::size_t start_;  // the first bar with a reading
  bool defined_;
  double g_ = 0.0;  // the averages of the gains and the losses
  double l_ = 0.0;
  double h_ = 0.0;  // 1 / period
  double c_ = 0.0;  // 1 - h_
  // Averages that a bar without a change left unchanged, and their reading
  // (NaN: equal to no average until learned).
  double still_gain_ = velmora_core::kNaN;
  double still_loss_ = velmora_core::kNaN;
  double still_reading_ = velmora_core::kNaN;
};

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
