// Volatility indicator cores: the contracts that the strategies rely on and
// that the Python functions cannot reach (their series checks come first).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "indicators/volatility/acceleration_bands.hpp"
#include "indicators/volatility/average_true_range.hpp"
#include "indicators/volatility/bollinger_bands_width.hpp"
#include "indicators/volatility/chandelier_exit.hpp"
#include "indicators/volatility/common.hpp"
#include "indicators/volatility/donchian_channel.hpp"
#include "indicators/volatility/keltner_channel.hpp"
#include "indicators/volatility/projection_oscillator.hpp"
#include "indicators/momentum/tarsel_momentum_oscillator.hpp"
#include "indicators/volatility/tarsel_ribbons.hpp"
#include "indicators/volatility/tarsel_width_percentile.hpp"
#include "indicators/volatility/true_range.hpp"
#include "indicators/volatility/ttm_squeeze.hpp"
#include "indicators/volatility/ulcer_index.hpp"

namespace {

using indicators_core::Series;
namespace vol = indicators_core::volatility;
namespace mom = indicators_core::momentum;

// NaN and infinity serve as expected values and as invalid inputs; expect_series compares NaN
// entries with isnan, because NaN never equals itself.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Three bars. Each mismatch message below counts lengths against these highs, so this series must
// stay three long.
const Series kHighs{10.0, 11.0, 12.0};
const Series kLows{9.0, 9.0, 11.0};
const Series kCloses{9.5, 10.0, 11.5};
// One element shorter than the three-bar series, so passing it in any slot triggers the
// equal-length check.
const Series kShort{1.0, 2.0};
const Series kEmpty{};

// Gives "<no error>" for a successful result, so a call that wrongly succeeds fails EXPECT_EQ with
// a readable string instead of reading error() from a value.
template <class R>
std::string error_of(const R& r) {
  return r ? std::string("<no error>") : r.error().message();
}

// Compares exactly, except where the expected value is NaN. ASSERT_EQ on the sizes stops the test
// before the loop could index past the shorter series.
void expect_series(const Series& got, const Series& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    if (std::isnan(want[i])) {
      EXPECT_TRUE(std::isnan(got[i])) << "index " << i;
    } else {
      EXPECT_EQ(got[i], want[i]) << "index " << i;
    }
  }
}

// The index counts inputs from zero: lows are input 1 and closes input 2, and the expected length
// 3 comes from the highs.
const std::string kLowsShort = "Arrays must have equal length: Array at index 1 has length 2, expected 3";
const std::string kClosesShort = "Arrays must have equal length: Array at index 2 has length 2, expected 3";

TEST(VolatilityCores, LengthMismatchNamesTheFirstDifferingInput) {
  EXPECT_EQ(error_of(vol::true_range::tr(kHighs, kShort, kCloses)), kLowsShort);
  EXPECT_EQ(error_of(vol::true_range::tr(kHighs, kLows, kShort)), kClosesShort);
  // Lows and closes are both short here, and the message names lows, the first input that differs.
  EXPECT_EQ(error_of(vol::average_true_range::atr(kHighs, kShort, kShort)), kLowsShort);
  EXPECT_EQ(error_of(vol::acceleration_bands::ab(kHighs, kLows, kShort)), kClosesShort);
  EXPECT_EQ(error_of(vol::keltner_channel::kc(kHighs, kShort, kCloses, 0)), kLowsShort);
  EXPECT_EQ(error_of(vol::chandelier_exit::ce(kHighs, kLows, kShort)), kClosesShort);
  EXPECT_EQ(error_of(vol::ttm_squeeze::ttm_squeeze(kHighs, kLows, kShort, 0)), kClosesShort);
  EXPECT_EQ(error_of(vol::projection_oscillator::po(kHighs, kShort, kCloses)), kLowsShort);
  EXPECT_EQ(error_of(vol::tarsel_ribbons::tarsel_ribbons(kHighs, kLows, kShort)), kClosesShort);
  EXPECT_EQ(error_of(vol::tarsel_width_percentile::tarsel_width_percentile(kHighs, kShort, kCloses)), kLowsShort);
  EXPECT_EQ(error_of(mom::tarsel_momentum_oscillator::tarsel_momentum_oscillator(kHighs, kLows, kShort)),
            kClosesShort);
}

