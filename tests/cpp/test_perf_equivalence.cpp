// The fast primitives and indicator loops against their reference twins
// (reference.hpp): every number must have exactly the same bits (signed zeros
// included) and every NaN must be NaN, on random walks with NaN, infinities
// and signed zeros sprinkled in, ties for the extremes, and periods 0, 1, 2,
// 7, n-1, n, n+1 and 4294967295. The vectorised window loops run once per
// vector width this processor offers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "indicators/internal.hpp"
#include "indicators/kernels.hpp"
#include "indicators/momentum/common.hpp"
#include "indicators/momentum/ichimoku_cloud.hpp"
#include "indicators/momentum/larsson.hpp"
#include "indicators/momentum/macd.hpp"
#include "indicators/momentum/momentum_index.hpp"
#include "indicators/momentum/rsi.hpp"
#include "indicators/momentum/stochastic_oscillator.hpp"
#include "indicators/momentum/ultimate_oscillator.hpp"
#include "indicators/momentum/williams_r.hpp"
#include "indicators/statistics/cointegration.hpp"
#include "indicators/volatility/annualized_volatility.hpp"
#include "indicators/volatility/chandelier_exit.hpp"
#include "indicators/statistics/correlation.hpp"
#include "indicators/statistics/percent_rank.hpp"
#include "indicators/statistics/percentile.hpp"
#include "indicators/trend/adx.hpp"
#include "indicators/trend/aroon.hpp"
#include "indicators/trend/balance_of_power.hpp"
#include "indicators/trend/cci.hpp"
#include "indicators/trend/common.hpp"
#include "indicators/trend/dema.hpp"
#include "indicators/trend/hma.hpp"
#include "indicators/trend/kaufman_efficiency_ratio.hpp"
#include "indicators/trend/linreg.hpp"
#include "indicators/trend/tema.hpp"
#include "indicators/trend/tma.hpp"
#include "indicators/trend/trix.hpp"
#include "indicators/trend/typical_price.hpp"
#include "indicators/trend/vortex.hpp"
#include "indicators/trend/vwma.hpp"
#include "indicators/volatility/projection_oscillator.hpp"
#include "indicators/volatility/tarsel_width_percentile.hpp"
#include "indicators/volume/chaikin_money_flow.hpp"
#include "indicators/volume/vwap.hpp"
#include "indicators/volatility/donchian_channel.hpp"
#include "indicators/volatility/average_true_range.hpp"
#include "indicators/volatility/bollinger_bands.hpp"
#include "indicators/volatility/common.hpp"
#include "indicators/volatility/dev.hpp"
#include "indicators/volatility/keltner_channel.hpp"
#include "indicators/volatility/true_range.hpp"
#include "indicators/volatility/moving_standard_deviation.hpp"
#include "indicators/volatility/variance.hpp"
#include "indicators/volatility/z_score.hpp"
#include "indicators/volume/accumulation_distribution.hpp"
#include "indicators/volume/mfi.hpp"
#include "indicators/volume/obv.hpp"
#include "random_series.hpp"
#include "reference.hpp"

using namespace indicators_core;
using namespace test_data;

namespace {

// Runs check(values, period, label) over every length, data kind, seed and
// period.
template <class Check>
void for_cases(Check check) {
  for (std::size_t n : lengths()) {
    for (Dirt dirt : {Dirt::kClean, Dirt::kSprinkled, Dirt::kTies}) {
      for (std::uint64_t seed : {1u, 2u}) {
        const Series values = walk(n, seed * 7919 + n, dirt);
        for (std::size_t p : periods(n)) {
          const std::string label = "n=" + std::to_string(n) + " dirt=" + std::to_string(static_cast<int>(dirt)) +
                                    " seed=" + std::to_string(seed) + " period=" + std::to_string(p);
          check(values, p, label);
        }
      }
    }
  }
}

}  // namespace

namespace ref = reference;

TEST(PerfEquivalence, RunningAverages) {
  for_cases([](const Series& v, std::size_t p, const std::string& label) {
    EXPECT_TRUE(same_bits(sma_internal(v, p), ref::sma(v, p))) << "sma " << label;
    EXPECT_TRUE(same_bits(ema_internal(v, p), ref::ema(v, p))) << "ema " << label;
    EXPECT_TRUE(same_bits(rma_internal(v, p), ref::rma(v, p))) << "rma " << label;
    EXPECT_TRUE(same_bits(moving_sum_internal(v, p), ref::moving_sum(v, p))) << "moving_sum " << label;
    EXPECT_TRUE(same_bits(smma_internal(v, p), ref::smma(v, p))) << "smma " << label;
  });
}

TEST(PerfEquivalence, RecomputedWindows) {
  for_widths([] {
    for_cases([](const Series& v, std::size_t p, const std::string& label) {
      EXPECT_TRUE(same_bits(wma_internal(v, p), ref::wma(v, p))) << "wma " << label;
      EXPECT_TRUE(same_bits(std_dev_internal(v, p), ref::std_dev(v, p))) << "std_dev " << label;
    });
  });
}

TEST(PerfEquivalence, WindowExtremes) {
  for_widths([] {
    for_cases([](const Series& v, std::size_t p, const std::string& label) {
      EXPECT_TRUE(same_bits(moving_max_internal(v, p), ref::trailing_extreme(v, p, true))) << "moving_max " << label;
      EXPECT_TRUE(same_bits(moving_min_internal(v, p), ref::trailing_extreme(v, p, false))) << "moving_min " << label;
      EXPECT_TRUE(same_bits(rolling_max(v, p), ref::rolling_extreme(v, p, true))) << "rolling_max " << label;
      // Ichimoku's lines: the midpoint of the two full-window extremes, 0 before
      // the first full window and everywhere when there is none.
      const std::size_t n = v.size();
      const Series lows = walk(n, n + 7, Dirt::kSprinkled);
      Series mid(n, 0.0);
      if (p > 0 && p <= n) {
        const Series hh = ref::rolling_extreme(v, p, true);
        const Series ll = ref::rolling_extreme(lows, p, false);
        for (std::size_t i = p - 1; i < n; ++i) mid[i] = (hh[i] + ll[i]) * 0.5;
      }
      EXPECT_TRUE(same_bits(momentum::average_price_reducer(v, lows, p), mid)) << "midpoint " << label;
    });
  });
}

TEST(PerfEquivalence, TrueRangeWithShortInputs) {
  for (std::size_t n : lengths()) {
    const Series h = walk(n, 11 + n, Dirt::kSprinkled);
    const Series l = walk(n, 12 + n, Dirt::kSprinkled);
    const Series c = walk(n, 13 + n, Dirt::kSprinkled);
    EXPECT_TRUE(same_bits(tr_internal(h, l, c), ref::true_range(h, l, c))) << n;
    // Shorter lows or closes stop the range early.
    for (std::size_t cut : {std::size_t{0}, n / 2, n > 0 ? n - 1 : 0}) {
      const Series ls(l.begin(), l.begin() + static_cast<std::ptrdiff_t>(cut));
      const Series cs(c.begin(), c.begin() + static_cast<std::ptrdiff_t>(cut));
      EXPECT_TRUE(same_bits(tr_internal(h, ls, c), ref::true_range(h, ls, c))) << n << " lows cut at " << cut;
      EXPECT_TRUE(same_bits(tr_internal(h, l, cs), ref::true_range(h, l, cs))) << n << " closes cut at " << cut;
    }
  }
}

TEST(PerfEquivalence, LongSeries) {
  // Many chunks of results long.
  const std::size_t n = (std::size_t{1} << 20) + 3;
  const Series filled = make_series(n, -0.0);
  ASSERT_EQ(filled.size(), n);
  EXPECT_TRUE(std::signbit(filled.front()) && std::signbit(filled.back()));
  EXPECT_TRUE(make_series(0, 1.0).empty());
  const Series v = walk(n, 5, Dirt::kSprinkled);
  EXPECT_TRUE(same_bits(sma_internal(v, 20), ref::sma(v, 20)));
  for_widths([&] { EXPECT_TRUE(same_bits(std_dev_internal(v, 20), ref::std_dev(v, 20))); });
}

TEST(PerfEquivalence, NaNComparison) {
  // Any NaN matches any NaN; numbers match only bit for bit.
  EXPECT_TRUE(same_bits({NaN, 1.0}, {-NaN, 1.0}));
  EXPECT_FALSE(same_bits({0.0}, {-0.0}));
  EXPECT_FALSE(same_bits({NaN}, {1.0}));
  EXPECT_FALSE(same_bits({1.0}, {NaN}));
  EXPECT_FALSE(same_bits({1.0}, {1.0, 2.0}));
}

namespace {

::testing::AssertionResult same_result(const Result<Series>& got, const Series& want) {
  if (!got) return ::testing::AssertionFailure() << "error: " << got.error().message();
  return same_bits(*got, want);
}

// Indicator cases: lengths, data kinds (finite ones for the indicators that
// refuse non-finite input) and periods as for the primitives.
template <class Check>
void for_bar_cases(bool finite_only, Check check) {
  for (std::size_t n : lengths()) {
    for (Dirt dirt : {Dirt::kClean, Dirt::kSprinkled, Dirt::kTies}) {
      if (finite_only && dirt == Dirt::kSprinkled) continue;
      const Bars b = bars(n, 31 * n + 7, dirt);
      for (std::size_t p : periods(n)) {
        const std::string label = "n=" + std::to_string(n) + " dirt=" + std::to_string(static_cast<int>(dirt)) +
                                  " period=" + std::to_string(p);
        check(b, p, label);
      }
    }
  }
}

std::optional<std::uint32_t> u32(std::size_t p) { return static_cast<std::uint32_t>(p); }

// The three Bollinger lines against the reference, bit for bit.
void expect_bands(const Series& v, std::size_t p, double k, const std::string& label) {
  const auto got = volatility::bollinger_bands::bb(v, volatility::BBConfig{u32(p), k});
  ASSERT_TRUE(got.has_value()) << label;
  const auto want = ref::bollinger(v, p, k);
  EXPECT_TRUE(same_bits(got->upper, want.upper)) << label << " k=" << k;
  EXPECT_TRUE(same_bits(got->middle, want.middle)) << label << " k=" << k;
  EXPECT_TRUE(same_bits(got->lower, want.lower)) << label << " k=" << k;
}

}  // namespace

TEST(PerfEquivalence, MomentumHelpers) {
  for_cases([](const Series& v, std::size_t p, const std::string& label) {
    EXPECT_TRUE(same_bits(momentum::detail::signal_from_first_defined(v, p), ref::chained_ema(v, p))) << label;
    // A line that starts undefined, as a difference of averages does.
    Series line = v;
    for (std::size_t i = 0; i < line.size() && i < 5; ++i) line[i] = NaN;
    EXPECT_TRUE(same_bits(momentum::detail::signal_from_first_defined(line, p), ref::chained_ema(line, p))) << label;
    const Series shifted = walk(v.size() + p % 3, p, Dirt::kSprinkled);
    EXPECT_TRUE(same_bits(momentum::detail::difference(v, shifted), ref::difference(v, shifted))) << label;
  });
}

