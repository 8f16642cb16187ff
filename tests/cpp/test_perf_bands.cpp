// The one-pass acceleration bands, random index, mass index, Hull average,
// ulcer index, SuperTrend and parabolic SAR against their definitions
// (whole-series steps of the reference twins, reference.hpp): every number
// with exactly the same bits, every NaN a NaN, on bars with NaN, infinities,
// signed zeros and values near the largest double, at lengths around the
// chunk size of the written lines and with periods 0, 1, 2, n - 1, n, n + 1
// and beyond. The forms written into caller memory are checked against the
// returned vectors (the record rule applied where it holds).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "indicators/lines.hpp"
#include "indicators/trend/hma.hpp"
#include "indicators/trend/mass_index.hpp"
#include "indicators/trend/parabolic_sar.hpp"
#include "indicators/trend/random_index.hpp"
#include "indicators/trend/super_trend.hpp"
#include "indicators/volatility/acceleration_bands.hpp"
#include "indicators/volatility/chandelier_exit.hpp"
#include "indicators/momentum/tarsel_momentum_oscillator.hpp"
#include "indicators/volatility/tarsel_ribbons.hpp"
#include "indicators/volatility/ulcer_index.hpp"
#include "random_series.hpp"
#include "reference.hpp"

using namespace indicators_core;
using namespace test_data;
namespace ref = reference;

namespace {

std::optional<std::uint32_t> u32(std::size_t p) { return static_cast<std::uint32_t>(p); }

// Both forms of a call refuse it, the in-place one with the vector form's
// message (and, with `same_kind`, its kind of error).
template <class Got>
void expect_both_refuse(const Got& got, const std::optional<IndicatorError>& into, const std::string& label,
                        bool same_kind = false) {
  ASSERT_FALSE(got.has_value()) << label;
  ASSERT_TRUE(into.has_value()) << label;
  EXPECT_EQ(into->message(), got.error().message()) << label;
  if (same_kind) {
    EXPECT_EQ(into->kind.index(), got.error().kind.index()) << label;
  }
}

// Runs check(bars, period, label) over every length, every kind of dirt and
// every period that fits the parameters; dirt 4: clean bars whose closes
// alone hold a few NaN and infinities (the other columns' lines stay clean
// around them).
template <class Check>
void for_bars(Check check) {
  for (std::size_t n : lengths()) {
    for (int dirt = 0; dirt <= 4; ++dirt) {
      Bars b = bars(n, 17 * n + 5, dirt == 4 ? Dirt::kClean : static_cast<Dirt>(dirt));
      if (dirt == 4) {
        for (std::size_t i = 0; i < n; ++i) {
          if (i % 97 == 13) b.close[i] = NaN;
          if (i % 131 == 70) b.close[i] = i % 2 == 0 ? inf : -inf;
        }
      }
      for (std::size_t p : periods(n)) {
        if (p > 0xFFFFFFFFu) continue;
        const std::string label =
            "n=" + std::to_string(n) + " dirt=" + std::to_string(dirt) + " period=" + std::to_string(p);
        check(b, p, label);
      }
    }
  }
}

// Runs check(values, period, label) over every length and period, on the
// finite series the strict averages take (a walk, a coarse walk with signed
// zeros, values whose sums overflow, a walk at or below 0 with stretches of
// +-0, so that window maxima of 0 occur) and on one with NaN and infinities,
// which they refuse.
template <class Check>
void for_values(Check check) {
  for (std::size_t n : lengths()) {
    for (int kind = 0; kind <= 4; ++kind) {
      const Dirt dirt = kind == 1 ? Dirt::kTies : kind == 4 ? Dirt::kSprinkled : Dirt::kClean;
      Series v = kind == 2 ? huge_walk(n) : walk(n, 29 * n + 3, dirt);
      if (kind == 3) {
        for (std::size_t i = 0; i < n; ++i) {
          v[i] = (i / 20) % 2 == 1 ? (i % 3 == 0 ? -0.0 : 0.0) : -std::fabs(v[i] - 100.0);
        }
      }
      for (std::size_t p : periods(n)) {
        if (p > 0xFFFFFFFFu) continue;
        check(v, p, "n=" + std::to_string(n) + " kind=" + std::to_string(kind) + " period=" + std::to_string(p));
      }
    }
  }
}

// The lines written in place over memory marked beforehand (an unwritten
// value shows), and the check that they hold the vectors' values, under the
// record rule (a non-finite value as NaN) or exactly.
template <std::size_t K>
struct Written {
  explicit Written(std::size_t n) {
    for (std::size_t i = 0; i < K; ++i) {
      memory[i].assign(n, 12345.0);
      data[i] = memory[i].data();
    }
  }
  std::array<std::vector<double>, K> memory;
  std::array<double*, K> data{};
};

::testing::AssertionResult holds(const std::vector<double>& got, const Series& want, bool finite_rule) {
  if (got.size() != want.size()) return ::testing::AssertionFailure() << "length " << got.size();
  for (std::size_t i = 0; i < got.size(); ++i) {
    const bool ok = finite_rule && !std::isfinite(want[i]) ? std::isnan(got[i]) : same_value(got[i], want[i]);
    if (!ok) return ::testing::AssertionFailure() << "index " << i << ": got " << got[i] << ", vector " << want[i];
  }
  return ::testing::AssertionSuccess();
}

// The vector form answers `want`, bit for bit, and the in-place form wrote
// the same line into `written`.
template <class Got>
void expect_one_line(const Got& got, const std::optional<IndicatorError>& into, const std::vector<double>& written,
                     const Series& want, const std::string& label) {
  ASSERT_TRUE(got.has_value()) << label;
  EXPECT_TRUE(same_bits(*got, want)) << label;
  ASSERT_FALSE(into.has_value()) << label;
  EXPECT_TRUE(holds(written, *got, false)) << label;
}

struct AbDefinition {
  Series upper, middle, lower;
};

AbDefinition ab_definition(const Bars& b, std::size_t p, double m) {
  const std::size_t n = b.high.size();
  Series up(n), low(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double s = b.high[i] + b.low[i];
    const double factor = std::fabs(s) > 1e-10 ? (b.high[i] - b.low[i]) / s : 0.0;
    up[i] = (factor * m + 1.0) * b.high[i];
    low[i] = (1.0 - factor * m) * b.low[i];
  }
  return {ref::sma(up, p), ref::sma(b.close, p), ref::sma(low, p)};
}

}  // namespace