TEST(VolatilityCores, EmptyInputs) {
  const std::string bars = "Highs, lows, and closings arrays cannot be empty";
  EXPECT_EQ(error_of(vol::acceleration_bands::ab(kEmpty, kEmpty, kEmpty)), bars);
  EXPECT_EQ(error_of(vol::chandelier_exit::ce(kEmpty, kEmpty, kEmpty)), bars);
  EXPECT_EQ(error_of(vol::projection_oscillator::po(kEmpty, kEmpty, kEmpty)), bars);
  EXPECT_EQ(error_of(vol::donchian_channel::dc(kEmpty, 0)), "Closings array cannot be empty");
  EXPECT_EQ(error_of(vol::ulcer_index::ulcer_index(kEmpty, 0)), "Closings array cannot be empty");

  auto tr = vol::true_range::tr(kEmpty, kEmpty, kEmpty);
  ASSERT_TRUE(tr);
  EXPECT_TRUE(tr->empty());
  auto atr = vol::average_true_range::atr(kEmpty, kEmpty, kEmpty);
  ASSERT_TRUE(atr);
  EXPECT_TRUE(atr->tr_line.empty() && atr->atr_line.empty());
  auto kc = vol::keltner_channel::kc(kEmpty, kEmpty, kEmpty);
  ASSERT_TRUE(kc);
  EXPECT_TRUE(kc->upper.empty() && kc->middle.empty() && kc->lower.empty());
  auto squeeze = vol::ttm_squeeze::ttm_squeeze(kEmpty, kEmpty, kEmpty);
  ASSERT_TRUE(squeeze);
  EXPECT_TRUE(squeeze->in_squeeze.empty() && squeeze->breakout.empty());
  auto ribbons = vol::tarsel_ribbons::tarsel_ribbons(kEmpty, kEmpty, kEmpty);
  ASSERT_TRUE(ribbons);
  EXPECT_TRUE(ribbons->midline.empty() && ribbons->mid_lower.empty());
}

TEST(VolatilityCores, CheckOrder) {
  // Lengths before the period, the period before the values.
  EXPECT_EQ(error_of(vol::ttm_squeeze::ttm_squeeze(kHighs, kShort, kCloses, 0, 2.0, 0)), kLowsShort);
  // Lengths match but both periods are 0, and the message names the period rather than a value.
  EXPECT_EQ(error_of(vol::projection_oscillator::po(kHighs, kLows, kCloses, 3, 0)),
            "Period must be greater than 0, got 0");
  vol::ATRConfig atr_zero;
  atr_zero.period = 0;
  EXPECT_EQ(error_of(vol::average_true_range::atr(kHighs, kLows, kCloses, atr_zero)),
            "Period must be greater than 0, got 0");
  // The only value is NaN and the period is 0, so the period error shows the period is checked
  // before any value is read.
  EXPECT_EQ(error_of(vol::donchian_channel::dc(Series{kNan}, 0)), "Period must be greater than 0, got 0");
}

TEST(VolatilityCores, RibbonMultipliersMustBeFinite) {
  // Python cannot pass a non-finite multiplier (it arrives as null), callers in C++ can.
  for (double bad : {kNan, kInf, -kInf}) {
    vol::TarselRibbonsConfig c;
    c.s2_mult = bad;
    // Negative on its own would be refused. Because the message is still the finiteness one, that
    // check must run first.
    c.s3_mult = -1.0;  // the finiteness test comes first
    EXPECT_EQ(error_of(vol::tarsel_ribbons::tarsel_ribbons(kHighs, kLows, kCloses, c)),
              "TarselRibbons multipliers must be finite");
    vol::TarselWidthPercentileConfig w;
    w.s1_mult = bad;
    EXPECT_EQ(error_of(vol::tarsel_width_percentile::tarsel_width_percentile(kHighs, kLows, kCloses, w)),
              "TarselWidthPercentile s1_mult must be finite and > 0");
  }
}