// The window extremes that skip NaN (the rolling minimum of the full
// windows; the trailing extremes keeping the newest of equal values, -inf /
// +inf for a window without a number), folded side by side at every width.
TEST(PerfEquivalence, ExtremesSkippingNaN) {
  for_widths([] {
    for_cases([](const Series& v, std::size_t p, const std::string& label) {
      EXPECT_TRUE(same_bits(rolling_min(v, p), ref::rolling_extreme(v, p, false))) << label;
      EXPECT_TRUE(same_bits(window_max(v, p), ref::window_extreme(v, p, true))) << label;
      EXPECT_TRUE(same_bits(window_min(v, p), ref::window_extreme(v, p, false))) << label;
    });
  });
}

// Flat stretches that decay RSI's averages to their subnormal fixed points
// (bar by bar from there), after a rise (losses long since 0, gains
// decaying), after moves both ways, broken by a move up and back, and by
// one step down, after which the gains' average is still at its fixed point
// and the losses' is not; then prices again. The period of 2 decays
// fastest, 14 is the usual one.
TEST(PerfEquivalence, RsiThroughFlatStretches) {
  for (std::size_t p : {2, 3, 14}) {
    const std::size_t flat = p == 14 ? 11000 : 3000;
    for (int kind = 0; kind < 4; ++kind) {
      Series v = walk(flat + 2500, 41 * p + kind, Dirt::kClean);
      if (kind == 0) {
        for (std::size_t i = 0; i < 1000; ++i) v[i] = 50.0 + 0.01 * static_cast<double>(i);
      }
      for (std::size_t i = 1000; i < 1000 + flat; ++i) v[i] = v[999];
      if (kind == 2) v[1000 + flat / 2] += 1.0;
      if (kind == 3) {
        for (std::size_t i = 1000 + flat - 200; i < 1000 + flat; ++i) v[i] -= 1.0;
      }
      const std::string label = "period=" + std::to_string(p) + " kind=" + std::to_string(kind);
      EXPECT_TRUE(same_bits(momentum::rsi(v, momentum::RSIConfig{u32(p)}), ref::rsi(v, p))) << label;
    }
  }
}

TEST(PerfEquivalence, RsiAndMacd) {
  for_bar_cases(false, [](const Bars& b, std::size_t p, const std::string& label) {
    EXPECT_TRUE(same_bits(momentum::rsi(b.close, momentum::RSIConfig{u32(p)}), ref::rsi(b.close, p))) << label;
  });
  for_bar_cases(true, [](const Bars& b, std::size_t p, const std::string& label) {
    // (fast, slow, signal): the usual order, fast slower than slow, a signal
    // longer than the line, and the period under test in every place.
    const std::size_t combos[][3] = {{12, 26, 9}, {p, 26, 9}, {3, p, 2}, {5, 2, p}, {p, p, p}, {26, 12, 3}};
    for (const auto& c : combos) {
      const auto got = momentum::macd(b.close, momentum::MACDConfig{u32(c[0]), u32(c[1]), u32(c[2])});
      if (c[0] == 0 || c[1] == 0 || c[2] == 0) {
        EXPECT_FALSE(got.has_value()) << label;
        continue;
      }
      ASSERT_TRUE(got.has_value()) << label;
      const auto want = ref::macd(b.close, c[0], c[1], c[2]);
      const std::string combo = label + " macd(" + std::to_string(c[0]) + "," + std::to_string(c[1]) + "," +
                                std::to_string(c[2]) + ")";
      EXPECT_TRUE(same_bits(got->macd, want.line)) << combo;
      EXPECT_TRUE(same_bits(got->signal, want.signal)) << combo;
      EXPECT_TRUE(same_bits(got->histogram, want.histogram)) << combo;
    }
  });
}

TEST(PerfEquivalence, RangeOscillators) {
  for_bar_cases(false, [](const Bars& b, std::size_t p, const std::string& label) {
    for (std::size_t dp : {std::size_t{0}, std::size_t{1}, std::size_t{3}, p}) {
      const auto got = momentum::stochastic_oscillator(b.high, b.low, b.close, momentum::StochConfig{u32(p), u32(dp)});
      const std::size_t kp = p == 0 ? momentum::kStochDefaultK : p;
      const auto want = ref::stochastic(b.high, b.low, b.close, kp, dp == 0 ? momentum::kStochDefaultD : dp);
      EXPECT_TRUE(same_bits(got.k, want.k)) << label << " d=" << dp;
      EXPECT_TRUE(same_bits(got.d, want.d)) << label << " d=" << dp;
    }
    if (p > 0) {
      EXPECT_TRUE(same_result(momentum::williams_r(b.high, b.low, b.close, momentum::WilliamsRConfig{u32(p)}),
                              ref::williams_r(b.high, b.low, b.close, p)))
          << label;
    }
    const std::size_t combos[][3] = {{7, 14, 28}, {p, 3, 5}, {2, p, 1}, {1, 4, p}, {p, p, p}};
    for (const auto& c : combos) {
      const momentum::UltimateOscillatorConfig config{u32(c[0]), u32(c[1]), u32(c[2])};
      const auto got = momentum::ultimate_oscillator(b.high, b.low, b.close, config);
      EXPECT_TRUE(same_bits(got, ref::ultimate_oscillator(b.high, b.low, b.close, c[0], c[1], c[2]))) << label;
      // Written in place: the same values.
      Series in_place(b.close.size(), -1.0);
      momentum::ultimate_oscillator_into(b.high, b.low, b.close, config, in_place);
      EXPECT_TRUE(same_bits(in_place, got)) << label;
    }
    const auto aroon = trend::aroon::aroon(b.high, b.low, trend::aroon::AroonConfig{u32(p)});
    ASSERT_TRUE(aroon.has_value());
    const auto want = ref::aroon(b.high, b.low, static_cast<std::uint32_t>(p));
    EXPECT_TRUE(same_bits(aroon->up, want.up)) << label;
    EXPECT_TRUE(same_bits(aroon->down, want.down)) << label;
  });
}

// Window extremes where ties are the rule: values drawn from +-0, +-1, +-inf
// and NaN, so that which of two equal values a fold keeps (+0 or -0) shows in
// the bits. Covers the warm-up bars (windows growing from bar 0), whole
// blocks of full windows and the short block at the end of a series, for
// short windows (folded) and long ones (a queue), at every vector width.
TEST(PerfEquivalence, ExtremesKeepTheOldestOfEqualValues) {
  // n values drawn from a table.
  const auto drawn = [](std::span<const double> table, std::size_t n, std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::uniform_int_distribution<std::size_t> pick(0, table.size() - 1);
    Series out(n);
    for (double& x : out) x = table[pick(rng)];
    return out;
  };
  static constexpr double kTies[] = {0.0, -0.0, 1.0, -1.0, 0.0, -0.0, inf, -inf, NaN};
  static constexpr double kFiniteTies[] = {0.0, -0.0, 1.0, -1.0, 0.0, -0.0, std::numeric_limits<double>::max(),
                                           -std::numeric_limits<double>::max()};
  const auto tied = [&](std::size_t n, std::uint64_t seed) { return drawn(kTies, n, seed); };
  const auto finite_tied = [&](std::size_t n, std::uint64_t seed) { return drawn(kFiniteTies, n, seed); };
  for_widths([&] {
    // The longest folded windows and the shortest queued ones at this width.
    const std::size_t scanned = kernels::scan_max_period();
    for (std::size_t n : {std::size_t{1}, std::size_t{7}, std::size_t{8}, std::size_t{9}, std::size_t{15},
                          std::size_t{16}, std::size_t{17}, std::size_t{23}, std::size_t{40}, std::size_t{41},
                          std::size_t{99}, std::size_t{100}, std::size_t{101}, std::size_t{130}, scanned + 9,
                          scanned + 40}) {
      const Series h = tied(n, 3 * n + 1);
      const Series l = tied(n, 3 * n + 2);
      const Series c = tied(n, 3 * n + 3);
      for (std::size_t p : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, std::size_t{8},
                            std::size_t{9}, std::size_t{14}, std::size_t{25}, std::size_t{32}, std::size_t{33},
                            std::size_t{40}, scanned, scanned + 1}) {
        const std::string label = "n=" + std::to_string(n) + " period=" + std::to_string(p);
        EXPECT_TRUE(same_bits(moving_max_internal(h, p), ref::trailing_extreme(h, p, true))) << label;
        EXPECT_TRUE(same_bits(moving_min_internal(l, p), ref::trailing_extreme(l, p, false))) << label;
        EXPECT_TRUE(same_bits(rolling_max(h, p), ref::rolling_extreme(h, p, true))) << label;
        EXPECT_TRUE(same_bits(rolling_min(l, p), ref::rolling_extreme(l, p, false))) << label;
        const auto stoch = momentum::stochastic_oscillator(h, l, c, momentum::StochConfig{u32(p), u32(3)});
        const auto want_stoch = ref::stochastic(h, l, c, p, 3);
        EXPECT_TRUE(same_bits(stoch.k, want_stoch.k)) << label;
        EXPECT_TRUE(same_bits(stoch.d, want_stoch.d)) << label;
        EXPECT_TRUE(same_result(momentum::williams_r(h, l, c, momentum::WilliamsRConfig{u32(p)}),
                                ref::williams_r(h, l, c, p)))
            << label;
        const auto aroon = trend::aroon::aroon(h, l, trend::aroon::AroonConfig{u32(p)});
        ASSERT_TRUE(aroon.has_value());
        const auto want_aroon = ref::aroon(h, l, static_cast<std::uint32_t>(p));
        EXPECT_TRUE(same_bits(aroon->up, want_aroon.up)) << label;
        EXPECT_TRUE(same_bits(aroon->down, want_aroon.down)) << label;
        // The Donchian channel refuses non-finite values: its ties are +-0
        // (and +-1, and the largest doubles, whose midpoint overflows).
        const Series f = finite_tied(n, 3 * n + 4);
        const auto dc = volatility::donchian_channel::dc(f, u32(p));
        ASSERT_TRUE(dc.has_value());
        const Series upper = ref::trailing_extreme(f, p, true);
        const Series lower = ref::trailing_extreme(f, p, false);
        Series middle(n);
        for (std::size_t i = 0; i < n; ++i) middle[i] = (upper[i] + lower[i]) * 0.5;
        EXPECT_TRUE(same_bits(dc->upper, upper)) << label;
        EXPECT_TRUE(same_bits(dc->middle, middle)) << label;
        EXPECT_TRUE(same_bits(dc->lower, lower)) << label;
      }
    }
  });
}