TEST(PerfBands, AccelerationBandsAsTheirDefinition) {
  for_bars([](const Bars& b, std::size_t p, const std::string& label) {
    const std::size_t n = b.high.size();
    for (std::optional<double> m : {std::optional<double>(), std::optional<double>(1.5), std::optional<double>(-0.0),
                                    std::optional<double>(NaN)}) {
      const std::string lm = label + " multiplier=" + (m ? std::to_string(*m) : "default");
      const auto got = volatility::acceleration_bands::ab(b.high, b.low, b.close, u32(p), m);
      Written<3> w(n);
      Lines<InPlaceFinite, 3> lines(w.data, n);
      const auto into = volatility::acceleration_bands::ab_into(b.high, b.low, b.close, u32(p), m, lines);
      if (n == 0 || p == 0) {
        expect_both_refuse(got, into, lm);
        continue;
      }
      ASSERT_TRUE(got.has_value()) << lm;
      ASSERT_FALSE(into.has_value()) << lm;
      const AbDefinition want = ab_definition(b, p, m.value_or(volatility::acceleration_bands::default_multiplier));
      EXPECT_TRUE(same_bits(got->upper, want.upper)) << lm;
      EXPECT_TRUE(same_bits(got->middle, want.middle)) << lm;
      EXPECT_TRUE(same_bits(got->lower, want.lower)) << lm;
      EXPECT_TRUE(holds(w.memory[0], got->upper, true)) << lm;
      EXPECT_TRUE(holds(w.memory[1], got->middle, true)) << lm;
      EXPECT_TRUE(holds(w.memory[2], got->lower, true)) << lm;
    }
  });
}

