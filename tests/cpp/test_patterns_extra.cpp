// The detectors that stand behind the pattern strategies only: broadening
// formations, bump and run, channels, island reversals and rectangles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "indicators/patterns/broadening.hpp"
#include "indicators/patterns/boundary_lines.hpp"
#include "indicators/patterns/bump_and_run.hpp"
#include "indicators/patterns/channels.hpp"
#include "indicators/patterns/common.hpp"
#include "indicators/patterns/island_reversal.hpp"
#include "indicators/patterns/rectangle.hpp"
#include "indicators/patterns/rounding.hpp"
#include "pattern_paths.hpp"

using namespace pattern_paths;

namespace {

using indicators_core::Result;
using indicators_core::Series;
namespace pat = indicators_core::patterns;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::uint32_t kU32Max = 0xFFFFFFFFu;

Series mirrored(const Series& s, double c) {
  Series out(s);
  for (double& v : out) v = c - v;
  return out;
}

// ---------------------------------------------------------------------------
// Broadening

// Swing highs 102, 103, 104 at bars 9, 15, 21; swing lows 98, 97, 96 at 12,
// 18, 24; the last leg runs from bar 24 to `last` at bar 28.
Series broadening_path(double last) {
  return zigzag({{0, 100}, {3, 101}, {6, 99}, {9, 102}, {12, 98}, {15, 103}, {18, 97}, {21, 104}, {24, 96},
                 {28, last}});
}

Result<Series> broadening_on(const Series& c, std::uint32_t min_points = 3, double tolerance = 0.0005,
                             std::uint32_t lookback = 20) {
  return pat::broadening::broadening(c, c, c, c, min_points, tolerance, lookback);
}

}  // namespace

TEST(Broadening, BreaksThroughTheExpandingLines) {
  // Resistance 100.5 + i / 6 is 105.1667 at bar 28; closes 105 -> 108.
  EXPECT_EQ(marks(broadening_on(broadening_path(108))), (Marks{{28, 1.0}}));
  // The mirror: support falls through the closes at bar 28.
  EXPECT_EQ(marks(broadening_on(mirrored(broadening_path(108), 200.0))), (Marks{{28, -1.0}}));
  // A leg that stays inside the lines marks nothing.
  EXPECT_TRUE(marks(broadening_on(broadening_path(104.5))).empty());
}

TEST(Broadening, LinesMustWidenBeyondTheTolerance) {
  // Rising lows: the support line does not fall.
  const Series converging = zigzag({{0, 100}, {3, 101}, {6, 99}, {9, 102}, {12, 99.5}, {15, 103}, {18, 100},
                                    {21, 104}, {24, 100.5}, {28, 108}});
  EXPECT_TRUE(marks(broadening_on(converging)).empty());
  // Slopes of 1/6 over means near 103 and 97: relative 0.00162 and -0.00172.
  EXPECT_EQ(marks(broadening_on(broadening_path(108), 3, 0.0016)), (Marks{{28, 1.0}}));
  EXPECT_TRUE(marks(broadening_on(broadening_path(108), 3, 0.0017)).empty());
  // The window of bar 28 with lookback 8 holds one high (21) and one low
  // (24): each line is slope 0 and intercept 0, so even a tolerance that
  // lets the slopes through leaves both lines at zero, far below the closes.
  EXPECT_TRUE(marks(broadening_on(broadening_path(108), 1, -1.0, 8)).empty());
}

TEST(Broadening, WindowExcludesBothEnds) {
  const Series c = broadening_path(108);
  EXPECT_EQ(marks(broadening_on(c, 3, 0.0005, 20)), (Marks{{28, 1.0}}));
  // Bar 9 = 28 - 19 is outside the window of bar 28: two highs remain.
  EXPECT_TRUE(marks(broadening_on(c, 3, 0.0005, 19)).empty());
  EXPECT_TRUE(marks(broadening_on(c, 4, 0.0005, 20)).empty());
  // 29 bars: lookback 24 is judged, 25 is too long.
  EXPECT_EQ(marks(broadening_on(c, 3, 0.0005, 24)), (Marks{{28, 1.0}}));
  EXPECT_TRUE(marks(broadening_on(c, 3, 0.0005, 25)).empty());
  EXPECT_TRUE(marks(broadening_on(c, kU32Max, 0.0005, kU32Max)).empty());
  // Lookback 0: every window is empty, so the means are NaN and no bar passes.
  EXPECT_TRUE(marks(broadening_on(c, 0, -1.0, 0)).empty());
}