namespace {

// ADX of the bars against the reference, its three lines bit for bit; the
// result.
Result<trend::adx::ADXResult> expect_adx_as_reference(const Bars& b, std::size_t p, const std::string& label) {
  auto got = trend::adx::adx(b.high, b.low, b.close, trend::adx::ADXConfig{u32(p)});
  EXPECT_TRUE(got.has_value()) << label;
  if (got) {
    const auto want = ref::adx(b.high, b.low, b.close, p);
    EXPECT_TRUE(same_bits(got->plus_di, want.plus_di)) << label;
    EXPECT_TRUE(same_bits(got->minus_di, want.minus_di)) << label;
    EXPECT_TRUE(same_bits(got->adx, want.adx)) << label;
  }
  return got;
}

}  // namespace

TEST(PerfEquivalence, DirectionalMovement) {
  for_bar_cases(false, [](const Bars& b, std::size_t p, const std::string& label) {
    if (p == 0 || b.high.size() <= p) {
      EXPECT_FALSE(trend::adx::adx(b.high, b.low, b.close, trend::adx::ADXConfig{u32(p)}).has_value()) << label;
      return;
    }
    expect_adx_as_reference(b, p, label);
  });
}

// The true range's rare bars, each at every position from the first bar
// through a pair of steps past the lag (either lane of a pair, the lead, the
// tail, the drain): a flat bar at the previous close (both gaps 0), the same
// with -0 high and +0 low (a tie of zeros), NaN in the close before, the
// high or the low (one or both gaps NaN), infinite high and low (a NaN
// range beside infinite gaps), and an inverted bar beside a NaN close.
TEST(PerfEquivalence, DirectionalMovementTrueRangeEdges) {
  struct Odd {
    const char* name;
    double high, low, prev_close;
  };
  const Odd odd[] = {{"flat at the close", 100.0, 100.0, 100.0}, {"signed zeros", -0.0, 0.0, 0.0},
                     {"NaN close", 101.0, 99.0, NaN},           {"NaN high", NaN, 99.0, 100.0},
                     {"NaN low", 101.0, NaN, 100.0},            {"infinite bar", inf, inf, 100.0},
                     {"inverted, NaN close", 99.0, 101.0, NaN}};
  for_widths([&] {
    for (std::size_t p : {1, 2, 14}) {
      const std::size_t n = p + 40;
      for (const Odd& o : odd) {
        for (std::size_t at = 1; at < n; ++at) {
          Bars b = bars(n, 17 * n + p, Dirt::kClean);
          b.high[at] = o.high;
          b.low[at] = o.low;
          b.close[at - 1] = o.prev_close;
          expect_adx_as_reference(b, p, std::string(o.name) + " at=" + std::to_string(at) + " period=" + std::to_string(p));
        }
      }
    }
  });
}

// A bar with no high and low (or leading bars without them) leaves the
// true-range average NaN for good: the DI lines turn 0 and the ADX average
// decays over many chunks to a fixed point, 0 or a subnormal number. A high
// or low alone missing, or infinite ones, leave the average defined.
TEST(PerfEquivalence, DirectionalMovementAfterAMissingBar) {
  for_widths([] {
    constexpr std::size_t n = 12000;
    for (std::size_t p : {1, 2, 14, 100}) {
      for (int kind = 0; kind < 4; ++kind) {
        Bars b = bars(n, 3 * n + p, Dirt::kClean);
        if (kind == 0) {
          b.high[700] = b.low[700] = NaN;
        } else if (kind == 1) {
          std::fill(b.high.begin(), b.high.begin() + 30, NaN);
          std::fill(b.low.begin(), b.low.begin() + 30, NaN);
        } else if (kind == 2) {
          b.low[p + 3] = NaN;
        } else {
          b.high[5000] = b.low[5000] = inf;  // a NaN range beside infinite gaps: defined
        }
        const std::string label = "kind=" + std::to_string(kind) + " period=" + std::to_string(p);
        const auto got = expect_adx_as_reference(b, p, label);
        // The series reaches the floor of the decay (0 or subnormal).
        if (got && kind < 2 && p <= 14) {
          EXPECT_LT(got->adx.back(), std::numeric_limits<double>::min()) << label;
        }
      }
    }
  });
}

// Flat stretches that decay the true-range and movement averages to their
// subnormal fixed points (bar by bar from there), plain, broken by one bar
// up, by a step down after which the averages move again, and by a rise with
// no true range (a close above its bar's high, then a bar at that close):
// +DM's average leaves its fixed point while the others keep theirs. Then
// prices again.
TEST(PerfEquivalence, DirectionalMovementThroughFlatStretches) {
  for_widths([] {
    for (std::size_t p : {2, 3, 14}) {
      const std::size_t flat = p == 14 ? 11000 : 3000;
      const std::size_t from = 1000;
      for (int kind = 0; kind < 4; ++kind) {
        Bars b = bars(from + flat + 1500, 53 * p + kind, Dirt::kClean);
        for (std::size_t i = from; i < from + flat; ++i) b.high[i] = b.low[i] = b.close[i] = b.close[from - 1];
        const std::size_t at = from + flat - 300;
        if (kind == 1) b.high[at] += 1.0;
        if (kind == 2) {
          for (std::size_t i = from + flat - 200; i < from + flat; ++i) b.high[i] = b.low[i] = b.close[i] -= 1.0;
        }
        if (kind == 3) {
          b.close[at - 1] += 1.0;
          for (std::size_t i = at; i < from + flat; ++i) b.high[i] = b.low[i] = b.close[i] = b.close[at - 1];
        }
        expect_adx_as_reference(b, p, "kind=" + std::to_string(kind) + " period=" + std::to_string(p));
      }
    }
  });
}

TEST(PerfEquivalence, AverageTrueRangeAndKeltner) {
  for_bar_cases(false, [](const Bars& b, std::size_t p, const std::string& label) {
    if (p == 0 || p > 0xFFFFFFFFu) return;
    const auto atr = volatility::average_true_range::atr(b.high, b.low, b.close, volatility::ATRConfig{u32(p)});
    ASSERT_TRUE(atr.has_value()) << label;
    const auto want = ref::atr(b.high, b.low, b.close, p);
    EXPECT_TRUE(same_bits(atr->tr_line, want.tr)) << label;
    EXPECT_TRUE(same_bits(atr->atr_line, want.atr)) << label;
    const auto kc = volatility::keltner_channel::kc(b.high, b.low, b.close, static_cast<std::uint32_t>(p));
    ASSERT_TRUE(kc.has_value()) << label;
    const auto bands = ref::keltner(b.high, b.low, b.close, p);
    EXPECT_TRUE(same_bits(kc->upper, bands.upper)) << label;
    EXPECT_TRUE(same_bits(kc->middle, bands.middle)) << label;
    EXPECT_TRUE(same_bits(kc->lower, bands.lower)) << label;
  });
}

// Flat stretches long enough for the Wilder averages of the true range to
// decay to their fixed point of the steps of 0 (a subnormal number from a
// period of 3 on, 0 at 2), then prices again; and runs of +0 and -0 in the
// values of a Wilder average, from either side of 0. At every width (the
// narrowest takes the divisions' steps throughout).
TEST(PerfEquivalence, WilderAveragesThroughFlatStretches) {
  for_widths([] {
    for (std::size_t p : {2, 3, 14}) {
      const std::size_t flat = p == 14 ? 11000 : 2600;
      const std::size_t from = 1000;
      Bars b = bars(from + flat + 1500, 29 * p + 3, Dirt::kClean);
      for (std::size_t i = from; i < from + flat; ++i) b.high[i] = b.low[i] = b.close[i] = b.close[from - 1];
      const std::string label = "period=" + std::to_string(p);
      const auto atr = volatility::average_true_range::atr(b.high, b.low, b.close, volatility::ATRConfig{u32(p)});
      ASSERT_TRUE(atr.has_value()) << label;
      const auto want = ref::atr(b.high, b.low, b.close, p);
      EXPECT_TRUE(same_bits(atr->tr_line, want.tr)) << label;
      EXPECT_TRUE(same_bits(atr->atr_line, want.atr)) << label;
      // The stretch reaches the fixed point: subnormal, or 0 at a period of 2.
      const double settled = atr->atr_line[from + flat - 1];
      EXPECT_EQ(settled > 0.0, p > 2) << label;
      EXPECT_LT(settled, std::numeric_limits<double>::min()) << label;
      const auto kc = volatility::keltner_channel::kc(b.high, b.low, b.close, static_cast<std::uint32_t>(p));
      ASSERT_TRUE(kc.has_value()) << label;
      const auto bands = ref::keltner(b.high, b.low, b.close, p);
      EXPECT_TRUE(same_bits(kc->upper, bands.upper)) << label;
      EXPECT_TRUE(same_bits(kc->lower, bands.lower)) << label;
      // Zeros of both signs after positive values, a few negative ones, then
      // +0: the average settles at +0 or a positive point, then from the
      // negative side at -0 or a negative one, which a step of +0 from -0
      // leaves for +0.
      Series values = walk(from + flat + 1500, 7 * p, Dirt::kClean);
      const std::size_t half = from + flat / 2 - 100;
      for (std::size_t i = from; i < from + flat; ++i) {
        values[i] = i < half ? ((i / 300) % 2 == 0 ? 0.0 : -0.0) : i < half + 50 ? -values[i] : 0.0;
      }
      EXPECT_TRUE(same_bits(rma_internal(values, p), ref::rma(values, p))) << label;
    }
  });
}

TEST(PerfEquivalence, DeviationsAndRegression) {
  for_widths([] {
    for_bar_cases(true, [](const Bars& b, std::size_t p, const std::string& label) {
      if (p == 0 || p > 0xFFFFFFFFu) return;
      const Series& v = b.close;
      for (double k : {2.0, 0.0, -1.5}) expect_bands(v, p, k, label);
      EXPECT_TRUE(same_result(volatility::moving_standard_deviation::mstd(v, volatility::MSTDConfig{u32(p)}),
                              ref::std_dev(v, p)))
          << label;
      EXPECT_TRUE(same_result(volatility::variance::variance(v, volatility::VarianceConfig{u32(p)}),
                              ref::variance(v, p)))
          << label;
      if (p <= v.size()) {
        EXPECT_TRUE(same_result(volatility::z_score::z_score(v, volatility::ZScoreConfig{u32(p)}),
                                ref::z_score(v, p)))
            << label;
      }
      for (std::uint32_t offset : {std::uint32_t{0}, static_cast<std::uint32_t>(p - 1), std::uint32_t{3},
                                   static_cast<std::uint32_t>(p + 4)}) {
        EXPECT_TRUE(same_result(trend::linreg::linreg(v, trend::linreg::LinRegConfig{u32(p), offset}),
                                ref::linreg(v, p, offset)))
            << label << " offset=" << offset;
      }
      // A period below 2 has no half window.
      if (p >= 2) {
        EXPECT_TRUE(same_result(trend::hma::hma(v, u32(p)), ref::hma(v, p))) << label;
      }
    });
    // The mean absolute deviation tests no input: NaN and infinities spoil
    // only the windows that hold them.
    for_bar_cases(false, [](const Bars& b, std::size_t p, const std::string& label) {
      if (p == 0 || p > 0xFFFFFFFFu) return;
      EXPECT_TRUE(same_result(volatility::dev::dev(b.close, volatility::MeanAbsoluteDeviationConfig{u32(p)}),
                              ref::mean_absolute_deviation(b.close, p)))
          << label;
    });
  });
}