TEST(PerfBands, AccelerationBandsRefuseAsBefore) {
  const Bars b = bars(30, 3, Dirt::kClean);
  const Series short_lows(b.low.begin(), b.low.end() - 1);
  const Series empty;
  struct Case {
    SeriesView h, l, c;
    std::optional<std::uint32_t> p;
    std::string message;
  };
  const Case cases[] = {
      {b.high, short_lows, b.close, 0u, "Arrays must have equal length: Array at index 1 has length 29, expected 30"},
      {empty, empty, empty, 0u, "Highs, lows, and closings arrays cannot be empty"},
      {b.high, b.low, b.close, 0u, "Period must be greater than 0, got 0"},
  };
  for (const Case& c : cases) {
    const auto got = volatility::acceleration_bands::ab(c.h, c.l, c.c, c.p);
    ASSERT_FALSE(got.has_value()) << c.message;
    EXPECT_EQ(got.error().message(), c.message);
    std::vector<double> memory(c.h.size() * 3);
    Lines<InPlaceFinite, 3> lines({memory.data(), memory.data() + c.h.size(), memory.data() + 2 * c.h.size()},
                                  c.h.size());
    const auto into = volatility::acceleration_bands::ab_into(c.h, c.l, c.c, c.p, std::nullopt, lines);
    ASSERT_TRUE(into.has_value()) << c.message;
    EXPECT_EQ(into->message(), c.message);
    EXPECT_EQ(into->kind.index(), got.error().kind.index()) << c.message;
  }
}

// At every vector width of the extremes' window folds.
TEST(PerfBands, RandomIndexAsItsDefinition) {
  for_widths([] {
    for_bars([](const Bars& b, std::size_t p, const std::string& label) {
      const std::size_t n = b.high.size();
      // (r, k, d): the period under test in each place, and all three.
      const std::size_t combos[][3] = {{p, 3, 3}, {9, p, 3}, {9, 3, p}, {p, p, p}};
      for (const auto& c : combos) {
        const std::string lc = label + " (" + std::to_string(c[0]) + "," + std::to_string(c[1]) + "," +
                               std::to_string(c[2]) + ")";
        const Series hh = ref::trailing_extreme(b.high, c[0], true);
        const Series ll = ref::trailing_extreme(b.low, c[0], false);
        Series rsv(n);
        for (std::size_t i = 0; i < n; ++i) {
          const double range = hh[i] - ll[i];
          rsv[i] = std::fabs(range) > 1e-10 ? ((b.close[i] - ll[i]) / range) * 100.0 : 0.0;
        }
        const Series k = ref::sma(rsv, c[1]);
        const Series d = ref::sma(k, c[2]);
        Series j(n);
        for (std::size_t i = 0; i < n; ++i) j[i] = k[i] * 3.0 - (d[i] + d[i]);

        const auto got = trend::random_index::random_index(b.high, b.low, b.close, u32(c[0]), u32(c[1]), u32(c[2]));
        ASSERT_TRUE(got.has_value()) << lc;
        EXPECT_TRUE(same_bits(got->k, k)) << lc;
        EXPECT_TRUE(same_bits(got->d, d)) << lc;
        EXPECT_TRUE(same_bits(got->j, j)) << lc;
        Written<3> w(n);
        Lines<InPlaceFinite, 3> lines(w.data, n);
        ASSERT_FALSE(trend::random_index::random_index_into(b.high, b.low, b.close, u32(c[0]), u32(c[1]), u32(c[2]),
                                                            lines))
            << lc;
        EXPECT_TRUE(holds(w.memory[0], got->d, true)) << lc;
        EXPECT_TRUE(holds(w.memory[1], got->j, true)) << lc;
        EXPECT_TRUE(holds(w.memory[2], got->k, true)) << lc;
      }
    });
  });
}

namespace {

// The ratio of an EMA of the ranges to its own EMA, and the moving sum of
// the ratios.
Series mass_index_by_definition(const Series& highs, const Series& lows, std::size_t ema, std::size_t mi) {
  const std::size_t n = highs.size();
  Series range(n);
  for (std::size_t i = 0; i < n; ++i) range[i] = highs[i] - lows[i];
  const Series e1 = ref::ema(range, ema);
  const Series e2 = ref::chained_ema(e1, ema);
  Series ratio(n, NaN);
  for (std::size_t i = 0; i < n; ++i) {
    if (!std::isnan(e1[i]) && !std::isnan(e2[i])) ratio[i] = e2[i] == 0.0 ? 0.0 : e1[i] / e2[i];
  }
  return ref::chained_moving_sum(ratio, mi);
}

}  // namespace