TEST(Broadening, PreviousCloseOnTheLineAndNaN) {
  Series c = broadening_path(108);
  c[27] = kNaN;  // the crossing needs both closes
  EXPECT_TRUE(marks(broadening_on(c)).empty());
  // The opens are only measured.
  const Series nan_opens(29, kNaN);
  const Series p = broadening_path(108);
  EXPECT_EQ(marks(pat::broadening::broadening(nan_opens, p, p, p, 3, 0.0005, 20)), (Marks{{28, 1.0}}));
}

TEST(Broadening, LengthsAgainstTheOpens) {
  const Series a(30, 1.0), b(29, 1.0);
  EXPECT_EQ(error_text(pat::broadening::broadening(a, b, a, a, 3, 0.0005, 20)),
            "Arrays must have equal length: Array at index 1 has length 29, expected 30");
  EXPECT_EQ(error_text(pat::broadening::broadening(a, a, b, a, 3, 0.0005, 20)),
            "Arrays must have equal length: Array at index 2 has length 29, expected 30");
  EXPECT_EQ(error_text(pat::broadening::broadening(a, a, a, b, 3, 0.0005, 20)),
            "Arrays must have equal length: Array at index 3 has length 29, expected 30");
  const Series empty;
  EXPECT_TRUE(marks(pat::broadening::broadening(empty, empty, empty, empty, 3, 0.0005, 0)).empty());
}

// ---------------------------------------------------------------------------
// Channels

namespace {

// Highs on 100 + su * i with +1 at the swing highs 10, 16, 22; lows on
// 98 + sl * i with -1 at the swing lows 13, 19, 25; closes midway, and bar 28
// two above the upper line (up) or two below the lower line.
struct ChannelBars {
  Series h, l, c;
};

ChannelBars channel_bars(double su, double sl, bool up) {
  ChannelBars b;
  for (std::size_t i = 0; i < 29; ++i) {
    const double x = static_cast<double>(i);
    b.h.push_back(100 + su * x + ((i == 10 || i == 16 || i == 22) ? 1.0 : 0.0));
    b.l.push_back(98 + sl * x - ((i == 13 || i == 19 || i == 25) ? 1.0 : 0.0));
    b.c.push_back(99 + (su + sl) / 2 * x);
  }
  b.c[28] = up ? 101 + su * 28 + 2 : 97 + sl * 28 - 2;
  return b;
}

Result<Series> channels_on(const ChannelBars& b, std::uint32_t min_points = 3, double min_slope = 0.0005,
                           double parallelism = 0.5, std::uint32_t lookback = 20) {
  return pat::channels::channels(b.c, b.h, b.l, b.c, min_points, min_slope, parallelism, lookback);
}

}  // namespace

TEST(Channels, BreakoutsGoWithTheChannel) {
  EXPECT_EQ(marks(channels_on(channel_bars(0.4, 0.3, true))), (Marks{{28, 1.0}}));
  EXPECT_TRUE(marks(channels_on(channel_bars(0.4, 0.3, false))).empty());
  EXPECT_EQ(marks(channels_on(channel_bars(-0.4, -0.3, false))), (Marks{{28, -1.0}}));
  EXPECT_TRUE(marks(channels_on(channel_bars(-0.4, -0.3, true))).empty());
  // Diverging and flat channels never signal.
  EXPECT_TRUE(marks(channels_on(channel_bars(0.4, -0.3, true))).empty());
  EXPECT_TRUE(marks(channels_on(channel_bars(0.0, 0.0, true))).empty());
}