// The bands and scores where the window sums overflow and the deviations are
// infinite or NaN, and where flat windows have no deviation: their means,
// bands and scores are computed in whole vectors and the lanes left over, so
// lengths on both sides of every vector width; a factor of -0 keeps the sign
// of zero products.
TEST(PerfEquivalence, BandsAndScoresOfExtremeWindows) {
  const double picks[] = {1.7e308, -1.7e308, 9e307, 5.0, 5.0, 0.0, -0.0};
  for_widths([&] {
    for (std::size_t n : lengths()) {
      std::mt19937_64 rng(n * 5 + 1);
      Series v(n);
      for (double& x : v) x = picks[rng() % std::size(picks)];
      for (std::size_t p : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, std::size_t{20}}) {
        if (p > n) continue;
        const std::string label = "n=" + std::to_string(n) + " period=" + std::to_string(p);
        for (double k : {2.0, -0.0}) expect_bands(v, p, k, label);
        EXPECT_TRUE(same_result(volatility::z_score::z_score(v, volatility::ZScoreConfig{u32(p)}), ref::z_score(v, p)))
            << label;
      }
    }
  });
}

TEST(PerfEquivalence, ChainedAverages) {
  for_bar_cases(true, [](const Bars& b, std::size_t p, const std::string& label) {
    if (p == 0 || p > 0xFFFFFFFFu) return;
    const Series& v = b.close;
    EXPECT_TRUE(same_result(trend::dema::dema(v, u32(p)), ref::dema(v, p))) << label;
    EXPECT_TRUE(same_result(trend::tema::tema(v, u32(p)), ref::tema(v, p))) << label;
    EXPECT_TRUE(same_result(trend::trix::trix(v, u32(p)), ref::trix(v, p))) << label;
    const auto triple = trend::tema::triple_ema(v, p);
    const auto want = ref::triple_ema(v, p);
    EXPECT_TRUE(same_bits(triple.e1, want.e1)) << label;
    EXPECT_TRUE(same_bits(triple.e2, want.e2)) << label;
    EXPECT_TRUE(same_bits(triple.e3, want.e3)) << label;
  });
}

// Runs of zeros that decay the recursive averages (the exponential ones
// alone, chained, and the two of MACD with their signal; the smoothed one)
// to their subnormal fixed points, where the loops go bar by bar and keep a
// state that a step left unchanged.
TEST(PerfEquivalence, RecursiveAveragesThroughRunsOfZeros) {
  for (std::size_t p : {2, 3, 12, 26}) {
    for (const auto& [kind, v] : zero_runs(p < 12 ? 3000 : 11000, p)) {
      const std::string label = kind + " period=" + std::to_string(p);
      EXPECT_TRUE(same_bits(ema_internal(v, p), ref::ema(v, p))) << label;
      EXPECT_TRUE(same_bits(smma_internal(v, p), ref::smma(v, p))) << label;
      EXPECT_TRUE(same_result(trend::dema::dema(v, u32(p)), ref::dema(v, p))) << label;
      EXPECT_TRUE(same_result(trend::tema::tema(v, u32(p)), ref::tema(v, p))) << label;
      EXPECT_TRUE(same_result(trend::trix::trix(v, u32(p)), ref::trix(v, p))) << label;
      for (std::size_t fast : {std::size_t{2}, p}) {
        const auto got = momentum::macd(v, momentum::MACDConfig{u32(fast), u32(p + 1), u32(p)});
        ASSERT_TRUE(got.has_value()) << label;
        const auto want = ref::macd(v, fast, p + 1, p);
        EXPECT_TRUE(same_bits(got->macd, want.line)) << label << " fast=" << fast;
        EXPECT_TRUE(same_bits(got->signal, want.signal)) << label << " fast=" << fast;
        EXPECT_TRUE(same_bits(got->histogram, want.histogram)) << label << " fast=" << fast;
      }
    }
  }
}

TEST(PerfEquivalence, MoneyFlowIndex) {
  for_bar_cases(false, [](const Bars& b, std::size_t p, const std::string& label) {
    if (p > 0xFFFFFFFFu) return;
    const volume::MFIConfig config{u32(p), std::nullopt};
    const Series got = volume::mfi::mfi(b.high, b.low, b.close, b.volume, config);
    EXPECT_TRUE(same_bits(got, ref::mfi(b.high, b.low, b.close, b.volume, p))) << label;
    // Written in place: the same values.
    Series in_place(b.close.size(), -1.0);
    volume::mfi::mfi_into(b.high, b.low, b.close, b.volume, config, in_place);
    EXPECT_TRUE(same_bits(in_place, got)) << label;
  });
}

namespace {

// Bars whose opens are the previous closes, with flat bars, equal closes
// and (when dirty) NaN and infinities in every column.
Bars bars_with_flats(std::size_t n, std::uint64_t seed, Dirt dirt) {
  Bars b = bars(n, seed, dirt);
  for (std::size_t i = 0; i < n; i += 4) {
    b.low[i] = b.high[i];
    if (i > 0) b.close[i] = b.close[i - 1];
  }
  return b;
}

}  // namespace

// Short series at every vector width: full windows numbering around the
// vector widths and the blocks of the window folds (one block of vectors,
// then the windows left in one block that ends with the last window), %D
// windows shorter and longer than a chunk's %K values, Aroon periods with
// and without the table of readings, a NaN in the first window and flat
// bars (the stochastic's 0/0 rule).
TEST(PerfEquivalence, ShortSeriesRangeOscillatorsAtEveryWidth) {
  for_widths([] {
    for (std::size_t p : {1, 3, 14, 25, 70}) {
      for (std::size_t full : {1, 2, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, 71}) {
        const std::size_t n = p - 1 + full;
        for (int kind = 0; kind < 3; ++kind) {
          Bars b = kind == 2 ? bars_with_flats(n, 5 * n + p, Dirt::kClean) : bars(n, 5 * n + p, Dirt::kClean);
          if (kind == 1) {
            b.low[0] = NaN;
            if (n > 1) b.high[1] = NaN;
          }
          const std::string label =
              "n=" + std::to_string(n) + " period=" + std::to_string(p) + " kind=" + std::to_string(kind);
          for (std::size_t dp : {std::size_t{3}, std::size_t{70}}) {
            const auto got = momentum::stochastic_oscillator(b.high, b.low, b.close, momentum::StochConfig{u32(p), u32(dp)});
            const auto want = ref::stochastic(b.high, b.low, b.close, p, dp);
            EXPECT_TRUE(same_bits(got.k, want.k)) << label << " d=" << dp;
            EXPECT_TRUE(same_bits(got.d, want.d)) << label << " d=" << dp;
          }
          EXPECT_TRUE(same_result(momentum::williams_r(b.high, b.low, b.close, momentum::WilliamsRConfig{u32(p)}),
                                  ref::williams_r(b.high, b.low, b.close, p)))
              << label;
          for (std::size_t ap : {p, n, n + 1}) {
            const auto aroon = trend::aroon::aroon(b.high, b.low, trend::aroon::AroonConfig{u32(ap)});
            ASSERT_TRUE(aroon.has_value());
            const auto want_aroon = ref::aroon(b.high, b.low, static_cast<std::uint32_t>(ap));
            EXPECT_TRUE(same_bits(aroon->up, want_aroon.up)) << label << " aroon period=" << ap;
            EXPECT_TRUE(same_bits(aroon->down, want_aroon.down)) << label << " aroon period=" << ap;
          }
        }
      }
    }
  });
}

TEST(PerfEquivalence, PriceAndVolumeLines) {
  for_widths([] {
    for (std::size_t n : lengths()) {
      for (Dirt dirt : {Dirt::kClean, Dirt::kSprinkled, Dirt::kTies}) {
        const Bars b = bars_with_flats(n, 71 * n + 3, dirt);
        Series opens(n, 0.0);
        for (std::size_t i = 1; i < n; ++i) opens[i] = b.close[i - 1];
        const std::string label = "n=" + std::to_string(n) + " dirt=" + std::to_string(static_cast<int>(dirt));
        EXPECT_TRUE(same_bits(trend::typical_price::typical_price_internal(b.high, b.low, b.close),
                              ref::typical_price(b.high, b.low, b.close)))
            << label;
        EXPECT_TRUE(same_result(trend::balance_of_power::balance_of_power(opens, b.high, b.low, b.close),
                                ref::balance_of_power(opens, b.high, b.low, b.close)))
            << label;
        EXPECT_TRUE(same_bits(volume::accumulation_distribution(b.high, b.low, b.close, b.volume),
                              ref::accumulation_distribution(b.high, b.low, b.close, b.volume)))
            << label;
        // Volumes with NaN and infinities too, so that the kept step is seen.
        const Series volumes = walk(n, n + 17, Dirt::kSprinkled);
        EXPECT_TRUE(same_bits(volume::obv::obv(b.close, volumes), ref::obv(b.close, volumes))) << label;
        // All-finite checks, with the bad value at every position of a chunk.
        EXPECT_EQ(trend::detail::all_finite({b.high, b.low}), dirt != Dirt::kSprinkled || [&] {
          for (std::size_t i = 0; i < n; ++i) {
            if (!std::isfinite(b.high[i]) || !std::isfinite(b.low[i])) return false;
          }
          return true;
        }()) << label;
        for (std::size_t p : periods(n)) {
          const std::string lp = label + " period=" + std::to_string(p);
          if (p > 0 && p <= 0xFFFFFFFFu) {
            EXPECT_TRUE(same_result(trend::cci::cci(b.high, b.low, b.close, trend::cci::CCIConfig{u32(p)}),
                                    ref::cci(b.high, b.low, b.close, p)))
                << lp;
            EXPECT_TRUE(same_result(
                momentum::price_rate_of_change(b.close, momentum::PriceRateOfChangeConfig{u32(p)}),
                ref::rate_of_change(b.close, p)))
                << lp;
          }
          if (p > 0 && p <= 0xFFFFFFFFu && dirt != Dirt::kSprinkled) {
            EXPECT_TRUE(same_result(trend::tma::tma(b.close, u32(p)), ref::trima(b.close, p))) << lp;
          }
        }
      }
    }
  });
}

