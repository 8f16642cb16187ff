// The Tarsel ribbons, the Tarsel momentum oscillator, the projection
// oscillator and the power of three, computed a chunk at a time: every line
// written in place (`..._into`, memory prefilled with a marker so that an
// unwritten value shows) must hold the bits of the returned series (each
// non-finite value as NaN where the lines keep that rule), and the returned
// series must hold the bits of the indicator's definition, built here from
// whole-series primitives (every average, range and window extreme a series
// of its own). Bars are walks, flat stretches and runs of zeros (averages
// decaying among the subnormal numbers), values near the largest double
// (sums that overflow), NaN and infinities; lengths around the chunk size of
// the written lines; periods from 0 to 4294967295.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "indicators/internal.hpp"
#include "indicators/lines.hpp"
#include "indicators/momentum/rsi.hpp"
#include "indicators/patterns/power_of_three.hpp"
#include "indicators/volatility/common.hpp"
#include "indicators/volatility/projection_oscillator.hpp"
#include "indicators/momentum/tarsel_momentum_oscillator.hpp"
#include "indicators/volatility/tarsel_ribbons.hpp"
#include "random_series.hpp"

using namespace indicators_core;
using namespace test_data;

namespace {

constexpr double kMarker = 12345.678;
using volatility::detail::clamp100;

// The lengths: one and two bars, short series, the chunk size and twice it
// on either side, and a long series.
std::vector<std::size_t> in_place_lengths() {
  constexpr std::size_t c = kChunkValues;
  return {1, 2, 7, 31, c - 1, c, c + 1, 2 * c - 1, 2 * c, 2 * c + 1, 3001};
}

// Bars of each kind the lines meet, all of length n: a walk; a walk with a
// flat stretch (high = low = close) over the middle third and more, whose
// changes and ranges are 0 for long enough that their averages decay among
// the subnormal numbers; a walk whose bars drop to 0 for a long run (an EMA
// of the closes decaying as well); repeated values (ties of the window
// extremes); values near the largest double; NaN and infinities in one
// column at a time (refused by the Tarsel lines, taken by the others).
std::vector<std::pair<std::string, Bars>> bar_kinds(std::size_t n) {
  std::vector<std::pair<std::string, Bars>> out;
  out.emplace_back("walk", bars(n, 5 + n, Dirt::kClean));
  Bars flat = bars(n, 7 + n, Dirt::kClean);
  for (std::size_t i = n / 3; i < n - n / 6; ++i) flat.high[i] = flat.low[i] = flat.close[i] = 101.25;
  out.emplace_back("flat", flat);
  Bars zeros = bars(n, 9 + n, Dirt::kClean);
  for (std::size_t i = n / 4; i < n - n / 8; ++i) zeros.high[i] = zeros.low[i] = zeros.close[i] = 0.0;
  out.emplace_back("zeros", zeros);
  // The same two at prices near the least normal number: the averages of
  // the ranges and changes (and of the closes, over the zeros) reach the
  // subnormal numbers within a few hundred bars and settle there.
  for (Bars* scaled : {&flat, &zeros}) {
    for (Series* column : {&scaled->high, &scaled->low, &scaled->close}) {
      for (double& x : *column) x *= 1e-306;
    }
  }
  out.emplace_back("tiny flat", flat);
  out.emplace_back("tiny zeros", zeros);
  out.emplace_back("ties", bars(n, 11 + n, Dirt::kTies));
  Bars huge;
  huge.close = huge_walk(n);
  huge.high = huge.close;
  huge.low = huge.close;
  for (std::size_t i = 0; i < n; ++i) huge.low[i] = -huge.low[i] * 0.5;
  out.emplace_back("huge", huge);
  out.emplace_back("scattered", bars(n, 13 + n, Dirt::kScattered));
  return out;
}

// Bars the power of three sees signals in: a tight range, a dip below it
// (or a spike above), a close back inside and a break through the other
// side, over and over at varying lengths, with noise and an occasional NaN
// or infinity.
Bars three_phase_bars(std::size_t n, std::uint64_t seed, bool dirty) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> noise(-0.05, 0.05);
  std::uniform_int_distribution<int> pick(0, 99);
  Bars b;
  double level = 100.0;
  std::size_t phase = 0;
  std::size_t tight = 8;
  int way = 1;
  for (std::size_t i = 0; i < n; ++i) {
    double close = level + noise(rng);
    double high = close + 0.05;
    double low = close - 0.05;
    if (phase == tight) {  // the false break
      if (way > 0) {
        low = level * 0.97;
      } else {
        high = level * 1.03;
      }
    } else if (phase == tight + 1) {  // back inside
      close = level;
    } else if (phase == tight + 2) {  // the break the other way
      close = level * (way > 0 ? 1.02 : 0.98);
      high = std::max(high, close);
      low = std::min(low, close);
      level = close;
      phase = 0;
      tight = 3 + static_cast<std::size_t>(pick(rng) % 24);
      way = pick(rng) % 2 == 0 ? 1 : -1;
      b.high.push_back(high);
      b.low.push_back(low);
      b.close.push_back(close);
      continue;
    }
    ++phase;
    if (dirty) {
      const int r = pick(rng);
      if (r == 0) high = NaN;
      if (r == 1) low = -inf;
      if (r == 2) close = inf;
    }
    b.high.push_back(high);
    b.low.push_back(low);
    b.close.push_back(close);
  }
  return b;
}