TEST(Channels, Parallelism) {
  // Relative slopes ~0.0037 and ~0.0010: the difference exceeds half the larger.
  EXPECT_TRUE(marks(channels_on(channel_bars(0.4, 0.1, true))).empty());
  EXPECT_EQ(marks(channels_on(channel_bars(0.4, 0.1, true), 3, 0.0005, 0.8)), (Marks{{28, 1.0}}));
  // Tolerance 0 asks for equal relative slopes: equal slopes over different
  // means are not.
  EXPECT_TRUE(marks(channels_on(channel_bars(0.4, 0.4, true), 3, 0.0005, 0.0)).empty());
}

TEST(Channels, NegativeMinSlopeTestsTheBuyFirst) {
  // With min_slope -1 any channel counts as rising and falling; an upward
  // break buys, and only a bar that does not buy may sell.
  EXPECT_EQ(marks(channels_on(channel_bars(0.4, -0.3, true), 3, -1.0, 100.0)), (Marks{{28, 1.0}}));
  EXPECT_EQ(marks(channels_on(channel_bars(0.4, -0.3, false), 3, -1.0, 100.0)), (Marks{{28, -1.0}}));
}

TEST(Channels, ShortAndDegenerateInputs) {
  const ChannelBars b = channel_bars(0.4, 0.3, true);
  EXPECT_TRUE(marks(channels_on(b, 3, 0.0005, 0.5, 25)).empty());  // 29 < 25 + 5
  EXPECT_TRUE(marks(channels_on(b, 4)).empty());
  EXPECT_TRUE(marks(channels_on(b, kU32Max, 0.0005, 0.5, kU32Max)).empty());
  const Series shorter(28, 1.0);
  EXPECT_EQ(error_text(pat::channels::channels(b.c, b.h, shorter, b.c, 3, 0.0005, 0.5, 20)),
            "Arrays must have equal length: Array at index 2 has length 28, expected 29");
}

// ---------------------------------------------------------------------------
// Rectangle

namespace {

// A rise from 90 to 100 over bars 0..10, a range between 100 and 102 (peaks
// at 13, 19, 25, 31; troughs at 16, 22, 28, 34), then a leg to `last` at 37.
Series rectangle_path(double last) {
  return zigzag({{0, 90}, {10, 100}, {13, 102}, {16, 100}, {19, 102}, {22, 100}, {25, 102}, {28, 100}, {31, 102},
                 {34, 100}, {37, last}});
}

pat::rectangle::RectangleOptions options(std::uint32_t lookback = 22, std::uint32_t trend_bars = 10) {
  pat::rectangle::RectangleOptions o;
  o.lookback = lookback;
  o.trend_bars = trend_bars;
  return o;
}

Result<Series> rectangle_on(const Series& c, const pat::rectangle::RectangleOptions& o) {
  return pat::rectangle::rectangle(c, c, c, c, o);
}

}  // namespace

TEST(Rectangle, BreakoutInTheDirectionOfTheEntry) {
  // Upper line 102: closes 101.67 at bar 35 and 103.33 at bar 36.
  EXPECT_EQ(marks(rectangle_on(rectangle_path(105), options())), (Marks{{36, 1.0}}));
  EXPECT_EQ(marks(rectangle_on(mirrored(rectangle_path(105), 300.0), options())), (Marks{{36, -1.0}}));
  // After a rise, a break down does not signal.
  const Series down = zigzag({{0, 90}, {10, 100}, {13, 102}, {16, 100}, {19, 102}, {22, 100}, {25, 102},
                              {28, 100}, {31, 102}, {34, 101}, {37, 95}});
  EXPECT_TRUE(marks(rectangle_on(down, options())).empty());
}