TEST(PerfBands, MassIndexAsItsDefinition) {
  for_bars([](const Bars& b, std::size_t p, const std::string& label) {
    const std::size_t n = b.high.size();
    // (ema, mi): the period under test in each place, a window of 0, both.
    const std::size_t combos[][2] = {{p, 25}, {9, p}, {2, 0}, {p, p}};
    for (const auto& c : combos) {
      const std::string lc = label + " (" + std::to_string(c[0]) + "," + std::to_string(c[1]) + ")";
      const auto got = trend::mass_index::mass_index(b.high, b.low, u32(c[0]), u32(c[1]));
      Written<1> w(n);
      const auto into =
          trend::mass_index::mass_index_into(b.high, b.low, u32(c[0]), u32(c[1]), std::span<double>(w.memory[0]));
      if (c[0] == 0) {
        expect_both_refuse(got, into, lc);
        continue;
      }
      expect_one_line(got, into, w.memory[0], mass_index_by_definition(b.high, b.low, c[0], c[1]), lc);
    }
  });
}

// Flat bars (ranges of 0) that decay both averages of the ranges to
// subnormal fixed points, where their ratio is kept from bar to bar.
TEST(PerfBands, MassIndexThroughFlatBars) {
  for (std::size_t p : {2, 9, 25}) {
    for (const auto& [kind, range] : zero_runs(p < 9 ? 3000 : 11000, p)) {
      const Series lows = walk(range.size(), p, Dirt::kClean);
      Series highs(range.size());
      for (std::size_t i = 0; i < range.size(); ++i) highs[i] = lows[i] + range[i];
      const std::string label = kind + " period=" + std::to_string(p);
      const auto got = trend::mass_index::mass_index(highs, lows, u32(p), u32(25));
      ASSERT_TRUE(got.has_value()) << label;
      EXPECT_TRUE(same_bits(*got, mass_index_by_definition(highs, lows, p, 25))) << label;
    }
  }
}

// At every vector width of the weighted averages' window loops.
TEST(PerfBands, HullAverageAsItsDefinition) {
  for_widths([] {
    for_values([](const Series& v, std::size_t p, const std::string& label) {
      const std::size_t n = v.size();
      const auto got = trend::hma::hma(v, u32(p));
      Written<1> w(n);
      const auto into = trend::hma::hma_into(v, u32(p), std::span<double>(w.memory[0]));
      if (p < 2 || !all_finite_values(v)) {
        expect_both_refuse(got, into, label, true);
        return;
      }
      const std::size_t root = static_cast<std::size_t>(std::sqrt(static_cast<double>(p)));
      const Series a = ref::wma(v, p / 2);
      const Series b = ref::wma(v, p);
      Series d(n, NaN);
      for (std::size_t i = 0; i < n; ++i) {
        if (!std::isnan(a[i]) && !std::isnan(b[i])) d[i] = 2.0 * a[i] - b[i];
      }
      expect_one_line(got, into, w.memory[0], ref::wma(d, root), label);
    });
  });
}

// At every vector width of the maxima's window folds.
TEST(PerfBands, UlcerIndexAsItsDefinition) {
  for_widths([] {
    for_values([](const Series& v, std::size_t p, const std::string& label) {
      const std::size_t n = v.size();
      const auto got = volatility::ulcer_index::ulcer_index(v, u32(p));
      Written<1> w(n);
      const auto into = volatility::ulcer_index::ulcer_index_into(v, u32(p), std::span<double>(w.memory[0]));
      if (n == 0 || p == 0 || !all_finite_values(v)) {
        expect_both_refuse(got, into, label, true);
        return;
      }
      const Series peak = ref::rolling_extreme(v, p, true);
      Series squares(n, NaN);
      for (std::size_t i = 0; i < n; ++i) {
        if (std::isnan(peak[i]) || peak[i] == 0.0) continue;
        const double d = (v[i] - peak[i]) / peak[i] * 100.0;
        squares[i] = d * d;
      }
      Series want = ref::sma(squares, p);
      for (double& a : want) {
        if (!std::isnan(a)) a = std::sqrt(a < 0.0 ? 0.0 : a);
      }
      expect_one_line(got, into, w.memory[0], want, label);
    });
  });
}