// K lines written by into(lines) over memory holding the marker.
template <class Target, std::size_t K, class Into>
auto written(std::size_t n, Into into) {
  std::array<Series, K> memory;
  std::array<double*, K> data{};
  for (std::size_t i = 0; i < K; ++i) {
    memory[i].assign(n, kMarker);
    data[i] = memory[i].data();
  }
  Lines<Target, K> lines(data, n);
  auto answer = into(lines);
  return std::pair{std::move(memory), std::move(answer)};
}

// A line written under the NaN rule against the series it stands for: the
// same bits where the series is finite, NaN elsewhere.
::testing::AssertionResult same_under_rule(const Series& got, const Series& want) {
  if (got.size() != want.size()) {
    return ::testing::AssertionFailure() << "length " << got.size() << ", expected " << want.size();
  }
  for (std::size_t i = 0; i < got.size(); ++i) {
    const bool ok = std::isfinite(want[i]) ? std::memcmp(&got[i], &want[i], sizeof(double)) == 0 : std::isnan(got[i]);
    if (!ok) return ::testing::AssertionFailure() << "index " << i << ": got " << got[i] << ", expected " << want[i];
  }
  return ::testing::AssertionSuccess();
}

template <class R>
::testing::AssertionResult same_error(const R& got, const R& want) {
  if (got.has_value() != want.has_value()) {
    return ::testing::AssertionFailure() << (got ? "a result" : got.error().message()) << " against "
                                         << (want ? "a result" : want.error().message());
  }
  if (!got && (got.error().code() != want.error().code() || got.error().message() != want.error().message())) {
    return ::testing::AssertionFailure() << got.error().message() << " against " << want.error().message();
  }
  return ::testing::AssertionSuccess();
}

// --- The definitions, from whole series ---------------------------------------