TEST(Rectangle, Thresholds) {
  const Series c = rectangle_path(105);
  auto o = options();
  o.min_trend = 0.1;  // the rise before the window is about 8 % at bar 36
  EXPECT_TRUE(marks(rectangle_on(c, o)).empty());
  o = options();
  o.min_spread = 0.021;  // range 2 over 100
  EXPECT_TRUE(marks(rectangle_on(c, o)).empty());
  o.min_spread = 0.019;
  EXPECT_EQ(marks(rectangle_on(c, o)), (Marks{{36, 1.0}}));
  o = options();
  o.min_points = 4;  // the window of bar 36 holds three peaks (19, 25, 31)
  EXPECT_TRUE(marks(rectangle_on(c, o)).empty());
  // A tilted range fails the flatness test.
  Series tilted = c;
  for (std::size_t i = 0; i < tilted.size(); ++i) tilted[i] += 0.05 * static_cast<double>(i);
  EXPECT_TRUE(marks(rectangle_on(tilted, options())).empty());
}

TEST(Rectangle, ShortSeriesAndBarZero) {
  const Series c = rectangle_path(105);  // 38 bars
  EXPECT_EQ(marks(rectangle_on(c, options(23, 10))), (Marks{{36, 1.0}}));  // 38 = 23 + 10 + 5
  EXPECT_TRUE(marks(rectangle_on(c, options(24, 10))).empty());
  EXPECT_TRUE(marks(rectangle_on(c, options(kU32Max, kU32Max))).empty());
  // Lookback and trend bars 0: the window is empty, both means are NaN and
  // the flatness test passes, the lines are 0 and the spread is NaN; bar 0
  // has no previous close and every trend is 0 (the same close twice).
  auto o = options(0, 0);
  o.min_points = 0;
  o.min_trend = -1.0;
  EXPECT_TRUE(marks(rectangle_on(c, o)).empty());
}

TEST(Rectangle, NaNTrendGivesNothing) {
  Series c = rectangle_path(105);
  c[4] = kNaN;  // the base of the trend of bar 36 (36 - 22 - 10)
  EXPECT_TRUE(marks(rectangle_on(c, options())).empty());
}

// ---------------------------------------------------------------------------
// Bump and run

namespace {

// Lead-in 100 + 0.5 k over bars 0..7 (and 8), a bump to 118 and the fall back
// through the line (109.5 at bar 19, 110 at bar 20).
const Series kBump{100, 100.5, 101, 101.5, 102, 102.5, 103, 103.5, 104, 106, 108, 110, 112,
                   114, 116,   118, 116, 114,   113, 111, 108,   106, 104, 102, 100};

Result<Series> bump_on(const Series& c, std::uint32_t lead_in = 8, double min_slope = 0.001,
                       double threshold = 0.03, std::uint32_t lookback = 20) {
  const Series other(c.size(), 0.0);  // only the closes are read
  return pat::bump_and_run::bump_and_run(other, other, other, c, lead_in, min_slope, threshold, lookback);
}

}  // namespace

TEST(BumpAndRun, ReturnThroughTheLeadInLine) {
  EXPECT_EQ(marks(bump_on(kBump)), (Marks{{20, -1.0}}));
  EXPECT_EQ(marks(bump_on(mirrored(kBump, 200.0))), (Marks{{20, 1.0}}));
  // A bump below a rising line counts as well (absolute distance); the sell
  // still needs the previous close above the line.
  Series below = kBump;
  for (std::size_t j = 9; j <= 18; ++j) below[j] = 100.0;
  below[19] = 111.0;
  for (std::size_t j = 21; j < below.size(); ++j) below[j] = 90.0;
  EXPECT_EQ(marks(bump_on(below)), (Marks{{20, -1.0}}));
}

TEST(BumpAndRun, Thresholds) {
  // Bump 10.5 (bar 15) over a mean lead-in close of 101.75.
  EXPECT_EQ(marks(bump_on(kBump, 8, 0.001, 0.103)), (Marks{{20, -1.0}}));
  EXPECT_TRUE(marks(bump_on(kBump, 8, 0.001, 0.104)).empty());
  // Relative slope 0.5 / 101.75 = 0.00491.
  EXPECT_EQ(marks(bump_on(kBump, 8, 0.0049)), (Marks{{20, -1.0}}));
  EXPECT_TRUE(marks(bump_on(kBump, 8, 0.005)).empty());
}