TEST(PerfEquivalence, FiniteCheckFindsEveryBadValue) {
  for_widths([] {
    for (std::size_t n : {std::size_t{1}, std::size_t{3}, std::size_t{1023}, std::size_t{1024}, std::size_t{2051}}) {
      Series v(n, 1.5);
      EXPECT_TRUE(all_finite_values(v));
      for (double bad : {NaN, -NaN, inf, -inf}) {
        for (std::size_t at : {std::size_t{0}, n / 2, n - 1}) {
          Series w = v;
          w[at] = bad;
          EXPECT_FALSE(all_finite_values(w)) << n << " at " << at;
        }
      }
    }
    // Every position of the vectors and of the scalar tail after them.
    for (std::size_t n = 1; n <= 40; ++n) {
      for (std::size_t at = 0; at < n; ++at) {
        Series w(n, -2.5);
        w[at] = inf;
        EXPECT_FALSE(all_finite_values(w)) << n << " at " << at;
      }
    }
    EXPECT_TRUE(all_finite_values(Series{}));
    EXPECT_TRUE(all_finite_values(Series{-0.0, 0.0, 1e308, -1e308, 5e-324}));
  });
}

// Williams %R runs its full windows in vectors of the active width: every
// width gives the reference's bits (NaN, ties and flat ranges included).
TEST(PerfEquivalence, WilliamsRAtEveryWidth) {
  for_widths([] {
    for_bar_cases(false, [](const Bars& b, std::size_t p, const std::string& label) {
      if (p == 0) return;
      EXPECT_TRUE(same_result(momentum::williams_r(b.high, b.low, b.close, momentum::WilliamsRConfig{u32(p)}),
                              ref::williams_r(b.high, b.low, b.close, p)))
          << label;
    });
    // Flat stretches: the range is 0 (reads 0) for whole vectors of bars.
    Series flat(300, 10.0);
    for (std::size_t i = 150; i < 300; ++i) flat[i] = 10.0 + static_cast<double>(i % 7);
    for (std::size_t p : {1, 2, 14, 32, 33}) {
      EXPECT_TRUE(same_result(momentum::williams_r(flat, flat, flat, momentum::WilliamsRConfig{u32(p)}),
                              ref::williams_r(flat, flat, flat, p)))
          << "flat, period " << p;
    }
  });
}

namespace {

// Runs into(span) over memory poisoned with a marker, as a fresh NumPy array
// could hold anything: every slot must then hold exactly what the Series
// form returns.
template <class Into>
::testing::AssertionResult into_matches(Into into, std::size_t slots, const Series& want) {
  Series got(slots, 12345.678);
  into(std::span<double>(got));
  return same_bits(got, want);
}

// The error text of a Result (empty for a value), and of an optional error.
std::string error_text(const Result<Series>& r) { return r ? std::string() : r.error().message(); }
std::string error_text(const std::optional<IndicatorError>& e) { return e ? e->message() : std::string(); }

}  // namespace

// The checked window loops (WMA, variance, linear regression) read a
// chunk's values only when one of its readings is not finite: a NaN or an
// infinity anywhere (the warm-up, either side of a chunk's end, the last
// bar) is still refused, and finite values whose sums overflow are not.
TEST(PerfEquivalence, CheckedWindowsRefuseEveryNonFiniteValueAndOnlyThose) {
  for_widths([] {
    const std::size_t n = 2 * kChunkValues + 37;
    Series base(n);
    for (std::size_t i = 0; i < n; ++i) base[i] = 100.0 + static_cast<double>((i * 7919) % 113) * 0.25;
    for (const std::size_t p : {std::size_t{1}, std::size_t{2}, std::size_t{20}, std::size_t{33}}) {
      // Whether each checked loop refuses v (and, for the WMA, its values
      // where it does not).
      const auto refusals = [&](const Series& v) {
        Series got(n, 12345.678);
        const bool wma = trend::detail::checked_wma_into(v, p, got).has_value();
        if (!wma) {
          EXPECT_TRUE(same_bits(got, wma_internal(v, p))) << "wma, period " << p;
        }
        const bool variance = !volatility::variance::variance(v, volatility::VarianceConfig{u32(p)}).has_value();
        const bool linreg = !trend::linreg::linreg(v, trend::linreg::LinRegConfig{u32(p), 0}).has_value();
        return std::array<bool, 3>{wma, variance, linreg};
      };
      for (const std::size_t at : {std::size_t{0}, p - 1, p, kChunkValues - 1, kChunkValues, kChunkValues + p - 1,
                                   2 * kChunkValues, n - 1}) {
        for (const double bad : {velmora_core::kNaN, std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity()}) {
          Series v = base;
          v[at] = bad;
          EXPECT_EQ(refusals(v), (std::array<bool, 3>{true, true, true})) << "period " << p << " at " << at;
        }
      }
      // Huge finite values: readings overflow (to infinity or NaN), and that
      // is the result, not a refusal.
      Series huge(n, 1e308);
      for (std::size_t i = 0; i < n; i += 3) huge[i] = -1e308;
      EXPECT_EQ(refusals(huge), (std::array<bool, 3>{false, false, false})) << "period " << p;
    }
  });
}

TEST(PerfEquivalence, IntoTwinsWriteWhatTheSeriesFormsReturn) {
  for_widths([] {
    for_cases([](const Series& v, std::size_t p, const std::string& label) {
      const std::size_t n = v.size();
      EXPECT_TRUE(into_matches([&](std::span<double> o) { sma_into(v, p, o); }, n, sma_internal(v, p))) << label;
      EXPECT_TRUE(into_matches([&](std::span<double> o) { ema_into(v, p, o); }, n, ema_internal(v, p))) << label;
      EXPECT_TRUE(into_matches([&](std::span<double> o) { smma_into(v, p, o); }, n, smma_internal(v, p))) << label;
      EXPECT_TRUE(into_matches([&](std::span<double> o) { rma_into(v, p, o); }, n, rma_internal(v, p))) << label;
      EXPECT_TRUE(into_matches([&](std::span<double> o) { moving_sum_into(v, p, o); }, n, moving_sum_internal(v, p)))
          << label;
      EXPECT_TRUE(into_matches([&](std::span<double> o) { moving_max_into(v, p, o); }, n, moving_max_internal(v, p)))
          << label;
      EXPECT_TRUE(into_matches([&](std::span<double> o) { moving_min_into(v, p, o); }, n, moving_min_internal(v, p)))
          << label;
      {
        // The checked WMA: period_and_finite's refusals, then wma_internal.
        Series got(n, 12345.678);
        const auto error = trend::detail::checked_wma_into(v, p, got);
        const auto refusal = trend::detail::period_and_finite(v, p);
        EXPECT_EQ(error_text(error), error_text(refusal)) << "wma " << label;
        if (!refusal) {
          EXPECT_TRUE(same_bits(got, wma_internal(v, p))) << "wma " << label;
        }
      }
      if (p > 0xFFFFFFFFu) return;
      const auto period = std::optional<std::uint32_t>(static_cast<std::uint32_t>(p));
      // The checked averages: the same values, or the same error.
      const auto check = [&](auto series_form, auto into_form, const char* name) {
        const Result<Series> want = series_form(v, period);
        Series got(n, 12345.678);
        const std::optional<IndicatorError> error = into_form(v, period, std::span<double>(got));
        EXPECT_EQ(error_text(error), error_text(want)) << name << " " << label;
        if (want && !error) {
          EXPECT_TRUE(same_bits(got, *want)) << name << " " << label;
        }
      };
      check(trend::dema::dema, trend::dema::dema_into, "dema");
      check(trend::tema::tema, trend::tema::tema_into, "tema");
      check(trend::trix::trix, trend::trix::trix_into, "trix");
      check(trend::tma::tma, trend::tma::tma_into, "tma");
      const auto check_config = [&](auto series_form, auto into_form, const auto& config, const char* name) {
        const Result<Series> want = series_form(v, config);
        Series got(n, 12345.678);
        const std::optional<IndicatorError> error = into_form(v, config, std::span<double>(got));
        EXPECT_EQ(error_text(error), error_text(want)) << name << " " << label;
        if (want && !error) {
          EXPECT_TRUE(same_bits(got, *want)) << name << " " << label;
        }
      };
      const std::optional<momentum::RSIConfig> rsi_config(momentum::RSIConfig{static_cast<std::uint32_t>(p)});
      EXPECT_TRUE(into_matches([&](std::span<double> o) { momentum::rsi_into(v, rsi_config, o); }, n,
                               momentum::rsi(v, rsi_config)))
          << "rsi " << label;
      check_config(volatility::dev::dev, volatility::dev::dev_into,
                   std::optional<volatility::MeanAbsoluteDeviationConfig>(
                       volatility::MeanAbsoluteDeviationConfig{static_cast<std::uint32_t>(p)}),
                   "dev");
      check_config(volatility::z_score::z_score, volatility::z_score::z_score_into,
                   std::optional<volatility::ZScoreConfig>(volatility::ZScoreConfig{static_cast<std::uint32_t>(p)}),
                   "z_score");
      {
        const Series highs = walk(n, n + 9, Dirt::kTies);
        const std::optional<trend::cci::CCIConfig> cci_config(trend::cci::CCIConfig{static_cast<std::uint32_t>(p)});
        const Result<Series> want = trend::cci::cci(highs, v, v, cci_config);
        Series got(n, 12345.678);
        EXPECT_EQ(error_text(trend::cci::cci_into(highs, v, v, cci_config, std::span<double>(got))), error_text(want))
            << "cci " << label;
        if (want) {
          EXPECT_TRUE(same_bits(got, *want)) << "cci " << label;
        }
      }
      check_config(volatility::variance::variance, volatility::variance::variance_into,
                   std::optional<volatility::VarianceConfig>(volatility::VarianceConfig{static_cast<std::uint32_t>(p)}),
                   "variance");
      for (std::uint32_t offset : {0u, 3u}) {
        check_config(trend::linreg::linreg, trend::linreg::linreg_into,
                     std::optional<trend::linreg::LinRegConfig>(trend::linreg::LinRegConfig{static_cast<std::uint32_t>(p), offset}),
                     "linreg");
      }
      const Series lows = walk(n, n + 5, Dirt::kTies);
      const momentum::WilliamsRConfig wr{static_cast<std::uint32_t>(p)};
      const auto want_wr = momentum::williams_r(v, lows, v, wr);
      Series got_wr(n, 12345.678);
      EXPECT_EQ(error_text(momentum::williams_r_into(v, lows, v, wr, got_wr)), error_text(want_wr)) << label;
      if (want_wr) {
        EXPECT_TRUE(same_bits(got_wr, *want_wr)) << label;
      }
      const momentum::PriceRateOfChangeConfig roc{static_cast<std::uint32_t>(p)};
      Series got(n, 12345.678);
      EXPECT_EQ(error_text(momentum::price_rate_of_change_into(v, roc, got)),
                error_text(momentum::price_rate_of_change(v, roc)))
          << label;
      if (p > 0) {
        EXPECT_TRUE(same_result(momentum::price_rate_of_change(v, roc), got)) << label;
      }
    });
  });
  for (std::size_t n : lengths()) {
    for (Dirt dirt : {Dirt::kClean, Dirt::kSprinkled, Dirt::kTies}) {
      const Bars b = bars(n, 41 * n + 1, dirt);
      const std::string label = "n=" + std::to_string(n) + " dirt=" + std::to_string(static_cast<int>(dirt));
      Series got(n, 12345.678);
      const auto tp = trend::typical_price::typical_price(b.high, b.low, b.close);
      EXPECT_EQ(error_text(trend::typical_price::typical_price_into(b.high, b.low, b.close, got)), error_text(tp))
          << label;
      if (tp) {
        EXPECT_TRUE(same_bits(got, *tp)) << label;
      }
      // Opens: the previous closes.
      Series opens(n, 0.0);
      for (std::size_t i = 1; i < n; ++i) opens[i] = b.close[i - 1];
      const auto bop = trend::balance_of_power::balance_of_power(opens, b.high, b.low, b.close);
      ASSERT_TRUE(bop.has_value());
      EXPECT_FALSE(trend::balance_of_power::balance_of_power_into(opens, b.high, b.low, b.close, got));
      EXPECT_TRUE(same_bits(got, *bop)) << label;
      EXPECT_TRUE(into_matches([&](std::span<double> o) { volume::obv::obv_into(b.close, b.volume, o); },
                               volume::obv::obv_length(b.close, b.volume), volume::obv::obv(b.close, b.volume)))
          << label;
      EXPECT_TRUE(into_matches(
          [&](std::span<double> o) { volume::accumulation_distribution_into(b.high, b.low, b.close, b.volume, o); },
          volume::accumulation_distribution_length(b.high, b.low, b.close, b.volume),
          volume::accumulation_distribution(b.high, b.low, b.close, b.volume)))
          << label;
    }
  }
  // Unequal lengths: no result at all for OBV and A/D, the length error for
  // the checked lines.
  const Series a{1.0, 2.0, 3.0};
  const Series s{1.0, 2.0};
  EXPECT_EQ(volume::obv::obv_length(a, s), 0u);
  EXPECT_EQ(volume::accumulation_distribution_length(a, a, a, s), 0u);
  Series out(3);
  EXPECT_EQ(error_text(trend::typical_price::typical_price_into(a, s, a, out)),
            error_text(trend::typical_price::typical_price(a, s, a)));
}