Result<volatility::TarselRibbonsResult> ribbons_definition(const Bars& b, const volatility::TarselRibbonsConfig& cfg) {
  if (auto e = check_equal_lengths({b.high, b.low, b.close})) return std::unexpected(std::move(*e));
  if (!all_finite({b.high, b.low, b.close})) return non_finite_error();
  const std::size_t p = cfg.period.value_or(20);
  const std::size_t ap = cfg.atr_period.value_or(14);
  const double m[3] = {cfg.s1_mult.value_or(1.5), cfg.s2_mult.value_or(2.5), cfg.s3_mult.value_or(3.5)};
  if (p == 0 || ap == 0) return fail(InvalidPeriod{0});
  for (double x : m) {
    if (!std::isfinite(x)) return computation_error("TarselRibbons multipliers must be finite");
  }
  for (double x : m) {
    if (x <= 0.0) return computation_error("TarselRibbons multipliers must be > 0");
  }
  const Series atr = rma_internal(tr_internal(b.high, b.low, b.close), ap);
  volatility::TarselRibbonsResult r;
  r.midline = ema_internal(b.close, p);
  const std::size_t n = b.close.size();
  for (Series* s : {&r.s1, &r.r1, &r.s2, &r.r2, &r.s3, &r.r3, &r.mid_upper, &r.mid_lower}) s->assign(n, NaN);
  for (std::size_t i = 0; i < n; ++i) {
    const double mid = r.midline[i];
    if (std::isnan(mid) || std::isnan(atr[i])) continue;
    r.r1[i] = mid + m[0] * atr[i];
    r.s1[i] = mid - m[0] * atr[i];
    r.r2[i] = mid + m[1] * atr[i];
    r.s2[i] = mid - m[1] * atr[i];
    r.r3[i] = mid + m[2] * atr[i];
    r.s3[i] = mid - m[2] * atr[i];
    r.mid_upper[i] = (r.r1[i] + mid) * 0.5;
    r.mid_lower[i] = (mid + r.s1[i]) * 0.5;
  }
  return r;
}

int side_of(double close, double mid) { return close > mid ? 1 : (close < mid ? -1 : 0); }

Result<momentum::TarselMomentumOscillatorResult> tmo_definition(const Bars& b,
                                                                const momentum::TarselMomentumOscillatorConfig& cfg) {
  if (auto e = check_equal_lengths({b.high, b.low, b.close})) return std::unexpected(std::move(*e));
  if (!all_finite({b.high, b.low, b.close})) return non_finite_error();
  const std::uint32_t p = cfg.period.value_or(20);
  const std::uint32_t fp = cfg.fast_period.value_or(10);
  const std::uint32_t sp = cfg.slow_period.value_or(30);
  const std::uint32_t rp = cfg.rsi_period.value_or(14);
  if (p == 0 || fp == 0 || sp == 0 || rp == 0) return fail(InvalidPeriod{0});
  const Series& c = b.close;
  const Series mid = ema_internal(c, p);
  const Series fast = ema_internal(c, fp);
  const Series slow = ema_internal(c, sp);
  const Series atr = rma_internal(tr_internal(b.high, b.low, c), p);
  const Series strength = momentum::rsi(c, momentum::RSIConfig{rp});
  const std::size_t n = c.size();
  momentum::TarselMomentumOscillatorResult r;
  for (Series* s : {&r.duration, &r.price_move, &r.separation, &r.level, &r.combined}) s->assign(n, NaN);
  bool active = false;
  std::size_t last_cross = 0;
  int side = 1;
  for (std::size_t i = 0; i < n; ++i) {
    if (std::isnan(mid[i])) continue;
    const int now = side_of(c[i], mid[i]);
    if (i > 0 && !std::isnan(mid[i - 1])) {
      const int before = side_of(c[i - 1], mid[i - 1]);
      if (now != 0 && before != now) {
        active = true;
        last_cross = i;
        side = now;
      }
    }
    r.duration[i] = 0.0;
    if (active) {
      const int dir = now != 0 ? now : side;
      r.duration[i] = std::min(static_cast<double>(i - last_cross) / (2.0 * p) * 100.0, 100.0) * dir;
    }
    const bool usable = !std::isnan(atr[i]) && atr[i] != 0.0;
    r.price_move[i] = usable ? clamp100((c[i] - mid[i]) / atr[i] * 10.0) : 0.0;
    if (!std::isnan(fast[i]) && !std::isnan(slow[i])) {
      const double gap = fast[i] - slow[i];
      r.separation[i] = clamp100(usable ? gap / atr[i] * 10.0 : gap);
    }
    if (!std::isnan(strength[i])) r.level[i] = clamp100((strength[i] - 50.0) * 2.0);
    double sum = 0.0;
    int count = 0;
    for (double x : {r.duration[i], r.price_move[i], r.separation[i], r.level[i]}) {
      if (std::isnan(x)) continue;
      sum += x;
      ++count;
    }
    if (count > 0) r.combined[i] = sum / count;
  }
  return r;
}