TEST(BumpAndRun, DegenerateSettings) {
  EXPECT_TRUE(marks(bump_on(kBump, 15)).empty());  // 15 + 5 >= 20
  EXPECT_TRUE(marks(bump_on(kBump, 0)).empty());  // NaN mean
  EXPECT_TRUE(marks(bump_on(kBump, 1)).empty());  // slope 0
  EXPECT_TRUE(marks(bump_on(kBump, 8, 0.001, 0.03, 21)).empty());  // 25 bars < 21 + 5
  EXPECT_TRUE(marks(bump_on(kBump, kU32Max, 0.001, 0.03, kU32Max)).empty());
  EXPECT_TRUE(marks(bump_on(kBump, 8, 0.001, 0.03, kU32Max)).empty());
  Series on_line = kBump;
  on_line[20] = 110.0;  // exactly the line value
  EXPECT_TRUE(marks(bump_on(on_line)).empty());
  // A NaN inside the bump is passed over by the distance.
  Series gap = kBump;
  gap[12] = kNaN;
  EXPECT_EQ(marks(bump_on(gap)), (Marks{{20, -1.0}}));
}

TEST(BumpAndRun, Lengths) {
  const Series a(25, 1.0), b(24, 1.0);
  EXPECT_EQ(error_text(pat::bump_and_run::bump_and_run(a, a, b, kBump, 8, 0.001, 0.03, 20)),
            "Arrays must have equal length: Array at index 2 has length 24, expected 25");
  EXPECT_EQ(error_text(pat::bump_and_run::bump_and_run(b, b, b, kBump, 8, 0.001, 0.03, 20)),
            "Arrays must have equal length: Array at index 3 has length 25, expected 24");
}

// ---------------------------------------------------------------------------
// Island reversal

namespace {

Result<Series> island_on(const Series& h, const Series& l, std::uint32_t min_bars = 2,
                         std::uint32_t max_bars = 15) {
  const Series other(h.size(), 0.0);
  return pat::island_reversal::island_reversal(other, h, l, other, min_bars, max_bars);
}

}  // namespace

TEST(IslandReversal, TopAndBottom) {
  // Gap up at bar 1 (11 > 10), gap down at bar 4 (11.2 > 8.5), two bars
  // between, and the island's base 9 stands above the gap-down high 8.5.
  const Series h{10, 12, 12.5, 12.2, 8.5}, l{9, 11, 11.5, 11.2, 8};
  EXPECT_EQ(marks(island_on(h, l)), (Marks{{4, -1.0}}));
  Series h2 = h;
  h2[4] = 9.5;  // still a gap down, but 9 > 9.5 fails
  EXPECT_TRUE(marks(island_on(h2, l)).empty());
  // The bottom: bars upside down.
  EXPECT_EQ(marks(island_on(mirrored(l, 30.0), mirrored(h, 30.0))), (Marks{{4, 1.0}}));
}

TEST(IslandReversal, IslandSize) {
  const Series h{10, 12, 12.5, 8.5}, l{9, 11, 11.5, 8};  // one bar between the gaps
  EXPECT_TRUE(marks(island_on(h, l)).empty());
  EXPECT_EQ(marks(island_on(h, l, 1)), (Marks{{3, -1.0}}));
  EXPECT_TRUE(marks(island_on(h, l, 1, 0)).empty());  // min above max
  EXPECT_TRUE(marks(island_on(h, l, kU32Max, kU32Max)).empty());
}

