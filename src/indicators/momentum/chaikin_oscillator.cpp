#include "indicators/momentum/chaikin_oscillator.hpp"

#include <utility>

#include "indicators/kernels.hpp"
#include "indicators/volume/accumulation_distribution.hpp"
#include "indicators/volume/money_flow.hpp"

namespace indicators_core::momentum {

namespace {

// Both lines in one pass, a chunk at a time: the money flows of the chunk
// (two bars a vector, each lane money_flow_multiplier's operations, as the
// accumulation/distribution line forms them), their running sum (that line)
// and the gap of its two averages (kernels::EmaGap; NaN where the slow
// average is NaN, and where the fast one is). A zero period has no average:
// its stream answers NaN throughout, as ema_internal does.
template <class Out>
void write_chaikin(SeriesView highs, SeriesView lows, SeriesView closes, SeriesView volumes,
                   const std::optional<ChaikinOscillatorConfig>& config, Out& lines) {
  const std::size_t fast = velmora_core::setting<&ChaikinOscillatorConfig::fast_period>(config);
  const std::size_t slow = velmora_core::setting<&ChaikinOscillatorConfig::slow_period>(config);

  const std::size_t n = volume::accumulation_distribution_length(highs, lows, closes, volumes);
  const double* h = highs.data();
  const double* l = lows.data();
  const double* c = closes.data();
  const double* v = volumes.data();
  kernels::EmaGap gap(fast, slow);
  double running = 0.0;
  lines.computed(n, [&](std::size_t first, std::size_t count, double* ad, double* oscillator) {
    volume::money_flows(h, l, c, v, first, count, ad);
    // The running sum formed as the averages take it: its chain beside
    // theirs.
    double sum = running;
    gap.chunk_of(
        count,
        [&](std::size_t j) {
          sum += ad[j];
          ad[j] = sum;
          return sum;
        },
        oscillator);
    running = sum;
  });
}

}  // namespace

ChaikinOscillatorResult chaikin_oscillator(SeriesView highs, SeriesView lows, SeriesView closes, SeriesView volumes,
                                           const std::optional<ChaikinOscillatorConfig>& config) {
  const std::size_t n = volume::accumulation_distribution_length(highs, lows, closes, volumes);
  return record_result<ChaikinOscillatorResult, 2>(
      n, [&](auto& lines) { write_chaikin(highs, lows, closes, volumes, config, lines); });
}

void chaikin_oscillator_into(SeriesView highs, SeriesView lows, SeriesView closes, SeriesView volumes,
                             const std::optional<ChaikinOscillatorConfig>& config, Lines<InPlaceFinite, 2>& lines) {
  write_chaikin(highs, lows, closes, volumes, config, lines);
}

}  // namespace indicators_core::momentum