Result<volatility::ProjectionOscillatorResult> po_definition(const Bars& b, std::optional<std::uint32_t> period,
                                                             std::optional<std::uint32_t> smooth) {
  if (auto e = check_equal_lengths({b.high, b.low, b.close})) return std::unexpected(std::move(*e));
  if (b.high.empty()) return computation_error("Highs, lows, and closings arrays cannot be empty");
  const std::uint32_t p = period.value_or(14);
  if (p == 0) return fail(InvalidPeriod{0});
  const std::uint32_t s = smooth.value_or(3);
  if (s == 0) return fail(InvalidPeriod{0});
  const std::size_t n = b.high.size();
  std::vector<std::uint64_t> index(n);
  for (std::size_t i = 0; i < n; ++i) index[i] = i;
  namespace po = volatility::projection_oscillator;
  const auto high_lines = po::moving_least_square(p, index, b.high);
  const auto low_lines = po::moving_least_square(p, index, b.low);
  Series projected_high(n), projected_low(n);
  for (std::size_t i = 0; i < n; ++i) {
    projected_high[i] = high_lines[i].first * static_cast<double>(i) + b.high[i];
    projected_low[i] = low_lines[i].first * static_cast<double>(i) + b.low[i];
  }
  const Series upper = window_max(projected_high, p);
  const Series lower = window_min(projected_low, p);
  volatility::ProjectionOscillatorResult r;
  r.po_result.assign(n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    const double range = upper[i] - lower[i];
    if (std::isnan(upper[i]) || std::isnan(lower[i]) || !(std::fabs(range) > 1e-10)) continue;
    r.po_result[i] = (b.close[i] - lower[i]) * 100.0 / range;
  }
  r.spo_result = ema_internal(r.po_result, s);
  return r;
}

struct ThreeParams {
  std::optional<std::uint32_t> a;
  std::optional<double> threshold;
  std::optional<double> m;
  std::optional<std::uint32_t> b;
};

Result<Series> power_of_three_definition(const Bars& bars, const ThreeParams& q) {
  if (auto e = check_equal_lengths({bars.high, bars.low, bars.close})) return std::unexpected(std::move(*e));
  const std::size_t a = q.a.value_or(20);
  const double threshold = q.threshold.value_or(0.015);
  const double m = q.m.value_or(0.005);
  const std::size_t b = q.b.value_or(5);
  const std::size_t n = bars.high.size();
  Series out(n, 0.0);
  if (n <= a + b || threshold <= 0.0 || m < 0.0 || a == 0 || b == 0) return out;
  const Series acc_high = window_max(bars.high, a);
  const Series acc_low = window_min(bars.low, a);
  const Series man_high = window_max(bars.high, b);
  const Series man_low = window_min(bars.low, b);
  for (std::size_t i = a + b; i < n; ++i) {
    const double h = acc_high[i - b - 1];
    const double l = acc_low[i - b - 1];
    if (!std::isfinite(h) || !std::isfinite(l) || !(l > 0.0)) continue;
    const double mid = (h + l) * 0.5;
    if (mid <= 0.0 || h - l < 1e-9 || (h - l) / mid > threshold) continue;
    const double c1 = bars.close[i - 1];
    const double c0 = bars.close[i];
    if (man_low[i - 1] < (1.0 - m) * l && c1 > l && c1 <= h && c0 > h) {
      out[i] = 1.0;
    } else if (man_high[i - 1] > (1.0 + m) * h && c1 < h && c1 >= l && c0 < l) {
      out[i] = -1.0;
    }
  }
  return out;
}

}  // namespace