TEST(IslandReversal, RecordsAreReplacedNotCleared) {
  // Sells at bar 4 and again at bar 6 against the same gap up.
  const Series h{10, 12, 12.5, 12.2, 8.5, 8.6, 7.0}, l{9, 11, 11.5, 11.2, 8, 8.1, 6.5};
  EXPECT_EQ(marks(island_on(h, l)), (Marks{{4, -1.0}, {6, -1.0}}));
  // A gap up after two gaps down is judged against the latest one (bar 5,
  // level highs[4] = 8.5): bar 9 gaps up with a low of 9 above it.
  const Series h3{10, 10.2, 10.1, 10.2, 8.5, 7.0, 7.1, 7.2, 7.1, 9.5};
  const Series l3{9.5, 9.7, 9.6, 9.7, 8.0, 6.5, 6.6, 6.7, 6.6, 9.0};
  EXPECT_EQ(marks(island_on(h3, l3)), (Marks{{9, 1.0}}));
}

TEST(IslandReversal, BarGappingBothWays) {
  // Bar 2 has its low above its high: it gaps down (lows[1] 11 > highs[2] 10.5)
  // and up (lows[2] 12 > highs[1] 11.5). It is judged as a gap down (no buy
  // test) and records both gaps.
  const Series h{10, 11.5, 10.5, 10.6, 10.7, 9.0};
  const Series l{9, 11, 12.0, 10.4, 10.5, 8.8};
  // Bar 5 gaps down (10.5 > 9.0): two bars after the gap up of bar 2, base
  // lows[1] = 11 > 9.0.
  EXPECT_EQ(marks(island_on(h, l)), (Marks{{5, -1.0}}));
}

TEST(IslandReversal, ShortNaNAndLengths) {
  EXPECT_TRUE(marks(island_on(Series{1, 5}, Series{0, 4})).empty());
  const Series h{10, 12, kNaN, 12.2, 8.5}, l{9, 11, 11.5, 11.2, 8};
  EXPECT_EQ(marks(island_on(h, l)), (Marks{{4, -1.0}}));  // a NaN bar is no gap
  Series lows_nan = l;
  lows_nan[0] = kNaN;  // the gap up of bar 1 and its level are lost
  EXPECT_TRUE(marks(island_on(Series{10, 12, 12.5, 12.2, 8.5}, lows_nan)).empty());
  const Series a(3, 1.0), b(2, 1.0);
  EXPECT_EQ(error_text(pat::island_reversal::island_reversal(a, a, b, a, 2, 15)),
            "Arrays must have equal length: Array at index 2 has length 2, expected 3");
}

// The running counts of a swing list answer as the searches do, for windows
// that move forward, stand still, jump and go back.
TEST(BoundaryLines, MovingCountsAsSearches) {
  const std::vector<std::size_t> swings{2, 3, 5, 8, 13, 21, 34};
  pat::common::CountBelow count(swings);
  pat::common::MovingBetween window(swings);
  const std::vector<std::pair<std::size_t, std::size_t>> windows{
      {0, 0}, {0, 1}, {0, 3}, {1, 4}, {2, 5}, {2, 5}, {3, 9}, {4, 30}, {0, 6}, {7, 7}, {9, 8}, {2, 35}, {40, 50}, {1, 22},
      {std::numeric_limits<std::size_t>::max(), 50}};
  for (const auto& [lo, hi] : windows) {
    EXPECT_EQ(count(hi), pat::common::count_below(swings, hi)) << hi;
    const auto got = window(lo, hi);
    // The entries strictly between lo and hi: from the first above lo to the
    // first at or above hi (none when hi <= lo).
    const auto first = std::upper_bound(swings.begin(), swings.end(), lo);
    const auto last = std::max(first, std::lower_bound(swings.begin(), swings.end(), hi));
    EXPECT_EQ(got.data(), swings.data() + (first - swings.begin())) << lo << ".." << hi;
    EXPECT_EQ(got.size(), static_cast<std::size_t>(last - first)) << lo << ".." << hi;
  }
}