TEST(PerfEquivalence, FusedFiniteChecksRefuseEveryBadValue) {
  // The checks run chunk by chunk inside the computing loops: a bad value in
  // any chunk, first or last position, refuses the whole series; finite
  // values whose sums overflow are not refused.
  const std::size_t n = 3 * kChunkValues + 7;
  const Series clean = walk(n, 3, Dirt::kClean);
  const std::string non_finite(kNonFiniteText);
  for (double bad : {NaN, inf, -inf}) {
    for (std::size_t at : {std::size_t{0}, kChunkValues - 1, kChunkValues, 2 * kChunkValues + 1, n - 1}) {
      Series v = clean;
      v[at] = bad;
      const std::string where = std::to_string(bad) + " at " + std::to_string(at);
      EXPECT_EQ(error_text(trend::dema::dema(v, 5)), non_finite) << where;
      EXPECT_EQ(error_text(trend::tema::tema(v, 5)), non_finite) << where;
      EXPECT_EQ(error_text(trend::trix::trix(v, 5)), non_finite) << where;
      EXPECT_EQ(error_text(trend::tma::tma(v, 5)), non_finite) << where;
      EXPECT_EQ(error_text(trend::tma::tma(v, static_cast<std::uint32_t>(3 * n))), non_finite) << where;
      EXPECT_EQ(error_text(trend::typical_price::typical_price(clean, v, clean)), non_finite) << where;
      EXPECT_EQ(error_text(volatility::true_range::tr(clean, clean, v)), non_finite) << where;
      Series out(n);
      EXPECT_EQ(error_text(trend::typical_price::typical_price_into(v, clean, clean, out)), non_finite) << where;
      EXPECT_EQ(error_text(trend::dema::dema_into(v, 5, out)), non_finite) << where;
    }
  }
  // Finite bars: the checked true range is tr_internal's, for every length,
  // at every vector width (ranges that overflow to infinity included), and a
  // bad value in any lane of any chunk refuses the series.
  for_widths([&] {
    for (std::size_t len : lengths()) {
      const Bars b = bars(len, 97 * len + 5, Dirt::kTies);
      EXPECT_TRUE(
          same_result(volatility::true_range::tr(b.high, b.low, b.close), ref::true_range(b.high, b.low, b.close)))
          << len;
      Series huge_low = b.high;
      for (std::size_t i = 0; i < len; i += 3) huge_low[i] = -std::numeric_limits<double>::max();
      Series huge_high = b.high;
      for (std::size_t i = 0; i < len; i += 3) huge_high[i] = std::numeric_limits<double>::max();
      EXPECT_TRUE(same_result(volatility::true_range::tr(huge_high, huge_low, b.close),
                              ref::true_range(huge_high, huge_low, b.close)))
          << len << " overflowing";
    }
    for (std::size_t at : {std::size_t{1}, std::size_t{2}, std::size_t{5}, kChunkValues + 3, n - 2}) {
      Series v = clean;
      v[at] = NaN;
      EXPECT_EQ(error_text(volatility::true_range::tr(v, clean, clean)), non_finite) << at;
      EXPECT_EQ(error_text(volatility::true_range::tr(clean, v, clean)), non_finite) << at;
    }
  });
  // A zero period is refused before any value is looked at.
  Series nan_first = clean;
  nan_first[0] = NaN;
  EXPECT_EQ(error_text(trend::dema::dema(nan_first, 0)), error_text(Result<Series>(fail(InvalidPeriod{0}))));
  // Overflowing sums of finite values are computed, not refused.
  const Series huge(n, 1e308);
  const auto tp = trend::typical_price::typical_price(huge, huge, huge);
  ASSERT_TRUE(tp.has_value());
  EXPECT_TRUE(same_bits(*tp, ref::typical_price(huge, huge, huge)));
  EXPECT_TRUE(std::isinf((*tp)[0]));
  EXPECT_TRUE(same_result(trend::dema::dema(huge, 5), ref::dema(huge, 5)));
  EXPECT_TRUE(same_result(trend::tma::tma(huge, 5), ref::trima(huge, 5)));
}

// The volume-weighted averages in one pass (both moving sums side by side,
// the windows without volume tracked by the latest nonzero volume, the
// non-finite check riding on the loop) against its definition: volumes with
// zero stretches longer and shorter than the window (so that sums settle to
// 0, also after volume has left), sums that overflow (and turn NaN once an
// infinite sum loses a term), and a non-finite close or volume anywhere.
TEST(PerfEquivalence, VolumeWeightedAveragesAsTheirDefinitions) {
  for (std::size_t n : lengths()) {
    for (std::uint64_t seed : {1u, 2u, 3u}) {
      std::mt19937_64 rng(seed * 131 + n);
      std::uniform_int_distribution<int> pick(0, 99);
      const Series closes = walk(n, seed + 17 * n, seed == 3 ? Dirt::kTies : Dirt::kClean);
      Series volumes(n);
      for (std::size_t i = 0; i < n;) {
        const int r = pick(rng);
        // A stretch of zero volume (of 1 to 40 bars), a huge volume, or a
        // plain one (some negative, some 0).
        const std::size_t len = r < 8 ? 1 + static_cast<std::size_t>(pick(rng)) % 40 : 1;
        for (std::size_t k = 0; k < len && i < n; ++k, ++i) {
          volumes[i] = r < 8 ? (r % 2 == 0 ? 0.0 : -0.0) : seed == 2 && r == 8 ? 1e308 : pick(rng) - 10.0;
        }
      }
      for (std::size_t p : periods(n)) {
        if (p > 0xFFFFFFFFu) continue;
        const std::string label = "n=" + std::to_string(n) + " seed=" + std::to_string(seed) + " period=" + std::to_string(p);
        const auto period = u32(p);
        if (n == 0) {
          EXPECT_EQ(error_text(trend::vwma::vwma(closes, volumes, period)), "Arrays cannot be empty") << label;
          continue;
        }
        const Series want = ref::vwma(closes, volumes, p);
        EXPECT_TRUE(same_result(trend::vwma::vwma(closes, volumes, period), want)) << label;
        Series got(n, 12345.678);
        EXPECT_FALSE(trend::vwma::vwma_into(closes, volumes, period, got)) << label;
        EXPECT_TRUE(same_bits(got, want)) << label;
      }
      // VWAP takes the same rolling sums over the closes or the typical
      // prices, and its sessions the differences of whole-input sums; NaN and
      // infinite values flow through it.
      const Bars b = bars(n, seed * 7 + n, Dirt::kScattered);
      Series typical(n);
      for (std::size_t i = 0; i < n; ++i) {
        const double sum = b.high[i] + b.low[i] + b.close[i];
        const bool one = b.high[i] == b.low[i] && b.low[i] == b.close[i] && std::isfinite(sum);
        typical[i] = one ? b.close[i] + 0.0 : sum / 3.0;
      }
      for (const bool hlc3 : {false, true}) {
        const Series& prices = hlc3 ? typical : b.close;
        for (std::size_t p : {std::size_t{0}, std::size_t{1}, std::size_t{14}, n, n + 1}) {
          volume::VWAPConfig config;
          config.period = u32(p);
          if (hlc3) config.price_source = "hlc3";
          const std::string label = "vwap n=" + std::to_string(n) + " period=" + std::to_string(p) + (hlc3 ? " hlc3" : "");
          const Series want = ref::vwma(prices, volumes, p);
          EXPECT_TRUE(same_bits(volume::vwap::vwap(b.high, b.low, b.close, volumes, config), want)) << label;
          EXPECT_TRUE(into_matches(
              [&](std::span<double> o) { volume::vwap::vwap_into(b.high, b.low, b.close, volumes, config, o); }, n, want))
              << label;
        }
        for (std::uint32_t length : {0u, 1u, 7u, 390u}) {
          volume::VWAPConfig config;
          config.anchored = true;
          config.session_length = length;
          if (hlc3) config.price_source = "hlc3";
          const std::string label = "vwap n=" + std::to_string(n) + " session=" + std::to_string(length);
          const Series want = ref::vwap_sessions(prices, volumes, length);
          EXPECT_TRUE(same_bits(volume::vwap::vwap(b.high, b.low, b.close, volumes, config), want)) << label;
          EXPECT_TRUE(into_matches(
              [&](std::span<double> o) { volume::vwap::vwap_into(b.high, b.low, b.close, volumes, config, o); }, n, want))
              << label;
        }
      }
      if (n == 0) continue;
      const std::string non_finite(kNonFiniteText);
      for (std::size_t at : {std::size_t{0}, n / 2, kChunkValues - 1, kChunkValues, n - 1}) {
        if (at >= n) continue;
        for (double bad : {NaN, inf, -inf}) {
          Series c = closes, v = volumes;
          c[at] = bad;
          v[n - 1 - at] = at % 2 == 0 ? bad : v[n - 1 - at];
          EXPECT_EQ(error_text(trend::vwma::vwma(c, volumes, 14)), non_finite) << n << " close at " << at;
          EXPECT_EQ(error_text(trend::vwma::vwma(closes, v, 14)), at % 2 == 0 ? non_finite : "") << n << " volume";
          Series got(n);
          EXPECT_EQ(error_text(trend::vwma::vwma_into(c, volumes, 14, got)), non_finite) << n << " close at " << at;
        }
      }
    }
  }
}