TEST(InPlaceVolatility, TarselRibbonsAsTheirDefinition) {
  namespace tr = volatility::tarsel_ribbons;
  using Cfg = volatility::TarselRibbonsConfig;
  using R = volatility::TarselRibbonsResult;
  constexpr std::array<Series R::*, 9> members{&R::midline, &R::s1, &R::r1, &R::s2, &R::r2,
                                               &R::s3, &R::r3, &R::mid_upper, &R::mid_lower};
  for (std::size_t n : in_place_lengths()) {
    const std::uint32_t len = static_cast<std::uint32_t>(n);
    // (period, atr period, multipliers): the defaults, ones, twos (averages
    // that decay fast), a period around the length, the largest periods,
    // multipliers whose bands overflow, and each refusal.
    const std::vector<Cfg> configs{
        Cfg{},
        Cfg{1, 1, 1.0, 2.0, 3.0},
        Cfg{2, 2, 0.5, 1e-300, 7.0},
        Cfg{len, len + 1, {}, {}, {}},
        Cfg{len + 1, len - 1 > 0 ? len - 1 : 1, {}, {}, {}},
        Cfg{4294967295u, 4294967295u, {}, {}, {}},
        Cfg{3, 5, 1e308, 1.7e308, 1.5},
        Cfg{0, 5, {}, {}, {}},
        Cfg{5, 0, {}, {}, {}},
        Cfg{5, 5, NaN, {}, {}},
        Cfg{5, 5, 1.0, {}, inf},
        Cfg{5, 5, 1.0, 0.0, {}},
        Cfg{5, 5, 1.0, 2.0, -3.0},
    };
    for (const auto& [kind, b] : bar_kinds(n)) {
      for (std::size_t c = 0; c < configs.size(); ++c) {
        SCOPED_TRACE("n=" + std::to_string(n) + " " + kind + " config " + std::to_string(c));
        const auto want = ribbons_definition(b, configs[c]);
        const auto got = tr::tarsel_ribbons(b.high, b.low, b.close, configs[c]);
        ASSERT_TRUE(same_error(got, want));
        const auto [lines, answer] = written<InPlaceFinite, 9>(
            n, [&](auto& l) { return tr::tarsel_ribbons_into(b.high, b.low, b.close, configs[c], l); });
        const auto pair = tr::tarsel_ribbons(b.high, b.low, b.close, configs[c], tr::RibbonLines::first_pair);
        ASSERT_EQ(answer.has_value(), !want.has_value());
        ASSERT_TRUE(same_error(pair, want));
        if (!want) {
          EXPECT_EQ(answer->message(), want.error().message());
          continue;
        }
        for (std::size_t k = 0; k < members.size(); ++k) {
          EXPECT_TRUE(same_bits((*got).*members[k], (*want).*members[k])) << "line " << k;
          EXPECT_TRUE(same_under_rule(lines[k], (*want).*members[k])) << "written line " << k;
          if (k < 3) {
            EXPECT_TRUE(same_bits((*pair).*members[k], (*want).*members[k])) << "first pair, line " << k;
          } else {
            EXPECT_TRUE(((*pair).*members[k]).empty()) << "first pair, line " << k;
          }
        }
      }
    }
  }
  // Unequal lengths: the length error comes first.
  const Bars b = bars(50, 3, Dirt::kSprinkled);
  const Series short_lows(b.low.begin(), b.low.end() - 1);
  const auto got = tr::tarsel_ribbons(b.high, short_lows, b.close, Cfg{0, 0, NaN, NaN, NaN});
  ASSERT_FALSE(got);
  EXPECT_TRUE(std::holds_alternative<LengthMismatch>(got.error().kind)) << got.error().message();
}