namespace {

// The SuperTrend line and direction by their definition: the true range,
// its Wilder average, the bands' recurrence written out.
std::pair<Series, std::vector<std::int32_t>> super_trend_by_definition(const Bars& b, std::size_t p, double mult) {
  const std::size_t n = b.high.size();
  Series line(n, 0.0);
  std::vector<std::int32_t> direction(n, 0);
  if (n < p) return {line, direction};
  const Series atr = ref::rma(ref::true_range(b.high, b.low, b.close), p);
  Series upper(n, 0.0), lower(n, 0.0);
  for (std::size_t j = p - 1; j < n; ++j) {
    const double mid = (b.high[j] + b.low[j]) * 0.5;
    const double bu = mid + atr[j] * mult;
    const double bl = mid - atr[j] * mult;
    if (j == p - 1) {
      upper[j] = bu;
      lower[j] = bl;
      line[j] = bu;
    } else {
      const double pc = b.close[j - 1];
      upper[j] = bu < upper[j - 1] || pc > upper[j - 1] ? bu : upper[j - 1];
      lower[j] = bl > lower[j - 1] || pc < lower[j - 1] ? bl : lower[j - 1];
      line[j] = upper[j - 1] >= pc ? upper[j] : lower[j];
    }
    direction[j] = b.close[j] > line[j] ? 1 : -1;
  }
  return {line, direction};
}

}  // namespace