// The swing line of a window follows its windows in any order: the counts of
// swings it keeps from the previous window are searched for afresh when a
// window lies before it.
TEST(BoundaryLines, SwingLineOfAnyWindowOrder) {
  const std::vector<std::size_t> swings{2, 3, 5, 8, 13, 21, 34};
  Series prices(40);
  for (std::size_t i = 0; i < prices.size(); ++i) prices[i] = 10.0 + static_cast<double>((i * 7) % 5);
  const std::vector<std::pair<std::size_t, std::size_t>> windows{{0, 9}, {1, 14}, {4, 30}, {0, 6}, {2, 35}, {3, 3},
                                                                  {0, 40}, {20, 40}, {1, 22}, {9, 13}, {0, 1}};
  pat::boundary::LatestSwingLine moving(swings, prices, 2);
  for (const auto& [begin, end] : windows) {
    pat::boundary::LatestSwingLine fresh(swings, prices, 2);
    const pat::boundary::Line* got = moving.fit(begin, end);
    const pat::boundary::Line* want = fresh.fit(begin, end);
    ASSERT_EQ(got == nullptr, want == nullptr) << begin << ".." << end;
    if (want != nullptr) {
      EXPECT_EQ(got->slope, want->slope) << begin << ".." << end;
      EXPECT_EQ(got->intercept, want->intercept) << begin << ".." << end;
      EXPECT_EQ(got->mean, want->mean) << begin << ".." << end;
    }
  }
}

// Rounding bottoms and tops against their definition, the curvature of every
// window tested before the crossing of its midpoint: walks, a series through
// zero and one that alternates -1 and 1 (windows of zero mean, whose
// curvature is infinite, or NaN where the fit is flat, and a NaN passes both
// tests), a flat series, and lookbacks 0 to 12.
TEST(RoundingPatterns, AsTheirDefinition) {
  const auto definition = [](const Series& closes, double tolerance, bool bottom, std::size_t span) {
    const std::size_t n = closes.size();
    Series out(n, 0.0);
    if (n < span + 2) return out;
    const double span_f = static_cast<double>(span);
    for (std::size_t i = (span == 0 ? 1 : span); i < n; ++i) {
      const std::span<const double> window(closes.data() + (i - span), span + 1);
      double sy = 0.0;
      for (double v : window) sy += v;
      const double mean = sy / static_cast<double>(span + 1);
      const double curvature = pat::rounding::fit_parabola(window)[0] * span_f * span_f / mean;
      const double mid = (closes[i - span] + closes[i]) * 0.5;
      if (bottom) {
        if (curvature < tolerance) continue;
        if (closes[i - 1] <= mid && closes[i] > mid) out[i] = 1.0;
      } else {
        if (curvature > -tolerance) continue;
        if (closes[i - 1] >= mid && closes[i] < mid) out[i] = -1.0;
      }
    }
    return out;
  };
  std::vector<Series> series;
  Series walk(300), zero_crossing(300), flat(40, 2.0), alternating(30);
  double x = 50.0;
  for (std::size_t i = 0; i < walk.size(); ++i) {
    x += std::sin(static_cast<double>(i) * 0.37) * 1.5 + ((i * 7919) % 11 == 0 ? 2.0 : -0.2);
    walk[i] = x;
    zero_crossing[i] = std::round(std::sin(static_cast<double>(i) / 9.0) * 4.0);
  }
  for (std::size_t i = 0; i < alternating.size(); ++i) alternating[i] = i % 2 == 0 ? -1.0 : 1.0;
  series = {walk, zero_crossing, flat, alternating};
  std::size_t signals = 0;
  for (const Series& closes : series) {
    for (std::size_t span : {0, 1, 2, 3, 5, 8, 12}) {
      for (double tolerance : {0.0, 0.01, -1.0}) {
        for (bool bottom : {true, false}) {
          const Result<Series> got =
              pat::rounding::rounding_internal(closes, closes, closes, closes, tolerance, bottom,
                                               static_cast<std::uint32_t>(span));
          ASSERT_TRUE(got.has_value());
          const Series want = definition(closes, tolerance, bottom, span);
          EXPECT_EQ(*got, want) << "span " << span << " tolerance " << tolerance << (bottom ? " bottom" : " top");
          for (double v : want) signals += v != 0.0;
        }
      }
    }
  }
  EXPECT_GT(signals, 0u);
}
