// The oscillators computed in one pass and written in place (kst, the
// percentage price and volume oscillators, the absolute price, awesome,
// Chaikin and McClellan oscillators) against plain loops of their
// definitions built from the reference primitives (reference.hpp): every
// number with the same bits, NaN where NaN, the record lines written in place
// holding each non-finite value as NaN. Inputs: random walks with NaN,
// infinities and signed zeros sprinkled in, coarse walks with ties and zeros,
// flat stretches and values near the largest double, at lengths around the
// vector widths and the chunk of the written lines, with periods 0, 1, 2,
// around the length and the chunk, and the largest the parameters take.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "indicators/lines.hpp"
#include "indicators/momentum/kst.hpp"
#include "indicators/momentum/percentage_oscillators.hpp"
#include "random_series.hpp"
#include "reference.hpp"

using namespace indicators_core;
using namespace test_data;
namespace ref = reference;

namespace {

std::uint32_t u32(std::size_t p) { return static_cast<std::uint32_t>(p); }

// The series an oscillator runs over: walks of each kind, a walk with a flat
// stretch and a run of zeros, one that starts with zeros, and values near
// the largest double.
std::vector<std::pair<std::string, Series>> inputs(std::size_t n) {
  std::vector<std::pair<std::string, Series>> out;
  for (Dirt dirt : {Dirt::kClean, Dirt::kSprinkled, Dirt::kTies}) {
    out.emplace_back("dirt " + std::to_string(static_cast<int>(dirt)), walk(n, 7919 + n * 3 + static_cast<int>(dirt), dirt));
  }
  Series flat = walk(n, 31 + n, Dirt::kClean);
  for (std::size_t i = n / 4; i < n / 2; ++i) flat[i] = flat[n / 4];
  for (std::size_t i = n / 2; i < n / 2 + n / 8; ++i) flat[i] = (i % 2 == 0) ? 0.0 : -0.0;
  out.emplace_back("flat", flat);
  Series zeros_first = walk(n, 57 + n, Dirt::kClean);
  for (std::size_t i = 0; i < n / 3; ++i) zeros_first[i] = 0.0;
  out.emplace_back("zeros first", zeros_first);
  out.emplace_back("huge", huge_walk(n));
  return out;
}

// Lines<InPlaceFinite, K> over fresh memory holding a marker (an unwritten
// value shows), written by into(lines).
template <std::size_t K, class Into>
std::array<Series, K> written(std::size_t n, Into into) {
  std::array<Series, K> memory;
  std::array<double*, K> data{};
  for (std::size_t i = 0; i < K; ++i) {
    memory[i].assign(n, 12345.678);
    data[i] = memory[i].data();
  }
  Lines<InPlaceFinite, K> lines(data, n);
  into(lines);
  return memory;
}

// (fast, slow, signal) periods of the two-average oscillators: the
// defaults, ones, a fast period over the slow one, around the length and
// the chunk, zeros, and the largest.
std::vector<std::array<std::size_t, 3>> average_periods(std::size_t n) {
  const std::size_t c = kChunkValues;
  std::vector<std::array<std::size_t, 3>> out{{12, 26, 9}, {1, 1, 1},     {2, 1, 3},     {26, 12, 9}, {3, 7, 2},
                                              {0, 5, 5},   {5, 0, 5},     {5, 5, 0},     {kHuge, 2, 2}, {2, 3, kHuge},
                                              {c - 1, c + 1, 3}, {1, 2, c}};
  if (n > 0) {
    out.push_back({n - 1, n, 2});
    out.push_back({n, n + 1, 1});
    out.push_back({n + 1, 2, 1});
    out.push_back({3, 7, n});
    out.push_back({1, 2, n - 1});
  }
  return out;
}

std::string periods_label(std::size_t n, const std::string& kind, const std::array<std::size_t, 3>& p) {
  return "n=" + std::to_string(n) + " " + kind + " periods " + std::to_string(p[0]) + "," + std::to_string(p[1]) +
         "," + std::to_string(p[2]);
}

// want with every non-finite value as NaN: what a record line holds.
Series plain_numbers(const Series& want) {
  Series out = want;
  for (double& x : out) {
    if (!std::isfinite(x)) x = NaN;
  }
  return out;
}

}  // namespace