// Qstick reads its bodies (close - open) as the window takes and drops them:
// the same bits as the simple average of the bodies as a series, NaN and
// infinities included, in the series form and written in place.
TEST(PerfEquivalence, QstickAsTheAverageOfItsBodies) {
  for_cases([](const Series& closes, std::size_t p, const std::string& label) {
    if (p > 0xFFFFFFFFu) return;
    const std::size_t n = closes.size();
    const Series opens = walk(n, n + 99, Dirt::kSprinkled);
    Series bodies(n);
    for (std::size_t i = 0; i < n; ++i) bodies[i] = closes[i] - opens[i];
    const Series want = ref::sma(bodies, p);
    const momentum::QstickConfig config{static_cast<std::uint32_t>(p)};
    EXPECT_TRUE(same_bits(momentum::qstick(opens, closes, config), want)) << label;
    EXPECT_TRUE(into_matches([&](std::span<double> o) { momentum::qstick_into(opens, closes, config, o); }, n, want))
        << label;
  });
}

// The projection oscillator's slopes summed afresh for each sliding window,
// windows side by side at every width, against the plain loops of its
// definition: bars with NaN, infinities and signed zeros, lengths around the
// chunk size, periods from 1 to past the series.
TEST(PerfEquivalence, ProjectionOscillatorAsItsDefinition) {
  for_widths([] {
    for_bar_cases(false, [](const Bars& b, std::size_t p, const std::string& label) {
      if (p == 0 || p > 0xFFFFFFFFu || b.high.empty()) return;
      const auto got = volatility::projection_oscillator::po(b.high, b.low, b.close, u32(p), 3u);
      ASSERT_TRUE(got.has_value()) << label;
      const auto want = ref::projection_oscillator(b.high, b.low, b.close, p, 3);
      EXPECT_TRUE(same_bits(got->po_result, want.po)) << label;
      EXPECT_TRUE(same_bits(got->spo_result, want.spo)) << label;
    });
  });
}

// The rolling percentiles find each window's order statistics from its own
// values (counting ranks in short windows, selecting in long ones): the same
// values as sorting every window afresh, -0.0 before +0.0, for ranks at both
// ends and between, windows on either side of the counting limit.
TEST(PerfEquivalence, RollingPercentilesAsSortedWindows) {
  const auto total_less = [](double a, double b) { return a < b || (a == b && std::signbit(a) && !std::signbit(b)); };
  for (std::size_t n : {1, 2, 31, 32, 33, 34, 100, 301}) {
    // Whole numbers around 0 (signed zeros among them), repeating.
    Series values = walk(n, 5 * n + 3, Dirt::kTies);
    for (double& x : values) x = x == 0.0 ? x : x - 25.0;
    for (std::size_t p : {1, 2, 3, 14, 31, 32, 33, 40}) {
      for (double q : {0.0, 10.0, 33.3, 50.0, 90.0, 100.0}) {
        const std::string label = "n=" + std::to_string(n) + " period=" + std::to_string(p) + " q=" + std::to_string(q);
        Series linear(n, NaN), nearest(n, NaN);
        const double pf = static_cast<double>(p);
        const double r = std::fmin(std::fmax(pf * (q / 100.0) - 0.5, 0.0), pf - 1.0);
        const auto lo = static_cast<std::size_t>(std::floor(r));
        const auto hi = static_cast<std::size_t>(std::ceil(r));
        const double rank = std::ceil(pf * (q / 100.0));
        const std::size_t index = std::min(rank >= 1.0 ? static_cast<std::size_t>(rank) - 1 : 0, p - 1);
        for (std::size_t start = 0; start + p <= n; ++start) {
          std::vector<double> w(values.begin() + static_cast<std::ptrdiff_t>(start),
                                values.begin() + static_cast<std::ptrdiff_t>(start + p));
          std::sort(w.begin(), w.end(), total_less);
          linear[start + p - 1] = lo == hi ? w[lo] : (w[hi] - w[lo]) * (r - std::floor(r)) + w[lo];
          nearest[start + p - 1] = w[index];
        }
        EXPECT_TRUE(same_result(statistics::percentile_linear_interpolation(values, u32(p), q), linear)) << label;
        EXPECT_TRUE(same_result(statistics::percentile_nearest_rank(values, u32(p), q), nearest)) << label;
      }
    }
  }
}

// The width percentile's rank of each value among the lookback values before
// it (counted afresh for short lookbacks, kept in a tree for long ones), and
// the percent rank (always counted afresh), against their definition: NaN
// passed over, equal values (+0.0 and -0.0 among them) counted as not above.
TEST(PerfEquivalence, RankAgainstPrecedingValues) {
  for (std::size_t n : {0, 1, 2, 5, 100, 301, 1000}) {
    Series values = walk(n, 3 * n + 1, Dirt::kTies);
    for (std::size_t i = 0; i < n; i += 7) values[i] = NaN;
    for (std::size_t lookback : {0, 1, 2, 3, 99, 100, 255, 256, 257, 300, 999, 1000, 1001}) {
      Series want(n, NaN);
      for (std::size_t i = lookback; i < n; ++i) {
        if (std::isnan(values[i])) continue;
        std::size_t below = 0, valid = 0;
        for (std::size_t j = i - lookback; j < i; ++j) {
          below += values[j] <= values[i];
          valid += !std::isnan(values[j]);
        }
        if (valid > 0) want[i] = static_cast<double>(below) / static_cast<double>(valid) * 100.0;
      }
      EXPECT_TRUE(same_bits(volatility::tarsel_width_percentile::rank_against_preceding(values, lookback), want))
          << "n=" << n << " lookback=" << lookback;
      if (lookback > 0) {
        const statistics::PercentRankConfig config{static_cast<std::uint32_t>(lookback)};
        EXPECT_TRUE(same_result(statistics::percent_rank(values, config), want)) << "n=" << n << " lookback=" << lookback;
      }
    }
  }
}

// Chaikin money flow sums every sliding window afresh, windows side by side
// at every width: the same bits as its definition's loops, on bars with NaN,
// infinities, signed zeros and flat ranges, and windows without volume.
TEST(PerfEquivalence, ChaikinMoneyFlowAsItsDefinition) {
  for_widths([] {
    for_bar_cases(false, [](const Bars& b, std::size_t p, const std::string& label) {
      if (p == 0 || p > 0xFFFFFFFFu) return;
      const std::size_t n = b.high.size();
      // The volumes as they are, and with stretches of 40 bars without volume.
      Series quiet = b.volume;
      for (std::size_t i = 0; i < n; ++i) quiet[i] = (i / 40) % 3 == 1 ? 0.0 : quiet[i];
      for (const Series& volumes : {b.volume, quiet}) {
        Series flow(n), want(n);
        for (std::size_t i = 0; i < n; ++i) {
          const double range = b.high[i] - b.low[i];
          const double m =
              std::fabs(range) > 1e-10 ? ((b.close[i] - b.low[i]) - (b.high[i] - b.close[i])) / range : 0.0;
          flow[i] = m * volumes[i];
        }
        for (std::size_t j = 0; j < n; ++j) {
          double f = 0.0, v = 0.0;
          for (std::size_t i = j + 1 - std::min(j + 1, p); i <= j; ++i) {
            f += flow[i];
            v += volumes[i];
          }
          want[j] = v != 0.0 ? f / v : 0.0;
        }
        EXPECT_TRUE(same_bits(volume::chaikin_money_flow::chaikin_money_flow(b.high, b.low, b.close, volumes,
                                                                             static_cast<std::uint32_t>(p)),
                              want))
            << label;
      }
    });
  });
}

// The efficiency ratio sums each window's path afresh, windows side by side
// at every width: the same bits as its definition's loop, NaN, infinities
// and flat stretches (a path of 0) included.
TEST(PerfEquivalence, EfficiencyRatioAsItsDefinition) {
  for_widths([] {
    for_cases([](const Series& v, std::size_t p, const std::string& label) {
      const std::size_t n = v.size();
      Series want(n, NaN);
      for (std::size_t i = p; i < n; ++i) {
        if (p == 0) {
          want[i] = 0.0;
          continue;
        }
        double path = 0.0;
        for (std::size_t j = i - p + 1; j <= i; ++j) path += std::fabs(v[j] - v[j - 1]);
        want[i] = path == 0.0 ? 0.0 : std::fabs(v[i] - v[i - p]) / path;
      }
      EXPECT_TRUE(same_bits(trend::kaufman_efficiency_ratio::er_internal(v, p), want)) << label;
    });
  });
}

// Cointegration's hedge ratios sum each window afresh, windows side by side
// at every width: the same z-scores as its definition's loops (a window with
// a NaN, or a flat one, has no ratio), NaN, infinities and ties included.
TEST(PerfEquivalence, CointegrationAsItsDefinition) {
  for_widths([] {
    for (std::size_t n : lengths()) {
      for (Dirt dirt : {Dirt::kClean, Dirt::kSprinkled, Dirt::kTies}) {
        const Series a = walk(n, 7 * n + 1, dirt);
        const Series b = walk(n, 7 * n + 2, dirt);
        for (std::uint32_t beta_period : {1u, 2u, 5u, 20u, 60u}) {
          const std::uint32_t period = 7;
          const std::size_t bp = beta_period;
          Series want(n, NaN);
          if (n >= std::max<std::size_t>(period, bp)) {
            Series spread(n, NaN);
            for (std::size_t i = bp - 1; i < n; ++i) {
              double sx = 0.0, sy = 0.0, sxy = 0.0, syy = 0.0;
              bool usable = true;
              for (std::size_t j = i + 1 - bp; j <= i && usable; ++j) {
                usable = !std::isnan(a[j]) && !std::isnan(b[j]);
                sx += a[j], sy += b[j], sxy += b[j] * a[j], syy += b[j] * b[j];
              }
              const double m = static_cast<double>(bp);
              const double den = m * syy - sy * sy;
              if (usable && std::fabs(den) > 1e-10) spread[i] = a[i] - (m * sxy - sy * sx) / den * b[i];
            }
            for (std::size_t i = period - 1; i < n; ++i) {
              if (std::isnan(spread[i])) continue;
              std::vector<double> u;
              for (std::size_t j = i + 1 - period; j <= i; ++j) {
                if (!std::isnan(spread[j])) u.push_back(spread[j]);
              }
              if (u.size() < 2) continue;
              double sum = 0.0;
              for (double v : u) sum += v;
              const double mean = sum / static_cast<double>(u.size());
              double squares = 0.0;
              for (double v : u) squares += (v - mean) * (v - mean);
              const double var = squares / static_cast<double>(u.size() - 1);
              if (var > 0.0) want[i] = (spread[i] - mean) / std::sqrt(var);
            }
          }
          const statistics::CointegrationConfig config{period, beta_period};
          EXPECT_TRUE(same_result(statistics::cointegration(a, b, config), want))
              << "n=" << n << " dirt=" << static_cast<int>(dirt) << " beta_period=" << beta_period;
        }
      }
    }
  });
}