TEST(VolatilityCores, StrategyStyleCallsWithEveryParameter) {
  // Expected values traced from the first three bars: 9.75 is the mean of closes 9.5 and 10.0, and
  // the third midline puts weight 2/3 on close 11.5. The r1 widths 1.5 and 1.75 equal the mean of
  // true ranges 1 and 2, then (1.5 + 2) / 2.
  vol::TarselRibbonsConfig c{2, 2, 1.5, 2.5, 3.5};
  auto r = vol::tarsel_ribbons::tarsel_ribbons(kHighs, kLows, kCloses, c);
  ASSERT_TRUE(r);
  expect_series(r->midline, {kNan, 9.75, 9.75 * (1.0 - 2.0 / 3.0) + 11.5 * (2.0 / 3.0)});
  expect_series(r->r1, {kNan, 12.0, r->midline[2] + 1.5 * 1.75});

  // With arguments 1 and 0.0 the bands collapse onto the raw highs and lows exactly.
  auto bands = vol::acceleration_bands::ab(kHighs, kLows, kCloses, 1, 0.0);
  ASSERT_TRUE(bands);
  expect_series(bands->upper, kHighs);
  expect_series(bands->lower, kLows);

  // Window of 2 over 3,1,4,1,5: index 2 sees {1, 4}, so upper is 4. The first bar has only itself,
  // so both lines start at 3.
  auto dc = vol::donchian_channel::dc(Series{3, 1, 4, 1, 5}, 2);
  ASSERT_TRUE(dc);
  expect_series(dc->upper, {3, 3, 4, 4, 5});
  expect_series(dc->lower, {3, 1, 1, 1, 1});
}

TEST(VolatilityCores, BandWidthTakesBandsOfAnyContent) {
  // Width (12 - 8) / 10 = 0.4. A zero middle gives 0 rather than a division by zero, and a NaN
  // lower band gives NaN. With period 1 the EMA equals the width.
  vol::BBResult bands{{12, 13, 14}, {10, 0, 10}, {8, 7, kNan}};
  auto r = vol::bollinger_bands_width::bbw(bands, 1);
  ASSERT_TRUE(r);
  expect_series(r->width, {0.4, 0.0, kNan});
  expect_series(r->width_ema, {0.4, 0.0, kNan});
  // The middle band holds a value, yet the result is still reported as empty.
  EXPECT_EQ(error_of(vol::bollinger_bands_width::bbw(vol::BBResult{{}, {1.0}, {}}, 0)),
            "Bollinger bands result cannot be empty");
  EXPECT_EQ(error_of(vol::bollinger_bands_width::bbw(vol::BBResult{{1.0}, {1.0}, {}}, 0)),
            "Bollinger bands arrays must have the same length");
}

TEST(VolatilityCores, WindowExtremesPassOverNan) {
  // For window_max with period 2, index 4 sees only NaN and yields -inf. Every other window keeps
  // its defined values and skips NaN.
  const Series v{3.0, kNan, 1.0, kNan, kNan, 2.0};
  expect_series(indicators_core::window_max(v, 2), {3.0, 3.0, 1.0, 1.0, -kInf, 2.0});
  expect_series(indicators_core::window_min(v, 3), {3.0, 3.0, 1.0, 1.0, 1.0, 2.0});
  // Period 0 gives -inf at every index. A period of 4294967295 makes window_min a running minimum
  // from the first bar.
  expect_series(indicators_core::window_max(v, 0), {-kInf, -kInf, -kInf, -kInf, -kInf, -kInf});
  expect_series(indicators_core::window_min(v, 4294967295u), {3.0, 3.0, 1.0, 1.0, 1.0, 1.0});
}

TEST(VolatilityCores, MovingLeastSquare) {
  const std::vector<std::uint64_t> x{0, 1, 2, 3};
  const Series y{1.0, 3.0, 5.0, 4.0};
  // Each pair is (slope, intercept). For index 3 the window (1,3),(2,5),(3,4) has sx 6, sxx 14, sy
  // 12 and sxy 25, so the denominator is 3*14 - 36 = 6 and the slope is (75 - 72) / 6.
  const auto fit = vol::projection_oscillator::moving_least_square(3, x, y);
  ASSERT_EQ(fit.size(), 4u);
  EXPECT_EQ(fit[0], std::make_pair(0.0, 0.0));  // one point: no line
  EXPECT_EQ(fit[1], std::make_pair(2.0, 1.0));  // through (0, 1) and (1, 3)
  EXPECT_EQ(fit[2], std::make_pair(2.0, 1.0));
  // (1, 3), (2, 5), (3, 4): slope 0.5, intercept (12 - 6 * 0.5) / 3 = 3
  EXPECT_EQ(fit[3], std::make_pair(0.5, 3.0));

  // Positions without an abscissa, and a zero period, give no line.
  const auto short_x = vol::projection_oscillator::moving_least_square(3, std::span(x).first(2), y);
  ASSERT_EQ(short_x.size(), 4u);
  EXPECT_EQ(short_x[1], std::make_pair(2.0, 1.0));
  EXPECT_EQ(short_x[3], std::make_pair(0.0, 0.0));
  for (const auto& p : vol::projection_oscillator::moving_least_square(0, x, y)) {
    EXPECT_EQ(p, std::make_pair(0.0, 0.0));
  }
}