// Flat stretches that settle the average of the true ranges among the
// subnormal numbers (or at 0, at a period of 2), where the products and
// quotients of an unchanged average are kept: at the last price, and at 0,
// where the bands are the widths themselves; each also broken by a bar whose
// range is 1e-300, after which the average decays through the subnormal
// numbers again.
TEST(PerfBands, AverageTrueRangeLinesThroughFlatStretches) {
  for (std::size_t p : {2, 3, 14}) {
    for (int kind = 0; kind < 4; ++kind) {
      const bool at_zero = kind >= 2;
      const bool broken = kind % 2 == 1;
      const std::size_t flat = p == 14 ? 11000 : 2600;
      const std::size_t from = 1000;
      Bars b = bars(from + flat + 1500, 31 * p + kind, Dirt::kClean);
      const double level = at_zero ? 0.0 : b.close[from - 1];
      for (std::size_t i = from; i < from + flat; ++i) b.high[i] = b.low[i] = b.close[i] = level;
      if (broken) b.high[from + flat - 300] += 1e-300;
      const std::string label = "period=" + std::to_string(p) + (at_zero ? " at 0" : "") + (broken ? " broken" : "");
      for (double m : {3.0, 0.5, -1.0}) {
        const auto got = trend::super_trend::super_trend(b.high, b.low, b.close, u32(p), m);
        ASSERT_TRUE(got.has_value()) << label;
        const auto [line, direction] = super_trend_by_definition(b, p, m);
        EXPECT_TRUE(same_bits(got->super_trend, line)) << label << " multiplier=" << m;
        EXPECT_EQ(got->direction, direction) << label << " multiplier=" << m;
      }
      const auto ribbons = volatility::tarsel_ribbons::tarsel_ribbons(
          b.high, b.low, b.close, volatility::TarselRibbonsConfig{u32(p), u32(p), 0.5, 1.0, 3.0});
      ASSERT_TRUE(ribbons.has_value()) << label;
      const Series mid = ref::ema(b.close, p);
      const Series atr = ref::rma(ref::true_range(b.high, b.low, b.close), p);
      Series r1(mid.size(), NaN), s3(mid.size(), NaN);
      for (std::size_t i = 0; i < mid.size(); ++i) {
        if (std::isnan(mid[i]) || std::isnan(atr[i])) continue;
        r1[i] = mid[i] + 0.5 * atr[i];
        s3[i] = mid[i] - 3.0 * atr[i];
      }
      EXPECT_TRUE(same_bits(ribbons->r1, r1)) << label;
      EXPECT_TRUE(same_bits(ribbons->s3, s3)) << label;
      // Only the midline and the first pair: the same bits, nothing else made.
      const auto first = volatility::tarsel_ribbons::tarsel_ribbons(
          b.high, b.low, b.close, volatility::TarselRibbonsConfig{u32(p), u32(p), 0.5, 1.0, 3.0},
          volatility::tarsel_ribbons::RibbonLines::first_pair);
      ASSERT_TRUE(first.has_value()) << label;
      EXPECT_TRUE(same_bits(first->midline, ribbons->midline)) << label;
      EXPECT_TRUE(same_bits(first->r1, ribbons->r1)) << label;
      EXPECT_TRUE(same_bits(first->s1, ribbons->s1)) << label;
      for (const Series* unmade : {&first->s2, &first->r2, &first->s3, &first->r3, &first->mid_upper,
                                   &first->mid_lower}) {
        EXPECT_TRUE(unmade->empty()) << label;
      }

      const auto ce = volatility::chandelier_exit::ce(b.high, b.low, b.close, u32(p));
      ASSERT_TRUE(ce.has_value()) << label;
      const Series highest = ref::window_extreme(b.high, p, true);
      Series long_stop(mid.size(), NaN);
      for (std::size_t i = 0; i < mid.size(); ++i) {
        if (!std::isnan(atr[i]) && !std::isnan(highest[i])) long_stop[i] = highest[i] - atr[i] * 3.0;
      }
      EXPECT_TRUE(same_bits(ce->long_stop, long_stop)) << label;

      // The oscillator's lines that divide by the average: the close's
      // distance from the midline, and the gap of the fast and slow EMAs.
      const auto tmo = momentum::tarsel_momentum_oscillator::tarsel_momentum_oscillator(
          b.high, b.low, b.close, momentum::TarselMomentumOscillatorConfig{u32(p), u32(2), u32(p + 3), u32(p)});
      ASSERT_TRUE(tmo.has_value()) << label;
      const Series fast = ref::ema(b.close, 2);
      const Series slow = ref::ema(b.close, p + 3);
      const auto clamp100 = [](double x) { return x > 100.0 ? 100.0 : x < -100.0 ? -100.0 : x; };
      Series move(mid.size(), NaN), separation(mid.size(), NaN);
      for (std::size_t i = 0; i < mid.size(); ++i) {
        if (std::isnan(mid[i])) continue;
        const bool usable = !std::isnan(atr[i]) && atr[i] != 0.0;
        move[i] = usable ? clamp100((b.close[i] - mid[i]) / atr[i] * 10.0) : 0.0;
        if (std::isnan(fast[i]) || std::isnan(slow[i])) continue;
        const double gap = fast[i] - slow[i];
        separation[i] = clamp100(usable ? gap / atr[i] * 10.0 : gap);
      }
      EXPECT_TRUE(same_bits(tmo->price_move, move)) << label;
      EXPECT_TRUE(same_bits(tmo->separation, separation)) << label;
    }
  }
}

// The SuperTrend lines against their definition (the true range, its Wilder
// average, the bands' recurrence written out), at every vector width (the
// narrowest runs Wilder's steps with the divisions).
TEST(PerfBands, SuperTrendAsItsDefinition) {
  for_widths([] {
    for_bars([](const Bars& b, std::size_t p, const std::string& label) {
      const std::size_t n = b.high.size();
      for (std::optional<double> m : {std::optional<double>(), std::optional<double>(0.5), std::optional<double>(-1.0),
                                      std::optional<double>(NaN)}) {
        const std::string lm = label + " multiplier=" + (m ? std::to_string(*m) : "default");
        const auto got = trend::super_trend::super_trend(b.high, b.low, b.close, u32(p), m);
        Written<2> w(n);
        Lines<InPlaceFinite, 2> lines(w.data, n);
        const auto into = trend::super_trend::super_trend_into(b.high, b.low, b.close, u32(p), m, lines);
        if (p == 0) {
          expect_both_refuse(got, into, lm);
          continue;
        }
        const auto [line, direction] =
            super_trend_by_definition(b, p, m.value_or(trend::super_trend::kDefaultMultiplier));
        ASSERT_TRUE(got.has_value()) << lm;
        EXPECT_TRUE(same_bits(got->super_trend, line)) << lm;
        EXPECT_EQ(got->direction, direction) << lm;
        ASSERT_FALSE(into.has_value()) << lm;
        EXPECT_TRUE(holds(w.memory[1], got->super_trend, true)) << lm;
        EXPECT_TRUE(holds(w.memory[0], Series(direction.begin(), direction.end()), true)) << lm;
      }
    });
  });
}

