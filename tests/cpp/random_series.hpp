// The data of the equivalence tests (fast loops against their twins, written
// lines against returned vectors): seeded random walks and bars with the
// awkward values sprinkled in, the lengths and periods they run at, and the
// bit-for-bit comparison.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "indicators/internal.hpp"
#include "indicators/kernels.hpp"

namespace test_data {

using indicators_core::Series;

inline constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double inf = std::numeric_limits<double>::infinity();
inline constexpr std::size_t kHuge = 4294967295u;

// kClean: a plain walk. kSprinkled: NaN, +-inf and +-0 at random places
// (about one value in six). kTies: the walk rounded to a coarse grid, so that
// window extremes repeat, with signed zeros mixed in. kScattered (bars only):
// one column of about one bar in seven takes NaN, +-inf, +-0 or +-1e308
// (whose sums overflow), the other columns stay clean.
enum class Dirt { kClean, kSprinkled, kTies, kScattered };

// A random walk around 100 with the given dirt (kScattered reads as kClean).
inline Series walk(std::size_t n, std::uint64_t seed, Dirt dirt) {
  std::mt19937_64 rng(seed);
  std::normal_distribution<double> step(0.0, 1.0);
  std::uniform_int_distribution<int> pick(0, 35);
  Series out(n);
  double x = 100.0;
  for (std::size_t i = 0; i < n; ++i) {
    x += step(rng);
    out[i] = x;
    if (dirt == Dirt::kTies) {
      out[i] = std::round(x / 4.0);
      const int r = pick(rng);
      if (r == 0) out[i] = 0.0;
      if (r == 1) out[i] = -0.0;
    }
    if (dirt == Dirt::kSprinkled) {
      switch (pick(rng)) {
        case 0: out[i] = NaN; break;
        case 1: out[i] = -NaN; break;
        case 2: out[i] = inf; break;
        case 3: out[i] = -inf; break;
        case 4: out[i] = 0.0; break;
        case 5: out[i] = -0.0; break;
        default: break;
      }
    }
  }
  return out;
}

struct Bars {
  Series high, low, close, volume;
};

// Bars around a walk: highs above, lows below, closes in between, positive
// volumes. The dirt of the walk reaches every column; kScattered dirties one
// column at a time.
inline Bars bars(std::size_t n, std::uint64_t seed, Dirt dirt) {
  const Series mid = walk(n, seed, dirt);
  const Series spread = walk(n, seed + 1, Dirt::kClean);
  Bars b;
  for (std::size_t i = 0; i < n; ++i) {
    const double w = std::fabs(spread[i] - 100.0) * 0.1 + (i % 5 == 0 ? 0.0 : 0.25);
    b.high.push_back(mid[i] + w);
    b.low.push_back(mid[i] - w);
    b.close.push_back(mid[i] + (i % 3 == 0 ? 0.0 : w * 0.5));
    b.volume.push_back(1000.0 + std::fabs(spread[i]) * 10.0);
  }
  if (dirt == Dirt::kScattered) {
    std::mt19937_64 rng(seed + 2);
    std::uniform_int_distribution<int> pick(0, 47);
    constexpr double kAwkward[] = {NaN, inf, -inf, 0.0, -0.0, 1e308, -1e308};
    for (std::size_t i = 0; i < n; ++i) {
      Series& column = pick(rng) % 3 == 0 ? b.high : (pick(rng) % 2 == 0 ? b.low : b.close);
      const int r = pick(rng);
      if (r < 7) column[i] = kAwkward[r];
    }
  }
  return b;
}

// Finite values of near-largest magnitude: accepted where non-finite input
// is refused, and their sums overflow to infinity.
inline Series huge_walk(std::size_t n) {
  Series out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = (i % 5 < 3 ? 1.5e308 : -1.7e308) + static_cast<double>(i);
  return out;
}

// A walk whose values drop to 0 for `run` bars after the first 1000 (the
// volumes or ranges of flat bars), then walk on for 1500 more: recursive
// averages of the run decay toward 0, to fixed points among the subnormal
// numbers when the run is long enough for their period (or to 0 itself).
// The kinds: a plain run of +0; the run broken by one value of 1 midway; by
// one value of 1e-300 (a step that is not 0 from a fixed point); a walk
// below 0 before the run (averages decaying from below); the same with a run
// of -0, then zeros of both signs (averages of -0 meeting steps of +0).
inline std::vector<std::pair<std::string, Series>> zero_runs(std::size_t run, std::uint64_t seed) {
  std::vector<std::pair<std::string, Series>> out;
  const char* kinds[] = {"zeros", "broken", "tiny step", "from below", "signed zeros"};
  for (std::size_t kind = 0; kind < std::size(kinds); ++kind) {
    Series v = walk(run + 2500, seed * 5 + kind, Dirt::kClean);
    if (kind >= 3) {
      for (double& x : v) x = -x;
    }
    for (std::size_t i = 1000; i < 1000 + run; ++i) {
      v[i] = kind == 4 && (i < 1000 + run / 2 || i % 3 == 0) ? -0.0 : 0.0;
    }
    if (kind == 1) v[1000 + run / 2] = 1.0;
    if (kind == 2) v[1000 + run / 2] = 1e-300;
    out.emplace_back(std::string(kinds[kind]) + " run=" + std::to_string(run), std::move(v));
  }
  return out;
}

// Lengths that cover every remainder of the blocks of the vectorised window
// loops, the chunk size of the written lines on either side (and twice it),
// and long series (1001: a last chunk of odd length after full ones).
inline std::vector<std::size_t> lengths() {
  std::vector<std::size_t> out;
  for (std::size_t n = 0; n <= 30; ++n) out.push_back(n);
  constexpr std::size_t c = indicators_core::kChunkValues;
  for (std::size_t n : {std::size_t{47}, std::size_t{48}, std::size_t{49}, std::size_t{97}, std::size_t{131}, c - 1, c,
                        c + 1, 2 * c - 1, 2 * c, std::size_t{1000}, std::size_t{1001}, std::size_t{1500}}) {
    out.push_back(n);
  }
  return out;
}

// Periods 0, 1 and a few short ones, the block widths on either side,
// around the length n, and the largest the parameters take.
inline std::vector<std::size_t> periods(std::size_t n) {
  std::vector<std::size_t> out{0, 1, 2, 3, 7, 14, 20, 32, 33, kHuge};
  if (n > 0) out.push_back(n - 1);
  out.push_back(n);
  out.push_back(n + 1);
  return out;
}

// Numbers with exactly the same bits, NaN where NaN is expected (the sign
// and payload of a NaN carry no meaning: they follow the order in which the
// compiler evaluates an operation on two NaN operands).
inline bool same_value(double got, double want) {
  if (std::isnan(want)) return std::isnan(got);
  return std::memcmp(&got, &want, sizeof(double)) == 0;
}

inline ::testing::AssertionResult same_bits(const Series& got, const Series& want) {
  if (got.size() != want.size()) {
    return ::testing::AssertionFailure() << "length " << got.size() << ", expected " << want.size();
  }
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (!same_value(got[i], want[i])) {
      return ::testing::AssertionFailure() << "first difference at index " << i << " of " << got.size() << ": got "
                                           << got[i] << ", expected " << want[i];
    }
  }
  return ::testing::AssertionSuccess();
}

// Runs body() once per vector width of the window loops that this processor
// runs, then restores the widest.
template <class Body>
void for_widths(Body body) {
  namespace kernels = indicators_core::kernels;
  for (kernels::Width w : kernels::supported_widths()) {
    kernels::force_width(w);
    SCOPED_TRACE(std::string("vector width ") + kernels::width_name(w));
    body();
  }
  kernels::force_width(kernels::widest_width());
}

}  // namespace test_data