// Rolling correlation sums each window afresh, windows side by side at every
// width when neither series holds a NaN, one at a time otherwise: the same
// values as its definition's loop (bars with a NaN passed over, fewer than
// two bars NaN, a flat side 0), infinities, ties and signed zeros included.
TEST(PerfEquivalence, CorrelationAsItsDefinition) {
  for_widths([] {
    for (std::size_t n : lengths()) {
      for (Dirt dirt : {Dirt::kClean, Dirt::kSprinkled, Dirt::kTies}) {
        Series a = walk(n, 5 * n + 1, dirt);
        Series b = walk(n, 5 * n + 2, dirt == Dirt::kSprinkled ? Dirt::kClean : dirt);
        for (std::size_t i = 0; i < n; i += 7) b[i] = i % 2 == 0 ? -0.0 : 0.0;
        // Infinities without a NaN (the windows side by side).
        if (dirt == Dirt::kTies && n > 12) a[11] = inf, b[n - 3] = -inf;
        for (std::uint32_t period : {1u, 2u, 3u, 8u, 9u, 20u, 33u}) {
          Series want(n, NaN);
          for (std::size_t start = 0; start + period <= n; ++start) {
            double sx = 0.0, sy = 0.0, sxx = 0.0, syy = 0.0, sxy = 0.0;
            std::size_t count = 0;
            for (std::size_t j = start; j < start + period; ++j) {
              if (std::isnan(a[j]) || std::isnan(b[j])) continue;
              sx += a[j], sy += b[j], sxx += a[j] * a[j], syy += b[j] * b[j], sxy += a[j] * b[j];
              ++count;
            }
            if (count < 2) continue;
            const double m = static_cast<double>(count);
            const double vx = m * sxx - sx * sx;
            const double vy = m * syy - sy * sy;
            want[start + period - 1] = vx <= 1e-10 || vy <= 1e-10 ? 0.0 : (m * sxy - sx * sy) / std::sqrt(vx * vy);
          }
          EXPECT_TRUE(same_result(statistics::correlation(a, b, statistics::CorrelationConfig{period}), want))
              << "n=" << n << " dirt=" << static_cast<int>(dirt) << " period=" << period;
        }
      }
    }
  });
}

// The annualized volatility's running deviation against the two-pass
// deviation of every expanding window (its mean first, then the squared
// deviations summed from 0.0 in order): within 1e-12 relative, 0 and the
// zeros after a NaN or infinite return at the same bars, with zero,
// negative and NaN prices among the inputs and lengths across several
// blocks.
TEST(PerfEquivalence, AnnualizedVolatilityNearItsTwoPassDefinition) {
  for_widths([] {
    for (std::size_t n : lengths()) {
      for (Dirt dirt : {Dirt::kClean, Dirt::kSprinkled, Dirt::kTies}) {
        const Series prices = walk(n, 9 * n + 4, dirt);
        Series want(n, 0.0);
        if (n >= 3) {
          Series r(n - 1);
          for (std::size_t j = 0; j + 1 < n; ++j) r[j] = std::log(prices[j + 1] / prices[j]);
          double prefix = 0.0 + r[0];
          for (std::size_t i = 2; i < n; ++i) {
            prefix += r[i - 1];
            const double count = static_cast<double>(i);
            const double mean = prefix / count;
            double ss = 0.0;
            for (std::size_t j = 0; j < i; ++j) ss += (r[j] - mean) * (r[j] - mean);
            const double value = std::sqrt(ss / (count - 1.0)) * std::sqrt(252.0);
            want[i] = std::isnan(value) ? 0.0 : value;
          }
        }
        const Series got = volatility::annualized_volatility::annualized_volatility(prices, 252u);
        ASSERT_EQ(got.size(), n);
        for (std::size_t i = 0; i < n; ++i) {
          EXPECT_TRUE(want[i] == 0.0 ? got[i] == 0.0 : std::abs(got[i] - want[i]) <= 1e-12 * want[i])
              << "n=" << n << " dirt=" << static_cast<int>(dirt) << " i=" << i << " got=" << got[i]
              << " want=" << want[i];
        }
      }
    }
  });
}

// The chandelier exit's one pass against its definition: the stops three
// Wilder averages of the true range from the trailing window's extremes,
// NaN where the average or the extreme is, at every width (the extremes'
// folds), with NaN, infinities and ties in the bars, and periods around the
// folds' and the chunks' edges.
TEST(PerfEquivalence, ChandelierExitAsItsDefinition) {
  for_widths([] {
    for (std::size_t n : lengths()) {
      if (n == 0) continue;
      for (Dirt dirt : {Dirt::kClean, Dirt::kScattered}) {
        const Bars b = bars(n, 13 * n + 5, dirt);
        for (std::uint32_t p : {1u, 2u, 22u, 97u, 193u, 600u}) {
          const Series atr = ref::rma(tr_internal(b.high, b.low, b.close), p);
          const Series highest = window_max(b.high, p);
          const Series lowest = window_min(b.low, p);
          Series long_stop(n, NaN), short_stop(n, NaN);
          for (std::size_t i = 0; i < n; ++i) {
            const double stop = atr[i] * 3.0;
            if (std::isnan(stop)) continue;
            if (!std::isnan(highest[i])) long_stop[i] = highest[i] - stop;
            if (!std::isnan(lowest[i])) short_stop[i] = lowest[i] + stop;
          }
          const auto got = volatility::chandelier_exit::ce(b.high, b.low, b.close, p);
          ASSERT_TRUE(got.has_value());
          const std::string label = "n=" + std::to_string(n) + " p=" + std::to_string(p);
          EXPECT_TRUE(same_bits(got->long_stop, long_stop)) << label;
          EXPECT_TRUE(same_bits(got->short_stop, short_stop)) << label;
        }
      }
    }
  });
}

// The Larsson lines advance their four smoothed averages together once the
// longest has started: the same averages as four smma runs over the
// midpoints, and the same states, around the start of the longest average,
// with NaN, infinities and ties in the bars, and with lows shorter than the
// highs.
TEST(PerfEquivalence, LarssonAsFourSmoothedAverages) {
  for (std::size_t n : lengths()) {
    for (Dirt dirt : {Dirt::kClean, Dirt::kSprinkled, Dirt::kTies}) {
      const Series highs = walk(n, 9 * n + 1, dirt);
      const Series lows = walk(n, 9 * n + 2, dirt);
      for (const std::size_t lows_kept : {n, n / 2}) {
        const Series l(lows.begin(), lows.begin() + static_cast<std::ptrdiff_t>(lows_kept));
        Series mid(n);
        for (std::size_t i = 0; i < n; ++i) mid[i] = i < l.size() ? (highs[i] + l[i]) * 0.5 : NaN;
        const Series a15 = ref::smma(mid, 15), a19 = ref::smma(mid, 19), a25 = ref::smma(mid, 25),
                     a29 = ref::smma(mid, 29);
        std::vector<std::uint8_t> states(n, 0);
        for (std::size_t i = 0; i < n; ++i) {
          if (std::isnan(a15[i]) || std::isnan(a19[i]) || std::isnan(a25[i]) || std::isnan(a29[i])) continue;
          const bool x = a15[i] < a29[i], y = a15[i] < a19[i], z = a25[i] < a29[i];
          states[i] = y != x || z != x ? 1 : x ? 2 : 0;
        }
        const auto got = momentum::larsson(highs, l);
        const std::string label = "n=" + std::to_string(n) + " dirt=" + std::to_string(static_cast<int>(dirt)) +
                                  " lows=" + std::to_string(lows_kept);
        EXPECT_TRUE(same_bits(got.v1, a15)) << label;
        EXPECT_TRUE(same_bits(got.v2, a29)) << label;
        EXPECT_EQ(got.signal, states) << label;
      }
    }
  }
}

// The vortex lines in one pass against their definition: three moving sums
// of the movements and true ranges, a window of ranges that are all 0
// dividing by exactly 0. Bars with NaN, infinities and signed zeros, and
// flat stretches (ranges of 0 that leave rounding remainders behind).
TEST(PerfEquivalence, VortexAsItsDefinition) {
  for_bar_cases(false, [](const Bars& bars, std::size_t p, const std::string& label) {
    const std::size_t n = bars.high.size();
    if (n == 0 || p > 0xFFFFFFFFu) return;
    Bars b = bars;
    for (std::size_t i = 0; i < n; ++i) {
      if ((i / 25) % 3 == 1) b.high[i] = b.low[i] = b.close[i] = 7.0;  // flat: every range 0
    }
    Series plus(n), minus(n), range(n);
    for (std::size_t i = 0; i < n; ++i) {
      const double ph = i == 0 ? 0.0 : b.high[i - 1], pl = i == 0 ? 0.0 : b.low[i - 1], pc = i == 0 ? 0.0 : b.close[i - 1];
      plus[i] = std::fabs(b.high[i] - pl);
      minus[i] = std::fabs(b.low[i] - ph);
      range[i] = std::fmax(std::fmax(b.high[i] - b.low[i], std::fabs(b.high[i] - pc)), std::fabs(b.low[i] - pc));
    }
    const Series sp = ref::moving_sum(plus, p), sm = ref::moving_sum(minus, p);
    Series sr = ref::moving_sum(range, p);
    std::size_t nonzero = 0;
    for (std::size_t i = 0; i < n; ++i) {
      nonzero += range[i] != 0.0;
      if (i >= p) nonzero -= range[i - p] != 0.0;
      if (nonzero == 0 && !std::isnan(sr[i])) sr[i] = 0.0;
    }
    Series want_plus(n, 0.0), want_minus(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
      if (sr[i] != 0.0) {
        want_plus[i] = sp[i] / sr[i];
        want_minus[i] = sm[i] / sr[i];
      }
    }
    const auto got = trend::vortex::vortex(b.high, b.low, b.close, u32(p));
    ASSERT_TRUE(got.has_value()) << label;
    EXPECT_TRUE(same_bits(got->plus, want_plus)) << label;
    EXPECT_TRUE(same_bits(got->minus, want_minus)) << label;
  });
}