TEST(InPlaceVolatility, TarselMomentumOscillatorAsItsDefinition) {
  namespace t = momentum::tarsel_momentum_oscillator;
  using Cfg = momentum::TarselMomentumOscillatorConfig;
  using R = momentum::TarselMomentumOscillatorResult;
  constexpr std::array<Series R::*, 5> members{&R::duration, &R::price_move, &R::separation, &R::level, &R::combined};
  for (std::size_t n : in_place_lengths()) {
    const std::uint32_t len = static_cast<std::uint32_t>(n);
    // (period, fast, slow, rsi period): the defaults, ones (an RSI of
    // period 1 is undefined), twos (averages that decay fast), a fast
    // period over the slow one, periods around the length and the chunk, the
    // largest, and each zero.
    const std::vector<Cfg> configs{
        Cfg{},
        Cfg{1, 1, 1, 1},
        Cfg{2, 2, 3, 2},
        Cfg{3, 30, 10, 5},
        Cfg{len, len - 1 > 0 ? len - 1 : 1, len + 1, len},
        Cfg{len - 1 > 0 ? len - 1 : 1, 2, 4, len - 1 > 1 ? len - 1 : 2},
        Cfg{5, 479, 481, 480},
        Cfg{4294967295u, 4294967295u, 4294967295u, 4294967295u},
        Cfg{2, 4294967295u, 3, 2},
        Cfg{0, 1, 1, 1},
        Cfg{1, 0, 1, 1},
        Cfg{1, 1, 0, 1},
        Cfg{1, 1, 1, 0},
    };
    for (const auto& [kind, b] : bar_kinds(n)) {
      for (std::size_t c = 0; c < configs.size(); ++c) {
        SCOPED_TRACE("n=" + std::to_string(n) + " " + kind + " config " + std::to_string(c));
        const auto want = tmo_definition(b, configs[c]);
        const auto got = t::tarsel_momentum_oscillator(b.high, b.low, b.close, configs[c]);
        ASSERT_TRUE(same_error(got, want));
        const auto [lines, answer] = written<InPlaceFinite, 5>(
            n, [&](auto& l) { return t::tarsel_momentum_oscillator_into(b.high, b.low, b.close, configs[c], l); });
        ASSERT_EQ(answer.has_value(), !want.has_value());
        if (!want) {
          EXPECT_EQ(answer->message(), want.error().message());
          continue;
        }
        for (std::size_t k = 0; k < members.size(); ++k) {
          EXPECT_TRUE(same_bits((*got).*members[k], (*want).*members[k])) << "line " << k;
          EXPECT_TRUE(same_under_rule(lines[k], (*want).*members[k])) << "written line " << k;
        }
      }
    }
  }
  const Bars b = bars(50, 3, Dirt::kSprinkled);
  const Series short_closes(b.close.begin(), b.close.end() - 1);
  const auto got = t::tarsel_momentum_oscillator(b.high, b.low, short_closes, Cfg{0, 0, 0, 0});
  ASSERT_FALSE(got);
  EXPECT_TRUE(std::holds_alternative<LengthMismatch>(got.error().kind)) << got.error().message();
}

TEST(InPlaceVolatility, ProjectionOscillatorAsItsDefinition) {
  namespace po = volatility::projection_oscillator;
  using R = volatility::ProjectionOscillatorResult;
  constexpr std::array<Series R::*, 2> members{&R::po_result, &R::spo_result};
  for (std::size_t n : in_place_lengths()) {
    const std::uint32_t len = static_cast<std::uint32_t>(n);
    // (period, smooth): the defaults, ones, twos, windows past the folded
    // ones (a queue of indices), around the length and the chunk, the
    // largest, and each zero.
    const std::vector<std::pair<std::optional<std::uint32_t>, std::optional<std::uint32_t>>> params{
        {{}, {}}, {1, 1}, {2, 2}, {14, 3}, {5, 4}, {250, 9}, {len, len + 1}, {len + 1, len}, {481, 479},
        {4294967295u, 4294967295u}, {0, 3}, {3, 0}, {0, 0},
    };
    for (const auto& [kind, b] : bar_kinds(n)) {
      for (std::size_t c = 0; c < params.size(); ++c) {
        const auto [p, s] = params[c];
        SCOPED_TRACE("n=" + std::to_string(n) + " " + kind + " params " + std::to_string(c));
        const auto want = po_definition(b, p, s);
        const auto got = po::po(b.high, b.low, b.close, p, s);
        ASSERT_TRUE(same_error(got, want));
        const auto [lines, answer] =
            written<InPlaceFinite, 2>(n, [&](auto& l) { return po::po_into(b.high, b.low, b.close, p, s, l); });
        ASSERT_EQ(answer.has_value(), !want.has_value());
        if (!want) {
          EXPECT_EQ(answer->message(), want.error().message());
          continue;
        }
        for (std::size_t k = 0; k < members.size(); ++k) {
          EXPECT_TRUE(same_bits((*got).*members[k], (*want).*members[k])) << "line " << k;
          EXPECT_TRUE(same_under_rule(lines[k], (*want).*members[k])) << "written line " << k;
        }
      }
    }
  }
  const Series none;
  const auto empty = po::po(none, none, none, 0, 0);
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().message(), po::po(none, none, none).error().message());
  EXPECT_NE(empty.error().message().find("cannot be empty"), std::string::npos) << empty.error().message();
}