// The stop's picks: the larger (smaller) number, the first operand where
// the two compare equal (zeros of either sign), the other one where one is
// NaN, NaN where both are.
double pick_max(double a, double b) {
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return b > a ? b : a;
}
double pick_min(double a, double b) {
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return b < a ? b : a;
}

// The parabolic SAR against its recurrence written out, on bars with ties
// and zeros of both signs among the lows (so that equal extremes and stops
// meet) and with NaN and infinities.
TEST(PerfBands, ParabolicSarAsItsDefinition) {
  using trend::parabolic_sar::PSARConfig;
  const std::optional<PSARConfig> configs[] = {std::nullopt, PSARConfig{0.05, 0.3}, PSARConfig{0.1, 0.05},
                                               PSARConfig{NaN, 0.2}, PSARConfig{0.02, NaN}};
  for_bars([&](const Bars& bars_in, std::size_t p, const std::string& label) {
    if (p != 1) return;  // no period: each series once
    const std::size_t n = bars_in.high.size();
    for (bool zeros : {false, true}) {
      Bars b = bars_in;
      if (zeros) {
        for (std::size_t i = 0; i < n; ++i) {
          if (i % 7 == 3) b.low[i] = (i / 7) % 2 == 0 ? 0.0 : -0.0;
          if (i % 11 == 5) b.high[i] = (i / 11) % 2 == 0 ? -0.0 : 0.0;
        }
      }
      for (std::size_t ci = 0; ci < std::size(configs); ++ci) {
        const std::string lc = label + " config=" + std::to_string(ci) + (zeros ? " zeros" : "");
        const PSARConfig cfg = configs[ci].value_or(PSARConfig{});
        const double step = cfg.step.value_or(PSARConfig::default_step);
        const double max_af = cfg.max.value_or(PSARConfig::default_max);
        Series sar(n);
        std::vector<std::int32_t> trends(n);
        if (n > 0) {
          trends[0] = -1;
          sar[0] = b.high[0];
          double ep = b.low[0];
          double af = step;
          for (std::size_t i = 1; i < n; ++i) {
            const double raw = sar[i - 1] - (sar[i - 1] - ep) * af;
            double s = 0.0;
            if (trends[i - 1] == -1) {
              s = pick_max(raw, b.high[i - 1]);
              if (i >= 2) s = pick_max(s, b.high[i - 2]);
              if (b.high[i] >= s) s = ep;
            } else {
              s = pick_min(raw, b.low[i - 1]);
              if (i >= 2) s = pick_min(s, b.low[i - 2]);
              if (s >= b.low[i]) s = ep;
            }
            sar[i] = s;
            trends[i] = s > b.close[i] ? -1 : 1;
            const double new_ep = trends[i] == -1 ? pick_min(ep, b.low[i]) : pick_max(ep, b.high[i]);
            if (trends[i] != trends[i - 1]) {
              af = step;
            } else if (af < max_af && !(new_ep == ep)) {
              af = af + step;
            }
            ep = new_ep;
          }
        }
        const auto got = trend::parabolic_sar::parabolic_sar(b.high, b.low, b.close, configs[ci]);
        ASSERT_TRUE(got.has_value()) << lc;
        EXPECT_TRUE(same_bits(got->psar_result, sar)) << lc;
        EXPECT_EQ(got->trends, trends) << lc;
        Written<2> w(n);
        Lines<InPlaceFinite, 2> lines(w.data, n);
        ASSERT_FALSE(trend::parabolic_sar::parabolic_sar_into(b.high, b.low, b.close, configs[ci], lines)) << lc;
        EXPECT_TRUE(holds(w.memory[0], got->psar_result, true)) << lc;
        EXPECT_TRUE(holds(w.memory[1], Series(trends.begin(), trends.end()), true)) << lc;
      }
    }
  });
}