// --- KST -----------------------------------------------------------------------

namespace {

struct KstCase {
  std::size_t lookbacks[4];
  std::size_t windows[4];
  std::size_t signal;
};

// kst by its definition: each rate of change as a series, its simple
// average, the four summed in order, the simple average of the sum.
std::array<Series, 2> kst_by_definition(const Series& v, const KstCase& c) {
  const std::size_t n = v.size();
  Series line(n, 0.0);
  for (std::size_t k = 0; k < 4; ++k) {
    Series rate(n, NaN);
    for (std::size_t i = c.lookbacks[k]; i < n; ++i) {
      const double p = v[i - c.lookbacks[k]];
      if (p != 0.0 && !std::isnan(p)) rate[i] = (v[i] - p) / std::fabs(p) * 100.0;
    }
    const Series average = ref::sma(rate, c.windows[k]);
    for (std::size_t i = 0; i < n; ++i) line[i] = k == 0 ? average[i] : line[i] + average[i];
  }
  return {line, ref::sma(line, c.signal)};
}

std::vector<KstCase> kst_cases(std::size_t n) {
  const std::size_t c = kChunkValues;
  std::vector<KstCase> out{{{10, 15, 20, 30}, {10, 10, 10, 15}, 9},
                           {{1, 1, 1, 1}, {1, 1, 1, 1}, 1},
                           {{0, 2, 1, 3}, {2, 1, 2, 2}, 2},
                           {{3, 1, 7, 2}, {c - 1, 2, c + 1, 33}, c},
                           {{c, 1, 2, 3}, {1, 2 * c + 3, 3, 4}, 7},
                           {{10, 15, 20, 30}, {10, 10, 0, 15}, 9},
                           {{10, 15, 20, 30}, {10, 10, 10, 15}, 0},
                           {{kHuge, 1, 2, 3}, {1, 2, 3, 4}, 5},
                           {{1, 2, 3, 4}, {1, 2, 3, kHuge}, 5},
                           {{1, 2, 3, 4}, {1, 2, 3, 4}, kHuge}};
  if (n > 0) {
    out.push_back({{n - 1, 1, 0, 2}, {1, 1, 1, 1}, n});
    out.push_back({{n, 1, 1, 1}, {1, 1, 1, 1}, 2});
    out.push_back({{1, 1, 1, 1}, {n, 1, 2, n - 1 > 0 ? n - 1 : 1}, 1});
    out.push_back({{1, 1, 1, 1}, {n + 1, 1, 1, 1}, 1});
    out.push_back({{2, 3, 1, 1}, {2, 1, 3, 1}, n + 1});
    out.push_back({{2, 3, 1, 1}, {2, 1, 3, 1}, n - 1 > 0 ? n - 1 : 1});
  }
  return out;
}

}  // namespace

TEST(PerfOscillators, KstAsItsDefinition) {
  for (std::size_t n : lengths()) {
    for (const auto& [kind, v] : inputs(n)) {
      for (const KstCase& c : kst_cases(n)) {
        const std::string label = "n=" + std::to_string(n) + " " + kind + " windows " + std::to_string(c.windows[0]) +
                                  "," + std::to_string(c.windows[3]) + " lookback " + std::to_string(c.lookbacks[0]) +
                                  " signal " + std::to_string(c.signal);
        const momentum::KSTConfig config{u32(c.lookbacks[0]), u32(c.lookbacks[1]), u32(c.lookbacks[2]),
                                         u32(c.lookbacks[3]), u32(c.windows[0]),   u32(c.windows[1]),
                                         u32(c.windows[2]),   u32(c.windows[3]),   u32(c.signal)};
        const auto want = kst_by_definition(v, c);
        const momentum::KSTResult got = momentum::kst(v, config);
        EXPECT_TRUE(same_bits(got.kst, want[0])) << "kst " << label;
        EXPECT_TRUE(same_bits(got.signal, want[1])) << "signal " << label;
        const auto lines = written<2>(n, [&](auto& l) { momentum::kst_into(v, config, l); });
        EXPECT_TRUE(same_bits(lines[0], plain_numbers(want[0]))) << "kst written " << label;
        EXPECT_TRUE(same_bits(lines[1], plain_numbers(want[1]))) << "signal written " << label;
      }
    }
  }
}