TEST(InPlaceVolatility, PowerOfThreeAsItsDefinition) {
  namespace pot = patterns::power_of_three;
  std::size_t signals = 0;
  for (std::size_t n : in_place_lengths()) {
    const std::uint32_t len = static_cast<std::uint32_t>(n);
    // (accumulation bars, threshold, manipulation threshold, manipulation
    // bars): the defaults, ones, short windows, windows past the folded
    // ones (a queue of indices), windows that just fit the length, the
    // largest, zeros, thresholds out of range and NaN.
    const std::vector<ThreeParams> params{
        {},
        {1, 0.05, 0.0, 1},
        {3, 0.02, 0.001, 2},
        {12, 0.01, 0.01, 1},
        {250, 0.5, 0.0, 200},
        {len > 3 ? len - 3 : 1, 0.5, 0.0, 2},
        {len > 3 ? len - 3 : 1, 0.5, 0.0, 3},
        {4294967295u, 1.0, 0.0, 4294967295u},
        {0, 0.05, 0.0, 2},
        {5, 0.05, 0.0, 0},
        {5, 0.0, 0.0, 2},
        {5, 0.05, -0.001, 2},
        {5, NaN, 0.0, 2},
        {5, 0.05, NaN, 2},
        {5, inf, 0.0, 2},
    };
    std::vector<std::pair<std::string, Bars>> kinds = bar_kinds(n);
    kinds.emplace_back("three phases", three_phase_bars(n, 17 + n, false));
    kinds.emplace_back("three phases, dirty", three_phase_bars(n, 19 + n, true));
    for (const auto& [kind, b] : kinds) {
      for (std::size_t c = 0; c < params.size(); ++c) {
        const ThreeParams& q = params[c];
        SCOPED_TRACE("n=" + std::to_string(n) + " " + kind + " params " + std::to_string(c));
        const auto want = power_of_three_definition(b, q);
        const auto got = pot::power_of_three(b.high, b.low, b.close, q.a, q.threshold, q.m, q.b);
        ASSERT_TRUE(same_error(got, want));
        Series line(n, kMarker);
        const auto answer =
            pot::power_of_three_into(b.high, b.low, b.close, q.a, q.threshold, q.m, q.b, std::span<double>(line));
        ASSERT_FALSE(answer.has_value());
        EXPECT_TRUE(same_bits(*got, *want));
        EXPECT_TRUE(same_bits(line, *want));
        signals += static_cast<std::size_t>(std::count_if(want->begin(), want->end(), [](double x) { return x != 0; }));
      }
    }
  }
  EXPECT_GT(signals, 1000u);  // the bars above do show the pattern
  const Bars b = bars(50, 3, Dirt::kClean);
  const Series short_lows(b.low.begin(), b.low.end() - 1);
  Series line(50, kMarker);
  const auto answer = pot::power_of_three_into(b.high, short_lows, b.close, 0, NaN, NaN, 0, std::span<double>(line));
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->message(), pot::power_of_three(b.high, short_lows, b.close).error().message());
  EXPECT_TRUE(std::holds_alternative<LengthMismatch>(answer->kind)) << answer->message();
}
