// Pattern detectors without Python functions (triple tops and bottoms,
// rounding, diamonds, the candlestick family) and the search structures the
// detectors share.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <vector>

#include "indicators/patterns/break_of_structure.hpp"
#include "indicators/patterns/candlesticks.hpp"
#include "indicators/patterns/common.hpp"
#include "indicators/patterns/diamond.hpp"
#include "indicators/patterns/helpers.hpp"
#include "indicators/patterns/power_of_three.hpp"
#include "indicators/patterns/rounding.hpp"
#include "indicators/patterns/triple_top_bottom.hpp"
#include "pattern_paths.hpp"

using namespace pattern_paths;

namespace {

using indicators_core::Series;
namespace pat = indicators_core::patterns;
// Quiet NaN used to plant gaps in the input series and, in the level search test, as a query level
// that no value compares below or above.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Returns a copy with d added to every value; the fixtures use it to lay highs and lows a fixed
// distance above and below a close path, e.g. +1 and -1 for the triple top, +0.5 and -0.5 for the
// diamond.
Series shifted(const Series& s, double d) {
  Series out(s);
  for (double& v : out) v += d;
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared pieces

TEST(PatternCommon, LevelSearchAgreesWithALinearScan) {
  // A fixed seed keeps the walk and the queries the same on every run, so a failing query can be
  // reproduced from its printed from and level.
  std::mt19937_64 rng(11);
  std::normal_distribution<double> step(0.0, 1.0);
  Series values(500);
  double x = 0.0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    x += step(rng);
    // Bars 5, 42, 79 and so on (i % 37 == 5) hold NaN, while the walk keeps advancing, so the
    // values after each gap carry on from where the walk stands.
    values[i] = (i % 37 == 5) ? kNaN : x;
  }
  // Built once over all values and queried 2000 times; each answer must equal that of the
  // brute-force scan below.
  pat::common::LevelSearch search(values);
  // Starting positions reach size + 2, past the end, where the reference loop never runs and both
  // answers must be npos.
  std::uniform_int_distribution<std::size_t> from_dist(0, values.size() + 2);
  std::uniform_real_distribution<double> level_dist(-30.0, 30.0);
  for (int q = 0; q < 2000; ++q) {
    const std::size_t from = from_dist(rng);
    // Queries 0, 100, 200 and so on use a NaN level: every comparison with it is false, so the
    // reference leaves both results at npos.
    const double level = q % 100 == 0 ? kNaN : level_dist(rng);
    std::size_t below = pat::common::npos, above = pat::common::npos;
    // Reference: the first index at or after from whose value is strictly below, or strictly
    // above, the level; NaN values and values equal to the level count as neither.
    for (std::size_t k = from; k < values.size(); ++k) {
      if (below == pat::common::npos && values[k] < level) below = k;
      if (above == pat::common::npos && values[k] > level) above = k;
    }
    ASSERT_EQ(search.first_below(from, level), below) << from << " " << level;
    ASSERT_EQ(search.first_above(from, level), above) << from << " " << level;
  }
}

// Each window ends at its bar and reaches back the given number of bars. In window_max(v, 3), bar
// 6 covers bars 4..6, all NaN, so it gives -inf, and bar 7 covers NaN, NaN, 2, so it gives 2. In
// window_min(v, 2), bar 5 covers two NaNs and gives +inf.
TEST(PatternCommon, TrailingExtremesIgnoreNaN) {
  const Series v{3, kNaN, 1, 5, kNaN, kNaN, kNaN, 2};
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(indicators_core::window_max(v, 3), (Series{3, 3, 3, 5, 5, 5, -inf, 2}));
  EXPECT_EQ(indicators_core::window_min(v, 2), (Series{3, 3, 1, 1, 5, inf, inf, 2}));
  // A window of length 0 holds no bar, so every bar gets the empty maximum, -inf; the size_t
  // maximum reaches back to bar 0 and gives the running maximum.
  EXPECT_EQ(indicators_core::window_max(v, 0), Series(v.size(), -inf));
  EXPECT_EQ(indicators_core::window_max(v, std::numeric_limits<std::size_t>::max()),
            (Series{3, 3, 3, 5, 5, 5, 5, 5}));
}

// v = 4 + 2i, so any two or more points lie on slope 2, intercept 4, with slope first in
// Coefficients. An empty selection gives zero coefficients and a NaN mean. One index gives zero
// coefficients and that value as mean (v[2] = 8). Indices 0, 1, 3 give values 4, 6, 10 and mean 20
// / 3.
TEST(PatternHelpers, FitLineEdgeCases) {
  const Series v{4, 6, 8, 10};
  const std::vector<std::size_t> none;
  const auto empty = pat::helpers::fit_line(none, v);
  EXPECT_EQ(empty.coefficients, (pat::helpers::Coefficients{0.0, 0.0}));
  EXPECT_TRUE(std::isnan(empty.mean));
  const std::vector<std::size_t> one{2};
  const auto single = pat::helpers::fit_line(one, v);
  EXPECT_EQ(single.coefficients, (pat::helpers::Coefficients{0.0, 0.0}));
  EXPECT_EQ(single.mean, 8.0);
  const std::vector<std::size_t> three{0, 1, 3};
  const auto line = pat::helpers::fit_line(three, v);
  EXPECT_EQ(line.coefficients, (pat::helpers::Coefficients{2.0, 4.0}));
  EXPECT_EQ(line.mean, 20.0 / 3.0);
}

// No bar of three has that many neighbours on each side. max / 2 + 1 is the smallest lookaround
// whose double wraps past the size_t range to 0, and the lists must still be empty.
TEST(PatternHelpers, HugeLookaroundFindsNothing) {
  const Series v{1, 3, 2};
  EXPECT_TRUE(pat::helpers::find_peaks_internal(v, std::numeric_limits<std::size_t>::max()).empty());
  EXPECT_TRUE(pat::helpers::find_troughs_internal(v, std::numeric_limits<std::size_t>::max() / 2 + 1).empty());
}

// Swing points against their definition (strictly above, or below, every
// neighbour within the lookaround; a NaN neighbour drops nothing, a NaN
// centre is dropped by none) for lookarounds whose comparisons are all made
// and longer ones that stop at the first neighbour that drops the centre,
// on tie-heavy values with NaN, across the chunks the positions are
// collected in.
TEST(PatternHelpers, SwingPointsAsTheirDefinition) {
  // pick gives 0..9: 0 becomes NaN (about one value in ten) and 1..9 become r % 4, so the values
  // are 0 to 3 with many ties.
  std::mt19937_64 rng(17);
  std::uniform_int_distribution<int> pick(0, 9);
  Series v(1000);
  for (double& x : v) {
    const int r = pick(rng);
    x = r == 0 ? std::numeric_limits<double>::quiet_NaN() : static_cast<double>(r % 4);
  }
  // With lookaround 0 the inner loop is empty, so every index, NaN ones included, is both a peak
  // and a trough.
  for (std::size_t lookaround : {0, 1, 2, 3, 4, 5, 6, 9, 50}) {
    std::vector<std::size_t> peaks, troughs;
    // Only indices with a full lookaround on each side are candidates; for 50 that is 50 to 949.
    for (std::size_t j = lookaround; j + lookaround < v.size(); ++j) {
      bool peak = true, trough = true;
      for (std::size_t k = 1; k <= lookaround; ++k) {
        // Written as !(a >= b) rather than a < b because every comparison with NaN is false. A NaN
        // neighbour then keeps the candidate, and a NaN centre, which compares false against
        // anything, is never dropped.
        peak = peak && !(v[j - k] >= v[j]) && !(v[j + k] >= v[j]);
        trough = trough && !(v[j - k] <= v[j]) && !(v[j + k] <= v[j]);
      }
      if (peak) peaks.push_back(j);
      if (trough) troughs.push_back(j);
    }
    EXPECT_EQ(pat::helpers::find_peaks_internal(v, lookaround), peaks) << lookaround;
    EXPECT_EQ(pat::helpers::find_troughs_internal(v, lookaround), troughs) << lookaround;
  }
}

// Each detector checks its arrays against the length of the first one and names the first array
// that differs. In the rounding call the first array is b, length 2, so the a at index 1 is
// reported as length 3 against an expected 2.
TEST(PatternCoreErrors, LengthMismatchDetails) {
  const Series a{1, 2, 3}, b{1, 2};
  EXPECT_EQ(error_text(pat::power_of_three::power_of_three(a, b, a)),
            "Arrays must have equal length: Array at index 1 has length 2, expected 3");
  EXPECT_EQ(error_text(pat::break_of_structure::break_of_structure(a, a, b)),
            "Arrays must have equal length: Array at index 2 has length 2, expected 3");
  EXPECT_EQ(error_text(pat::triple_top_bottom::triple_top_bottom_internal(a, a, a, b, 0.1, false, 1, 1)),
            "Arrays must have equal length: Array at index 3 has length 2, expected 3");
  EXPECT_EQ(error_text(pat::rounding::rounding_internal(b, a, a, a, 0.1, true, 2)),
            "Arrays must have equal length: Array at index 1 has length 3, expected 2");
  EXPECT_EQ(error_text(pat::diamond::diamond_internal(a, a, b, a, 0.1, 0.1, true, 1, 1)),
            "Arrays must have equal length: Array at index 2 has length 2, expected 3");
  EXPECT_EQ(error_text(pat::candlesticks::abandoned_baby(a, a, a, b, std::nullopt, std::nullopt)),
            "Arrays must have equal length: Array at index 3 has length 2, expected 3");
}

// ---------------------------------------------------------------------------
// Triple top and bottom

namespace {

// Swing highs (lookaround 1) at 2, 6, 10 with the given heights; lows 1 below
// highs, so the neckline of a top is min lows[2..10] = 94 (bars 4 and 8).
struct TripleBars {
  // Parallel series, one value per bar and indexed alike.
  Series opens, highs, lows, closes;
};

// Opens are all 0, highs lie 1 above the path and lows 1 below. The tail dips to 96 at bar 12 and
// then to 93.5 at bar 13, the first close below the 94 neckline.
TripleBars triple_top(double a, double b, double c) {
  Series path = zigzag({{0, 95}, {2, a}, {4, 95}, {6, b}, {8, 95}, {10, c}, {12, 96}, {13, 93.5}, {15, 90}});
  TripleBars t{Series(path.size(), 0.0), shifted(path, 1.0), shifted(path, -1.0), path};
  return t;
}

}  // namespace

// Each case sets the three peak closes; the highs are 1 higher. Tolerance 0.03, false for a top, 4
// matching the spacing of peaks 2, 6 and 10, and lookaround 1. The rejected head: highs 101, 111,
// 101 have mean 104.33, and 111 is about 6.4 % above it.
TEST(TripleTopBottom, Top) {
  struct Case {
    double a, b, c;
    std::map<std::size_t, double> expected;
  };
  const Case cases[] = {
      {100, 101, 100, {{13, -1.0}}},  // the middle peak the highest, all within 3 % of the mean
      {101, 100, 101, {}},            // the middle must be at least as high as both others
      {100, 100, 100, {{13, -1.0}}},  // equal peaks pass
      {100, 110, 100, {}},            // the head stands out: more than 3 % from the mean
  };
  for (const Case& c : cases) {
    const TripleBars t = triple_top(c.a, c.b, c.c);
    auto out = pat::triple_top_bottom::triple_top_bottom_internal(t.opens, t.highs, t.lows, t.closes, 0.03, false,
                                                                  4, 1);
    ASSERT_TRUE(out);
    EXPECT_EQ(marks(*out), c.expected) << c.a << " " << c.b << " " << c.c;
  }
}

// A close equal to the neckline does not confirm, so the signal moves to the next bar, 14, which
// continues down the path.
TEST(TripleTopBottom, ConfirmationIsStrictlyBelowTheNeckline) {
  TripleBars t = triple_top(100, 101, 100);
  // Neckline = 94 (lows of bars 4 and 8). Bar 13 closes at 93.5; make it 94.
  t.closes[13] = 94.0;
  auto out = pat::triple_top_bottom::triple_top_bottom_internal(t.opens, t.highs, t.lows, t.closes, 0.03, false, 4, 1);
  EXPECT_EQ(marks(*out), (std::map<std::size_t, double>{{14, -1.0}}));
}

// The peaks at 2, 6 and 10 stand 4 bars apart, so asking for 5 leaves nothing.
TEST(TripleTopBottom, SeparationAndCount) {
  const TripleBars t = triple_top(100, 101, 100);
  auto spaced = pat::triple_top_bottom::triple_top_bottom_internal(t.opens, t.highs, t.lows, t.closes, 0.03, false,
                                                                   5, 1);
  EXPECT_TRUE(marks(*spaced).empty());
  // Two peaks only.
  const std::size_t n = 9;
  const Series o(t.opens.begin(), t.opens.begin() + n), h(t.highs.begin(), t.highs.begin() + n),
      l(t.lows.begin(), t.lows.begin() + n), c(t.closes.begin(), t.closes.begin() + n);
  // Bars 0..8 hold only the peaks at 2 and 6; even tolerance 1.0 and spacing 0 mark nothing, so
  // three peaks are required.
  auto two = pat::triple_top_bottom::triple_top_bottom_internal(o, h, l, c, 1.0, false, 0, 1);
  EXPECT_TRUE(marks(*two).empty());
  // With spacing and lookaround both at the 32-bit maximum, nothing can qualify and the call must
  // still return a series.
  auto huge = pat::triple_top_bottom::triple_top_bottom_internal(t.opens, t.highs, t.lows, t.closes, 0.03, false,
                                                                 0xFFFFFFFFu, 0xFFFFFFFFu);
  EXPECT_TRUE(marks(*huge).empty());
}

// Reflecting through 300 - x turns highs into lows (300 - low is above 300 - high) and the peaks
// into troughs. The bottom is marked +1 at the same bar 13, and asking for a top on the reflected
// bars finds nothing.
TEST(TripleTopBottom, BottomIsTheMirrorImage) {
  const TripleBars t = triple_top(100, 101, 100);
  Series highs(t.lows.size()), lows(t.highs.size()), closes(t.closes.size());
  for (std::size_t i = 0; i < closes.size(); ++i) {
    highs[i] = 300.0 - t.lows[i];
    lows[i] = 300.0 - t.highs[i];
    closes[i] = 300.0 - t.closes[i];
  }
  auto bottom = pat::triple_top_bottom::triple_top_bottom_internal(t.opens, highs, lows, closes, 0.03, true, 4, 1);
  EXPECT_EQ(marks(*bottom), (std::map<std::size_t, double>{{13, 1.0}}));
  auto top = pat::triple_top_bottom::triple_top_bottom_internal(t.opens, highs, lows, closes, 0.03, false, 4, 1);
  EXPECT_TRUE(marks(*top).empty());
}

// ---------------------------------------------------------------------------
// Rounding

TEST(Rounding, ParabolaFit) {
  // y = 2x² - 3x + 1 at x = 0..5, so the fit must return a, b, c = 2, -3, 1 up to rounding. With
  // only two values fit_parabola answers all zeros.
  Series y;
  for (int x = 0; x < 6; ++x) y.push_back(2.0 * x * x - 3.0 * x + 1.0);
  const auto abc = pat::rounding::fit_parabola(y);
  EXPECT_NEAR(abc[0], 2.0, 1e-12);
  EXPECT_NEAR(abc[1], -3.0, 1e-11);
  EXPECT_NEAR(abc[2], 1.0, 1e-11);
  EXPECT_EQ(pat::rounding::fit_parabola(Series{1.0, 5.0}), (std::array<double, 3>{0.0, 0.0, 0.0}));
}

TEST(Rounding, BottomExample) {
  // Window closes 14, 11, 10, 11, 15: a ~ 1.14, curvature ~ 1.49, mid 14.5.
  const Series closes{20, 14, 11, 10, 11, 15};
  // Only the closes matter here; opens, highs and lows are zero.
  const Series zeros(closes.size(), 0.0);
  auto out = pat::rounding::rounding_internal(zeros, zeros, zeros, closes, 0.01, true, 4);
  EXPECT_EQ(marks(*out), (std::map<std::size_t, double>{{5, 1.0}}));
  // For bar 5 the lookback-4 window is bars 1..5. Curvature is a * L² / mean = (8 / 7) * 16 /
  // 12.2, passing tolerance 0.01. The previous close 11 is at or below mid 14.5, and 15 is above
  // it.
  const auto abc = pat::rounding::fit_parabola(Series{14, 11, 10, 11, 15});
  EXPECT_NEAR(abc[0], 8.0 / 7.0, 1e-12);

  Series flat_end = closes;
  flat_end[5] = 14.0;  // mid 14: the close must be above it
  EXPECT_TRUE(marks(*pat::rounding::rounding_internal(zeros, zeros, zeros, flat_end, 0.01, true, 4)).empty());
  // The same window is no rounding top.
  EXPECT_TRUE(marks(*pat::rounding::rounding_internal(zeros, zeros, zeros, closes, 0.01, false, 4)).empty());
  // n = L + 1 gives zeros although one window would fit.
  const Series five(closes.begin() + 1, closes.end());
  const Series z5(5, 0.0);
  // Five bars with lookback 4 fall under the rule n < lookback + 2, which leaves every bar 0.
  EXPECT_TRUE(marks(*pat::rounding::rounding_internal(z5, z5, z5, five, 0.01, true, 4)).empty());
}

TEST(Rounding, TopMirror) {
  // Window bars 1..5 are 6, 9, 10, 9, 5, an arch whose fitted a is negative, so only the top side
  // can mark.
  const Series closes{0, 6, 9, 10, 9, 5};
  const Series zeros(closes.size(), 0.0);
  // Curvature < 0; mid (6 + 5) / 2 = 5.5, previous close 9 >= 5.5 > 5.
  auto out = pat::rounding::rounding_internal(zeros, zeros, zeros, closes, 0.01, false, 4);
  EXPECT_EQ(marks(*out), (std::map<std::size_t, double>{{5, -1.0}}));
}

// Closes 10..21 on a straight line, then a jump to 30 at bar 12.
TEST(Rounding, StraightWindowsAndShortLookbacks) {
  Series line;
  for (int i = 0; i < 12; ++i) line.push_back(10.0 + i);
  line.push_back(30.0);
  const Series zeros(line.size(), 0.0);
  // Windows of one or two closes fit with zero curvature (two values give zeros, as ParabolaFit
  // shows), which fails tolerance 0.01.
  for (std::uint32_t lookback : {0u, 1u}) {
    auto out = pat::rounding::rounding_internal(zeros, zeros, zeros, line, 0.01, true, lookback);
    EXPECT_TRUE(marks(*out).empty()) << lookback;
  }
  // Lookback 0 with a tolerance every curvature passes: bar 0 has no previous
  // close and is never examined; other bars cannot cross their own close.
  for (bool bottom : {true, false}) {
    auto out = pat::rounding::rounding_internal(zeros, zeros, zeros, line, -1.0, bottom, 0);
    EXPECT_TRUE(marks(*out).empty());
  }
  // A 32-bit maximum lookback exceeds the 13 bars, so every bar stays 0.
  auto huge = pat::rounding::rounding_internal(zeros, zeros, zeros, line, 0.01, true, 0xFFFFFFFFu);
  EXPECT_TRUE(marks(*huge).empty());
}

// ---------------------------------------------------------------------------
// Diamond

namespace {

// Ten quiet bars, then peaks 105, 107 (widening) and 106, 104 (narrowing),
// troughs 95, 93 (widening) and 94, 96 (narrowing), then a last bar.
Series diamond_path(double last) {
  Series path = zigzag({{0, 100}, {10, 100}, {12, 105}, {14, 95}, {16, 107}, {18, 93}, {20, 106}, {22, 94},
                        {24, 104}, {26, 96}, {27, 98}});
  // The appended value becomes bar 28, the bar each breakout is judged at.
  path.push_back(last);
  return path;
}

// Highs and lows lie 0.5 above and below the path and opens are zero. 0.01 is the breakout
// threshold, which Breakouts checks as upper * 1.01. Defaults are 2 points per half and lookback
// 17.
indicators_core::Result<Series> diamond_on(const Series& path, bool bottom, std::uint32_t lookback = 17,
                                           std::uint32_t min_points = 2) {
  const Series zeros(path.size(), 0.0);
  return pat::diamond::diamond_internal(zeros, shifted(path, 0.5), shifted(path, -0.5), path, 0.001, 0.01, bottom,
                                        min_points, lookback);
}

}  // namespace

TEST(Diamond, Breakouts) {
  // Upper narrowing edge through (20, 106.5), (24, 104.5): 100.5 at bar 28.
  EXPECT_EQ(marks(*diamond_on(diamond_path(110.0), true)), (std::map<std::size_t, double>{{28, 1.0}}));
  // A close at exactly upper * (1 + threshold) is no breakout.
  EXPECT_TRUE(marks(*diamond_on(diamond_path(100.5 * 1.01), true)).empty());
  // The same upward break with bottom set to false marks nothing, so the flag picks the side that
  // may break.
  EXPECT_TRUE(marks(*diamond_on(diamond_path(110.0), false)).empty());
  // Lower narrowing edge through (22, 93.5), (26, 95.5): 96.5 at bar 28.
  EXPECT_EQ(marks(*diamond_on(diamond_path(90.0), false)), (std::map<std::size_t, double>{{28, -1.0}}));
  EXPECT_TRUE(marks(*diamond_on(diamond_path(90.0), true)).empty());
}

TEST(Diamond, WindowAndPointLimits) {
  const Series path = diamond_path(110.0);  // 29 bars
  EXPECT_TRUE(marks(*diamond_on(path, true, 16)).empty());  // the first peak (12) leaves the window
  // Each half holds two highs and two lows (widening 105, 107 and 95, 93; narrowing 106, 104 and
  // 94, 96), so asking for three leaves nothing.
  EXPECT_TRUE(marks(*diamond_on(path, true, 17, 3)).empty());
  EXPECT_TRUE(marks(*diamond_on(path, true, 20)).empty());  // n = L + 9
  // 29 bars admit lookback 19 but not 20, so the series must hold at least lookback + 10 bars.
  EXPECT_EQ(marks(*diamond_on(path, true, 19)), (std::map<std::size_t, double>{{28, 1.0}}));
  EXPECT_TRUE(marks(*diamond_on(path, true, 0xFFFFFFFFu, 0xFFFFFFFFu)).empty());
  // min_points 0 asks nothing of the halves beyond what the window holds.
  EXPECT_EQ(marks(*diamond_on(path, true, 17, 0)), (std::map<std::size_t, double>{{28, 1.0}}));
  // Lookback 0 and 1: the open window (i - L, i) is empty at every bar.
  EXPECT_TRUE(marks(*diamond_on(path, true, 0, 0)).empty());
  EXPECT_TRUE(marks(*diamond_on(path, true, 1, 0)).empty());
}

// ---------------------------------------------------------------------------
// Candlesticks

namespace {

// One candle as a row: open, high, low, close.
struct Bar {
  double o, h, l, c;
};

// The same fields as columns, the form the detectors take.
struct Ohlc {
  Series o, h, l, c;
};

// Turns rows into columns, keeping bar order.
Ohlc bars(const std::vector<Bar>& rows) {
  Ohlc s;
  for (const Bar& b : rows) {
    s.o.push_back(b.o);
    s.h.push_back(b.h);
    s.l.push_back(b.l);
    s.c.push_back(b.c);
  }
  return s;
}

using Marks = std::map<std::size_t, double>;

// Defaults are no ratio and trend 2, with the sixth argument left empty. bullish chooses +1 after
// a fall or -1 after a rise; lower chooses the long lower shadow over the long upper one.
Marks single(const std::vector<Bar>& rows, bool bullish, bool lower, std::optional<double> ratio = std::nullopt,
             std::optional<std::uint32_t> trend = 2) {
  const Ohlc s = bars(rows);
  return marks(*pat::candlesticks::single_candle_signal(s.o, s.h, s.l, s.c, ratio, std::nullopt, trend, bullish,
                                                         lower));
}

// Falling closes 13, 12, 11 then the candle under test.
std::vector<Bar> after_fall(Bar candle) { return {{13, 13, 13, 13}, {12, 12, 12, 12}, {11, 11, 11, 11}, candle}; }
// Three flat candles (open = high = low = close) with rising closes 9, 10, 11, then the candle
// under test at bar 3.
std::vector<Bar> after_rise(Bar candle) { return {{9, 9, 9, 9}, {10, 10, 10, 10}, {11, 11, 11, 11}, candle}; }

}  // namespace

TEST(Candlesticks, SingleCandleShapes) {
  const Bar hammer{10, 10.3, 9.5, 10.2};          // body 0.2, lower shadow 0.5, upper 0.1
  const Bar inverted{10, 10.8, 9.9, 10.2};        // upper shadow 0.6, lower 0.1
  EXPECT_EQ(single(after_fall(hammer), true, true), (Marks{{3, 1.0}}));                       // hammer
  EXPECT_EQ(single(after_rise(hammer), false, true), (Marks{{3, -1.0}}));                     // hanging man
  EXPECT_EQ(single(after_fall(inverted), true, false), (Marks{{3, 1.0}}));                    // inverted hammer
  EXPECT_EQ(single(after_rise(inverted), false, false), (Marks{{3, -1.0}}));                  // shooting star
  EXPECT_TRUE(single(after_rise(hammer), true, true).empty());                                // no prior fall
  EXPECT_TRUE(single(after_fall(inverted), true, true).empty());                              // wrong shadow
  EXPECT_TRUE(single(after_fall(hammer), true, true, std::nullopt, 3).empty());               // i <= T
  EXPECT_TRUE(single(after_fall(hammer), true, true, std::nullopt, 0).empty());               // T = 0 never marks
  EXPECT_TRUE(single(after_fall({10, 10, 10, 10}), true, true, 1.0).empty());                 // zero range
  // Body ratio exactly the limit, lower shadow exactly twice the body, upper
  // shadow equal to the body.
  EXPECT_EQ(single(after_fall({10, 10.5, 9.5, 10.25}), true, true, 0.25), (Marks{{3, 1.0}}));
}

// The first candle is bearish, 12 to 8, body 4. The second, 9 to 10, opens and closes inside that
// body, so a bullish harami marks bar 1. A body of 2 is exactly half and passes; 2.5 is over half
// and fails.
TEST(Candlesticks, Harami) {
  const auto run = [](std::vector<Bar> rows, bool bullish) {
    const Ohlc s = bars(rows);
    return marks(*pat::candlesticks::harami_internal(s.o, s.h, s.l, s.c, std::nullopt, bullish));
  };
  EXPECT_EQ(run({{12, 12, 8, 8}, {9, 10, 9, 10}}, true), (Marks{{1, 1.0}}));
  EXPECT_EQ(run({{12, 12, 8, 8}, {8, 10, 8, 10}}, true), (Marks{{1, 1.0}}));  // opens at the first close, body exactly half
  EXPECT_TRUE(run({{12, 12, 8, 8}, {8, 10.5, 8, 10.5}}, true).empty());       // body above half
  // The bearish form: a bullish 8-to-12 candle, then 11 to 10 inside it. With bullish set, the
  // same bars mark nothing.
  EXPECT_EQ(run({{8, 12, 8, 12}, {11, 11, 10, 10}}, false), (Marks{{1, -1.0}}));
  EXPECT_TRUE(run({{8, 12, 8, 12}, {11, 11, 10, 10}}, true).empty());
}

TEST(Candlesticks, PiercingAndDarkCloud) {
  const auto run = [](std::vector<Bar> rows, bool bullish) {
    const Ohlc s = bars(rows);
    return marks(*pat::candlesticks::piercing_internal(s.o, s.h, s.l, s.c, bullish));
  };
  // The first candle falls 12 to 8 with low 7.5. The second opens at 7, below that low, and closes
  // at 11, above the body midpoint 10. An open at 7.5 is not below the low, and a close at 10 is
  // not above the midpoint.
  EXPECT_EQ(run({{12, 12.2, 7.5, 8}, {7, 11.2, 6.9, 11}}, true), (Marks{{1, 1.0}}));
  EXPECT_TRUE(run({{12, 12.2, 7.5, 8}, {7.5, 11.2, 6.9, 11}}, true).empty());  // opens at the low, not below
  EXPECT_TRUE(run({{12, 12.2, 7.5, 8}, {7, 10, 6.9, 10}}, true).empty());      // closes at the midpoint
  // Dark cloud: the open 13 is above the first high 12.5, and the close 9 is below the midpoint
  // 10. An open of 12.4 is below that high and fails.
  EXPECT_EQ(run({{8, 12.5, 7.9, 12}, {13, 13.1, 8.8, 9}}, false), (Marks{{1, -1.0}}));
  EXPECT_TRUE(run({{8, 12.5, 7.9, 12}, {12.4, 13.1, 8.8, 9}}, false).empty());
}

TEST(Candlesticks, Tweezer) {
  // The given series goes into the lows column for a bottom and the highs column for a top, with
  // zeros elsewhere. The opens are zero either way.
  const auto run = [](Series lows, Series closes, std::optional<double> tol, bool bullish) {
    const Series x(lows.size(), 0.0);
    return marks(*pat::candlesticks::tweezer_internal(x, bullish ? x : lows, bullish ? lows : x, closes, tol, bullish));
  };
  // Closes fall 14, 13, 12, 11 before bar 4, whose low matches bar 3's low.
  const Series closes{14, 13, 12, 11, 11.5};
  EXPECT_EQ(run({0, 0, 0, 10, 10}, closes, std::nullopt, true), (Marks{{4, 1.0}}));
  EXPECT_TRUE(run({0, 0, 0, 10, 10}, Series{10, 13, 12, 11, 11.5}, std::nullopt, true).empty());  // no fall
  EXPECT_TRUE(run({0, 0, 0, 10, 10.5}, closes, std::nullopt, true).empty());
  EXPECT_EQ(run({0, 0, 0, 10, 10.5}, closes, 0.5 / 10.5, true), (Marks{{4, 1.0}}));  // exactly the tolerance
  EXPECT_EQ(run({0, 0, 0, kNaN, 10}, closes, std::nullopt, true), (Marks{{4, 1.0}}));  // NaN counts as equal
  EXPECT_TRUE(run({10, 10, 10, 10}, Series{14, 13, 12, 11}, std::nullopt, true).empty());  // n < 5
  // Tweezer top on highs after a rise.
  EXPECT_EQ(run({0, 0, 0, 20, 20}, Series{10, 11, 12, 13, 12}, std::nullopt, false), (Marks{{4, -1.0}}));
}

// Each candle is bullish, opens inside the previous body (10.5 inside 10..11, 11.5 inside
// 10.5..12) and closes higher, so bar 2 is marked.
TEST(Candlesticks, SoldiersAndCrows) {
  const auto run = [](std::vector<Bar> rows, bool bullish) {
    const Ohlc s = bars(rows);
    return marks(*pat::candlesticks::soldiers_internal(s.o, s.h, s.l, s.c, std::nullopt, bullish));
  };
  const std::vector<Bar> soldiers{{10, 11.1, 9.9, 11}, {10.5, 12.1, 10.4, 12}, {11.5, 13.1, 11.4, 13}};
  EXPECT_EQ(run(soldiers, true), (Marks{{2, 1.0}}));
  std::vector<Bar> same_open = soldiers;
  same_open[1].o = 10;  // opens at the first open: not strictly inside
  same_open[1].l = 9.9;
  EXPECT_TRUE(run(same_open, true).empty());
  // Mirror of the soldiers: falling bearish bodies, each opening inside the previous one. With
  // bullish set they mark nothing.
  const std::vector<Bar> crows{{13, 13.1, 11.9, 12}, {12.5, 12.6, 10.9, 11}, {11.5, 11.6, 9.9, 10}};
  EXPECT_EQ(run(crows, false), (Marks{{2, -1.0}}));
  EXPECT_TRUE(run(crows, true).empty());
}

TEST(Candlesticks, ThreeInsideAndOutside) {
  const auto inside = [](std::vector<Bar> rows, bool bullish) {
    const Ohlc s = bars(rows);
    return marks(*pat::candlesticks::inside_internal(s.o, s.h, s.l, s.c, std::nullopt, bullish));
  };
  const auto outside = [](std::vector<Bar> rows, bool bullish) {
    const Ohlc s = bars(rows);
    return marks(*pat::candlesticks::outside_internal(s.o, s.h, s.l, s.c, std::nullopt, bullish));
  };
  // Bearish 12 to 8, then 9 to 10 inside it, then a close at 13, above the first open 12.
  EXPECT_EQ(inside({{12, 12.1, 7.9, 8}, {9, 10.1, 8.9, 10}, {10, 13.1, 9.9, 13}}, true), (Marks{{2, 1.0}}));
  EXPECT_TRUE(inside({{12, 12.1, 7.9, 8}, {9, 10.1, 8.9, 10}, {10, 12.1, 9.9, 12}}, true).empty());  // not above 12
  EXPECT_EQ(inside({{8, 12.1, 7.9, 12}, {11, 11.1, 9.9, 10}, {10, 10.1, 6.9, 7}}, false), (Marks{{2, -1.0}}));
  // Bearish 10 to 9, then 8.5 to 11 engulfing it, then a higher close at 12. An open of 9.5 is not
  // below the first close 9, so nothing is marked.
  EXPECT_EQ(outside({{10, 10.1, 8.9, 9}, {8.5, 11.1, 8.4, 11}, {11, 12.1, 10.9, 12}}, true), (Marks{{2, 1.0}}));
  EXPECT_TRUE(outside({{10, 10.1, 8.9, 9}, {9.5, 11.1, 8.4, 11}, {11, 12.1, 10.9, 12}}, true).empty());
  EXPECT_EQ(outside({{9, 10.1, 8.9, 10}, {10.5, 10.6, 7.9, 8}, {8, 8.1, 6.9, 7}}, false), (Marks{{2, -1.0}}));
}

TEST(Candlesticks, AbandonedBaby) {
  const auto run = [](std::vector<Bar> rows) {
    const Ohlc s = bars(rows);
    return marks(*pat::candlesticks::abandoned_baby(s.o, s.h, s.l, s.c, std::nullopt, std::nullopt));
  };
  // The first candle falls 12 to 8 with low 7.9. The baby's body is 0.02 and its high 7.2 lies
  // below both 7.9 and the third low 7.5. The third closes at 10.
  const std::vector<Bar> bullish{{12, 12.1, 7.9, 8}, {7, 7.2, 6.8, 7.02}, {7.6, 10.1, 7.5, 10}};
  EXPECT_EQ(run(bullish), (Marks{{2, 1.0}}));
  std::vector<Bar> touching = bullish;
  touching[1].h = 8.0;  // baby high equal to the first close
  touching[2].l = 8.05;
  EXPECT_TRUE(run(touching).empty());
  // Bearish form: the baby's low 12.8 lies above the first high 12.1 and above the third high
  // 12.5.
  const std::vector<Bar> bearish{{8, 12.1, 7.9, 12}, {13, 13.2, 12.8, 13.02}, {12.4, 12.5, 9.9, 10}};
  EXPECT_EQ(run(bearish), (Marks{{2, -1.0}}));
  std::vector<Bar> big_baby = bullish;
  big_baby[1].c = 7.1;  // body 0.1 / range 0.4 > 0.1
  EXPECT_TRUE(run(big_baby).empty());
}

TEST(Candlesticks, OppositeFlagsNeverMarkTheSameBar) {
  // A seeded walk of 3000 random candles, with highs and lows placed around the open and close of
  // each bar.
  std::mt19937_64 rng(3);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  Ohlc s;
  double x = 100.0;
  for (int i = 0; i < 3000; ++i) {
    const double o = x + u(rng), c = x + u(rng);
    s.o.push_back(o);
    s.c.push_back(c);
    s.h.push_back(std::max(o, c) + std::fabs(u(rng)));
    s.l.push_back(std::min(o, c) - std::fabs(u(rng)));
    x = c;
  }
  namespace cs = pat::candlesticks;
  // Runs a detector both ways. No bar may carry both signs, the bullish run may hold only 0 or 1,
  // and the bearish run only 0 or -1.
  const auto check = [&](auto detect) {
    const Series up = *detect(true), down = *detect(false);
    std::size_t hits = 0;
    for (std::size_t i = 0; i < up.size(); ++i) {
      EXPECT_FALSE(up[i] != 0.0 && down[i] != 0.0) << i;
      EXPECT_TRUE(up[i] == 0.0 || up[i] == 1.0);
      EXPECT_TRUE(down[i] == 0.0 || down[i] == -1.0);
      hits += (up[i] != 0.0) + (down[i] != 0.0);
    }
    // At least one mark over both runs, so a detector that marks nothing cannot pass vacuously.
    EXPECT_GT(hits, 0u);
  };
  // Typed as std::nullopt_t so the lambdas below can pass it wherever an optional argument is
  // taken.
  const std::nullopt_t none = std::nullopt;
  // Ratio 0.5, 1.0 for the sixth argument and trend 2, on long lower shadows.
  check([&](bool b) { return cs::single_candle_signal(s.o, s.h, s.l, s.c, 0.5, 1.0, 2, b, true); });
  check([&](bool b) { return cs::harami_internal(s.o, s.h, s.l, s.c, none, b); });
  check([&](bool b) { return cs::piercing_internal(s.o, s.h, s.l, s.c, b); });
  check([&](bool b) { return cs::tweezer_internal(s.o, s.h, s.l, s.c, 0.003, b); });
  check([&](bool b) { return cs::soldiers_internal(s.o, s.h, s.l, s.c, 0.2, b); });
  check([&](bool b) { return cs::inside_internal(s.o, s.h, s.l, s.c, none, b); });
  check([&](bool b) { return cs::outside_internal(s.o, s.h, s.l, s.c, none, b); });
}
