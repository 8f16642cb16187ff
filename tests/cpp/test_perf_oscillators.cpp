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
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "indicators/lines.hpp"
#include "indicators/market/breadth.hpp"
#include "indicators/momentum/awesome_oscillator.hpp"
#include "indicators/momentum/chaikin_oscillator.hpp"
#include "indicators/momentum/kst.hpp"
#include "indicators/momentum/percentage_oscillators.hpp"
#include "indicators/trend/absolute_price_oscillator.hpp"
#include "random_series.hpp"
#include "reference.hpp"

using namespace indicators_core;
using namespace test_data;
namespace ref = reference;

namespace {

std::uint32_t u32(std::size_t p) { return static_cast<std::uint32_t>(p); }

// The series an oscillator runs over: walks of each kind, a walk with a flat
// stretch and a run of zeros, one with a NaN now and then, one that starts
// with zeros, values near the largest double, and rare jumps to them.
std::vector<std::pair<std::string, Series>> inputs(std::size_t n) {
  std::vector<std::pair<std::string, Series>> out;
  for (Dirt dirt : {Dirt::kClean, Dirt::kSprinkled, Dirt::kTies}) {
    out.emplace_back("dirt " + std::to_string(static_cast<int>(dirt)),
                     walk(n, 7919 + n * 3 + static_cast<int>(dirt), dirt));
  }
  Series flat = walk(n, 31 + n, Dirt::kClean);
  for (std::size_t i = n / 4; i < n / 2; ++i) flat[i] = flat[n / 4];
  for (std::size_t i = n / 2; i < n / 2 + n / 8; ++i) flat[i] = (i % 2 == 0) ? 0.0 : -0.0;
  out.emplace_back("flat", flat);
  // NaN alone (no infinity, after which sums stay NaN): windows and
  // averages recover once it has left them.
  Series gaps = walk(n, 43 + n, Dirt::kClean);
  for (std::size_t i = 7; i < n; i += 211) gaps[i] = NaN;
  if (n > kChunkValues) gaps[kChunkValues] = NaN;
  out.emplace_back("nan gaps", gaps);
  // One NaN 40 bars before the end of the first chunk: the longest default
  // window of KST still holds a rate it made when the next chunk starts,
  // the other windows no longer do, and no other NaN follows.
  Series lone = walk(n, 47 + n, Dirt::kClean);
  if (n > kChunkValues) lone[kChunkValues - 40] = NaN;
  out.emplace_back("lone nan", lone);
  Series zeros_first = walk(n, 57 + n, Dirt::kClean);
  for (std::size_t i = 0; i < n / 3; ++i) zeros_first[i] = 0.0;
  out.emplace_back("zeros first", zeros_first);
  out.emplace_back("huge", huge_walk(n));
  // Jumps by 2^994 now and then: rates of change near 2^1000 and beyond,
  // finite, whose window sums overflow or come close.
  Series jumps = walk(n, 61 + n, Dirt::kClean);
  for (std::size_t i = 5; i < n; i += 97) jumps[i] *= 0x1p994;
  out.emplace_back("jumps", jumps);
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

// ema(values, fast) - ema(values, slow) as two series give it: NaN where the
// slow average is NaN (and, through the subtraction, where the fast one is).
Series ema_gap_by_definition(const Series& values, std::size_t fast, std::size_t slow) {
  const Series a = ref::ema(values, fast);
  const Series b = ref::ema(values, slow);
  Series out(values.size(), NaN);
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (!std::isnan(b[i])) out[i] = a[i] - b[i];
  }
  return out;
}

// Runs into(span) over memory holding a marker: every slot must then hold
// want's bits (a single series keeps its values as they are).
template <class Into>
::testing::AssertionResult written_as(std::size_t n, Into into, const Series& want) {
  Series got(n, 12345.678);
  into(std::span<double>(got));
  return same_bits(got, want);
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
  for_widths([] {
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
  });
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

// Runs of zeros (volumes) that decay both averages, and the price
// oscillator's signal, to subnormal fixed points: the fast one first, while
// the slow one still decays through the normal numbers.
TEST(PerfOscillators, OscillatorsOfTwoAveragesThroughRunsOfZeros) {
  const std::array<std::size_t, 3> combos[] = {{12, 26, 9}, {2, 3, 2}, {26, 12, 9}, {3, 26, 2}};
  for (const auto& p : combos) {
    for (const auto& [kind, v] : zero_runs(11000, p[0] + p[1])) {
      const std::string label = periods_label(v.size(), kind, p);
      const auto ppo = momentum::percentage_price_oscillator(
          v, momentum::PercentagePriceOscillatorConfig{u32(p[0]), u32(p[1]), u32(p[2])});
      ASSERT_TRUE(ppo.has_value()) << label;
      const auto want_ppo = percentage_by_definition(v, p, true);
      EXPECT_TRUE(same_bits(ppo->ppo_result, want_ppo[0])) << "ppo " << label;
      EXPECT_TRUE(same_bits(ppo->signal, want_ppo[1])) << "ppo signal " << label;
      EXPECT_TRUE(same_bits(ppo->histogram, want_ppo[2])) << "ppo histogram " << label;
      const auto pvo = momentum::percentage_volume_oscillator(
          v, momentum::PercentageVolumeOscillatorConfig{u32(p[0]), u32(p[1]), u32(p[2])});
      const auto want_pvo = percentage_by_definition(v, p, false);
      EXPECT_TRUE(same_bits(pvo.pvo_result, want_pvo[0])) << "pvo " << label;
      EXPECT_TRUE(same_bits(pvo.signal_period, want_pvo[1])) << "pvo signal " << label;
      EXPECT_TRUE(same_bits(pvo.histogram, want_pvo[2])) << "pvo histogram " << label;
      const auto apo = trend::absolute_price_oscillator::absolute_price_oscillator(v, u32(p[0]), u32(p[1]));
      ASSERT_TRUE(apo.has_value()) << label;
      EXPECT_TRUE(same_bits(*apo, ema_gap_by_definition(v, p[0], p[1]))) << "apo " << label;
    }
  }
}

// --- Absolute price, Chaikin and McClellan oscillators (the gap of two EMAs) -------

// An oscillator of two periods in both its forms (the series returned, and
// written into memory) against its definition want(), or, where a period is
// 0, the same InvalidPeriod(0) from both.
template <class Periods, class Want>
void expect_both_forms(const Result<Series>& got, const std::optional<IndicatorError>& error, const Series& memory,
                       const Periods& p, Want want, const std::string& label) {
  ASSERT_EQ(got.has_value(), p[0] != 0 && p[1] != 0) << label;
  ASSERT_EQ(error.has_value(), !got.has_value()) << label;
  if (!got) {
    EXPECT_EQ(got.error().message(), IndicatorError{InvalidPeriod{0}}.message()) << label;
    EXPECT_EQ(error->message(), got.error().message()) << label;
    return;
  }
  const Series expected = want();
  EXPECT_TRUE(same_bits(*got, expected)) << label;
  EXPECT_TRUE(same_bits(memory, expected)) << "written " << label;
}

TEST(PerfOscillators, AbsolutePriceOscillatorAsItsDefinition) {
  namespace apo = trend::absolute_price_oscillator;
  for (std::size_t n : lengths()) {
    for (const auto& [kind, v] : inputs(n)) {
      for (const auto& p : average_periods(n)) {
        const std::string label = periods_label(n, kind, p);
        const std::optional<std::uint32_t> fast = u32(p[0]);
        const std::optional<std::uint32_t> slow = u32(p[1]);
        const auto got = apo::absolute_price_oscillator(v, fast, slow);
        Series memory(n, 12345.678);
        const auto error = apo::absolute_price_oscillator_into(v, fast, slow, memory);
        expect_both_forms(got, error, memory, p, [&] { return ema_gap_by_definition(v, p[0], p[1]); }, label);
      }
    }
  }
  // Absent periods are 14 and 30.
  const Series v = walk(100, 5, Dirt::kClean);
  EXPECT_TRUE(same_bits(*apo::absolute_price_oscillator(v), ema_gap_by_definition(v, 14, 30)));
}

TEST(PerfOscillators, ChaikinOscillatorAsItsDefinition) {
  for (std::size_t n : lengths()) {
    for (Dirt dirt : {Dirt::kClean, Dirt::kSprinkled, Dirt::kScattered}) {
      const Bars b = bars(n, 101 + n, dirt);
      for (const auto& p : average_periods(n)) {
        const std::string label = periods_label(n, "dirt " + std::to_string(static_cast<int>(dirt)), p);
        const momentum::ChaikinOscillatorConfig config{u32(p[0]), u32(p[1])};
        const Series ad = ref::accumulation_distribution(b.high, b.low, b.close, b.volume);
        const Series want = ema_gap_by_definition(ad, p[0], p[1]);
        const auto got = momentum::chaikin_oscillator(b.high, b.low, b.close, b.volume, config);
        EXPECT_TRUE(same_bits(got.ad_result, ad)) << "ad " << label;
        EXPECT_TRUE(same_bits(got.cmo_result, want)) << "oscillator " << label;
        const auto lines = written<2>(n, [&](auto& l) {
          momentum::chaikin_oscillator_into(b.high, b.low, b.close, b.volume, config, l);
        });
        EXPECT_TRUE(same_bits(lines[0], plain_numbers(ad))) << "ad written " << label;
        EXPECT_TRUE(same_bits(lines[1], plain_numbers(want))) << "oscillator written " << label;
      }
    }
  }
  // Inputs of unequal lengths give two empty lines.
  const Bars b = bars(50, 3, Dirt::kClean);
  const Series short_close(b.close.begin(), b.close.begin() + 49);
  const auto got = momentum::chaikin_oscillator(b.high, b.low, short_close, b.volume);
  EXPECT_TRUE(got.ad_result.empty());
  EXPECT_TRUE(got.cmo_result.empty());
}

TEST(PerfOscillators, McClellanOscillatorAsItsDefinition) {
  using market::mcclellan_oscillator;
  using market::mcclellan_oscillator_into;
  const auto definition = [](const Series& a, const Series& d) {
    Series net(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) net[i] = a[i] - d[i];
    Series out = ema_gap_by_definition(net, 19, 39);
    for (std::size_t i = 0; i < out.size() && i < 38; ++i) out[i] = NaN;
    return out;
  };
  for (std::size_t n : lengths()) {
    if (n < 39) continue;
    const Series a = walk(n, 3 * n + 1, Dirt::kTies);
    const Series d = walk(n, 3 * n + 2, Dirt::kClean);
    for (const auto& [label, up, down] : {std::tuple<std::string, Series, Series>{"walks", a, d},
                                          {"huge", huge_walk(n), d},
                                          {"flat", Series(n, 5.0), Series(n, 5.0)}}) {
      const Series want = definition(up, down);
      const auto got = mcclellan_oscillator(up, down);
      ASSERT_TRUE(got.has_value()) << label << " n=" << n;
      EXPECT_TRUE(same_bits(*got, want)) << label << " n=" << n;
      EXPECT_TRUE(written_as(n, [&](std::span<double> o) { EXPECT_FALSE(mcclellan_oscillator_into(up, down, o)); },
                             want))
          << label << " written n=" << n;
    }
    // A NaN or an infinity anywhere, in either input, is refused (the
    // warm-up, either side of a chunk's end, the last bar).
    for (const std::size_t at : {std::size_t{0}, std::size_t{37}, std::size_t{38}, kChunkValues - 1, kChunkValues,
                                 kChunkValues + 1, n - 1}) {
      if (at >= n) continue;
      for (const double bad : {NaN, inf, -inf}) {
        for (bool in_advances : {true, false}) {
          Series up = a;
          Series down = d;
          (in_advances ? up : down)[at] = bad;
          const auto got = mcclellan_oscillator(up, down);
          ASSERT_FALSE(got.has_value()) << "n=" << n << " at " << at;
          EXPECT_EQ(got.error().message(), non_finite_error().error().message());
          Series memory(n);
          const auto e = mcclellan_oscillator_into(up, down, memory);
          ASSERT_TRUE(e.has_value()) << "n=" << n << " at " << at;
          EXPECT_EQ(e->message(), got.error().message());
        }
      }
    }
  }
  // The refusals before the values are read, in their order; empty inputs
  // give an empty result.
  const Series a = walk(50, 1, Dirt::kClean);
  Series short_with_nan(38, 1.0);
  short_with_nan[0] = NaN;
  const std::pair<Series, Series> refused[] = {{a, Series(49, 1.0)}, {short_with_nan, short_with_nan}};
  for (const auto& [up, down] : refused) {
    const auto got = mcclellan_oscillator(up, down);
    ASSERT_FALSE(got.has_value());
    Series memory(up.size());
    const auto e = mcclellan_oscillator_into(up, down, memory);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->message(), got.error().message());
  }
  EXPECT_EQ(mcclellan_oscillator(a, Series(49, 1.0)).error().message(),
            "Advances and declines arrays must be equal length");
  EXPECT_TRUE(mcclellan_oscillator(Series{}, a)->empty());
  EXPECT_TRUE(mcclellan_oscillator(a, Series{})->empty());
}

// --- Awesome oscillator -----------------------------------------------------------

TEST(PerfOscillators, AwesomeOscillatorAsItsDefinition) {
  for (std::size_t n : lengths()) {
    for (const auto& [kind, highs] : inputs(n)) {
      // Lows with a NaN of their own now and then.
      Series lows = walk(n, 4001 + n, Dirt::kClean);
      for (std::size_t i = 50; i < n; i += 293) lows[i] = NaN;
      Series medians(n);
      for (std::size_t i = 0; i < n; ++i) medians[i] = (highs[i] + lows[i]) * 0.5;
      for (const auto& p : average_periods(n)) {
        const std::string label = periods_label(n, kind, p);
        const momentum::AwesomeOscillatorConfig config{u32(p[0]), u32(p[1])};
        const auto got = momentum::awesome_oscillator(highs, lows, config);
        Series memory(n, 12345.678);
        const auto error = momentum::awesome_oscillator_into(highs, lows, config, memory);
        expect_both_forms(
            got, error, memory, p, [&] { return ref::difference(ref::sma(medians, p[0]), ref::sma(medians, p[1])); },
            label);
      }
    }
  }
  // A zero period is refused before unequal lengths.
  const Series h = walk(40, 1, Dirt::kClean);
  const Series l(39, 1.0);
  EXPECT_EQ(momentum::awesome_oscillator(h, l, momentum::AwesomeOscillatorConfig{0, 5}).error().message(),
            IndicatorError{InvalidPeriod{0}}.message());
  const auto mismatch = momentum::awesome_oscillator(h, l);
  ASSERT_FALSE(mismatch.has_value());
  EXPECT_EQ(mismatch.error().message(), check_equal_lengths({h, l})->message());
}