// The comparison uses EXPECT_EQ, not a tolerance, so the fit must match this fresh per-window sum
// bit for bit. Reordering its additions could change rounding and fail the test.
TEST(VolatilityCores, MovingLeastSquareEqualsSummingEachWindowAfresh) {
  const std::size_t n = 60;
  std::vector<std::uint64_t> x(n);
  Series y(n);
  for (std::size_t i = 0; i < n; ++i) {
    x[i] = i;
    // Sine plus a quadratic keeps every window off a straight line, so slopes and intercepts vary.
    y[i] = 100.0 + 7.3 * std::sin(0.7 * static_cast<double>(i)) + 0.01 * static_cast<double>(i * i);
  }
  // Periods 59, 60 and 4294967295 reach or pass the first sample, covering the clamp of the window
  // start to 0.
  for (std::size_t period : {1u, 2u, 7u, 59u, 60u, 4294967295u}) {
    const auto fit = vol::projection_oscillator::moving_least_square(period, x, y);
    for (std::size_t i = 0; i < n; ++i) {
      // Written to avoid unsigned underflow when the period exceeds i + 1.
      const std::size_t first = period >= i + 1 ? 0 : i + 1 - period;
      const double m = static_cast<double>(i + 1 - first);
      double sx = 0.0, sxx = 0.0, sy = 0.0, sxy = 0.0;
      for (std::size_t k = first; k <= i; ++k) {
        const double xk = static_cast<double>(x[k]);
        sx += xk, sxx += xk * xk, sy += y[k], sxy += xk * y[k];
      }
      const double d = m * sxx - sx * sx;
      // A single point gives a denominator of 0, which falls under 1e-10 and yields (0, 0), as at
      // period 1.
      const double slope = std::fabs(d) > 1e-10 ? (m * sxy - sx * sy) / d : 0.0;
      const double intercept = std::fabs(d) > 1e-10 ? (sy - sx * slope) / m : 0.0;
      EXPECT_EQ(fit[i].first, slope) << "period " << period << " index " << i;
      EXPECT_EQ(fit[i].second, intercept) << "period " << period << " index " << i;
    }
  }
}

TEST(VolatilityCores, RankAgainstPrecedingValues) {
  namespace twp = vol::tarsel_width_percentile;
  // The rank is the share of defined preceding values less than or equal to the current one. Index
  // 3: 3 against {2, 3} gives 100. Index 4: 2.5 against {2, 3, 3} gives 1/3. Indices without a
  // full preceding window are NaN. EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign of a zero
  // is never checked.
  expect_series(twp::rank_against_preceding(Series{kNan, 2, 3, 3, 2.5}, 3), {kNan, kNan, kNan, 100.0, 1.0 / 3.0 * 100.0});
  // NaN inside the window is skipped; a single defined value gives 0 or 100.
  expect_series(twp::rank_against_preceding(Series{kNan, kNan, 5, 4, 6}, 2), {kNan, kNan, kNan, 0.0, 100.0});
  // Period 0, and a period longer than the series, leave every entry NaN.
  expect_series(twp::rank_against_preceding(Series{1, 2, kNan, 1}, 0), {kNan, kNan, kNan, kNan});
  expect_series(twp::rank_against_preceding(Series{1, 2}, 4294967295u), {kNan, kNan});
  // -0.0 and 0.0 are the same width.
  expect_series(twp::rank_against_preceding(Series{0.0, -0.0, 0.0}, 1), {kNan, 100.0, 100.0});
}

TEST(VolatilityCores, MomentumOscillatorDuration) {
  // Period 2: the close crosses above the midline at bar 3 and stays there.
  const Series closes{10, 10, 9, 12, 13, 14, 15, 16, 17};
  Series highs(closes), lows(closes);
  // Each bar has a constant range of 1 around its close.
  for (std::size_t i = 0; i < closes.size(); ++i) highs[i] += 0.5, lows[i] -= 0.5;
  mom::TarselMomentumOscillatorConfig c;
  c.period = 2;
  auto r = mom::tarsel_momentum_oscillator::tarsel_momentum_oscillator(highs, lows, closes, c);
  ASSERT_TRUE(r);
  // Bar 1 is on the midline, bar 2 below it (a crossing from the line), bar 3 above.
  expect_series(r->duration, {kNan, 0.0, -0.0, 0.0, 25.0, 50.0, 75.0, 100.0, 100.0});
}

}  // namespace