// --- Percentage price and volume oscillators ------------------------------------

namespace {

// The percentage oscillators by their definition: both averages as series,
// the gap as a percentage of the slow one (0 where it is 0; the price
// oscillator NaN where either average is NaN, checked first), the signal
// restarted at the first defined gap, the histogram.
std::array<Series, 3> percentage_by_definition(const Series& v, const std::array<std::size_t, 3>& p, bool price) {
  const std::size_t n = v.size();
  const Series fast = ref::ema(v, p[0]);
  const Series slow = ref::ema(v, p[1]);
  Series line(n, NaN);
  for (std::size_t i = 0; i < n; ++i) {
    if (price && (std::isnan(fast[i]) || std::isnan(slow[i]))) continue;
    line[i] = slow[i] == 0.0 ? 0.0 : (fast[i] - slow[i]) / slow[i] * 100.0;
  }
  const Series signal = ref::chained_ema(line, p[2]);
  return {line, signal, ref::difference(line, signal)};
}

}  // namespace

TEST(PerfOscillators, PercentageOscillatorsAsTheirDefinition) {
  for (std::size_t n : lengths()) {
    for (const auto& [kind, v] : inputs(n)) {
      for (const auto& p : average_periods(n)) {
        const std::string label = periods_label(n, kind, p);
        const bool zero = p[0] == 0 || p[1] == 0 || p[2] == 0;
        {
          const momentum::PercentagePriceOscillatorConfig config{u32(p[0]), u32(p[1]), u32(p[2])};
          const auto got = momentum::percentage_price_oscillator(v, config);
          const auto lines = written<3>(n, [&](auto& l) {
            const auto e = momentum::percentage_price_oscillator_into(v, config, l);
            EXPECT_EQ(e.has_value(), zero) << "ppo written " << label;
            if (e) {
              EXPECT_EQ(e->message(), IndicatorError{InvalidPeriod{0}}.message()) << label;
            }
          });
          ASSERT_EQ(got.has_value(), !zero) << "ppo " << label;
          if (zero) {
            EXPECT_EQ(got.error().message(), IndicatorError{InvalidPeriod{0}}.message()) << label;
          } else {
            const auto want = percentage_by_definition(v, p, true);
            EXPECT_TRUE(same_bits(got->ppo_result, want[0])) << "ppo " << label;
            EXPECT_TRUE(same_bits(got->signal, want[1])) << "ppo signal " << label;
            EXPECT_TRUE(same_bits(got->histogram, want[2])) << "ppo histogram " << label;
            for (std::size_t k = 0; k < 3; ++k) {
              EXPECT_TRUE(same_bits(lines[k], plain_numbers(want[k]))) << "ppo written line " << k << " " << label;
            }
          }
        }
        {
          const momentum::PercentageVolumeOscillatorConfig config{u32(p[0]), u32(p[1]), u32(p[2])};
          const auto got = momentum::percentage_volume_oscillator(v, config);
          const auto want = percentage_by_definition(v, p, false);
          EXPECT_TRUE(same_bits(got.pvo_result, want[0])) << "pvo " << label;
          EXPECT_TRUE(same_bits(got.signal_period, want[1])) << "pvo signal " << label;
          EXPECT_TRUE(same_bits(got.histogram, want[2])) << "pvo histogram " << label;
          const auto lines = written<3>(n, [&](auto& l) { momentum::percentage_volume_oscillator_into(v, config, l); });
          for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_TRUE(same_bits(lines[k], plain_numbers(want[k]))) << "pvo written line " << k << " " << label;
          }
        }
      }
    }
  }
}
