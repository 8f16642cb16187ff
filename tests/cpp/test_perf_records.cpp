// The record indicators written into caller memory (`..._into` over
// Lines<InPlaceFinite, K>, the road of the Python results) against the same indicators
// returning vectors: every line must hold the vector's values with each
// non-finite one written as NaN, bit for bit, and both must fail with the
// same error. Inputs carry NaN, infinities, signed zeros and values near the
// largest double (whose averages overflow), at lengths around the chunk size
// of the written lines and with periods from 0 to 4294967295.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "indicators/lines.hpp"
#include "indicators/momentum/ichimoku_cloud.hpp"
#include "indicators/momentum/macd.hpp"
#include "indicators/momentum/stochastic_oscillator.hpp"
#include "indicators/trend/adx.hpp"
#include "indicators/trend/aroon.hpp"
#include "indicators/trend/balance_of_power.hpp"
#include "indicators/trend/typical_price.hpp"
#include "indicators/trend/vortex.hpp"
#include "indicators/volatility/average_true_range.hpp"
#include "indicators/volatility/bollinger_bands.hpp"
#include "indicators/volatility/chandelier_exit.hpp"
#include "indicators/volatility/donchian_channel.hpp"
#include "indicators/volatility/keltner_channel.hpp"
#include "indicators/volatility/moving_standard_deviation.hpp"
#include "indicators/volatility/true_range.hpp"
#include "indicators/volume/accumulation_distribution.hpp"
#include "random_series.hpp"

using namespace indicators_core;
using namespace test_data;

namespace {

::testing::AssertionResult written_as_plain_numbers(const std::vector<double>& got, const Series& want) {
  if (got.size() != want.size()) return ::testing::AssertionFailure() << "length " << got.size();
  for (std::size_t i = 0; i < got.size(); ++i) {
    const bool ok = std::isfinite(want[i]) ? std::memcmp(&got[i], &want[i], sizeof(double)) == 0 : std::isnan(got[i]);
    if (!ok) return ::testing::AssertionFailure() << "index " << i << ": got " << got[i] << ", vector " << want[i];
  }
  return ::testing::AssertionSuccess();
}

// Runs into() over fresh lines (filled with a marker, so that an unwritten
// value shows) and compares every line with the series `members` of the
// record that vectors() returns, or the two errors.
template <std::size_t K, class Into, class Vectors, class R = typename std::invoke_result_t<Vectors>::value_type>
void expect_same(std::size_t n, Into into, Vectors vectors, std::array<Series R::*, K> members,
                 const std::string& label) {
  std::array<std::vector<double>, K> memory;
  std::array<double*, K> data{};
  for (std::size_t i = 0; i < K; ++i) {
    memory[i].assign(n, 12345.0);
    data[i] = memory[i].data();
  }
  Lines<InPlaceFinite, K> lines(data, n);
  const auto got = into(lines);
  const auto want = vectors();
  ASSERT_EQ(!got.has_value(), want.has_value()) << label;
  if (!want) {
    EXPECT_EQ(got->message(), want.error().message()) << label;
    return;
  }
  for (std::size_t i = 0; i < K; ++i) {
    EXPECT_TRUE(written_as_plain_numbers(memory[i], (*want).*members[i])) << label << ", line " << i;
  }
}

}  // namespace

TEST(RecordLines, RecordIndicatorsAsTheirVectors) {
  for (std::size_t n : lengths()) {
    for (bool dirty : {false, true}) {
      const Bars b = bars(n, 11 + n, dirty ? Dirt::kScattered : Dirt::kClean);
      for (std::uint32_t p : periods(n)) {
        const std::string label = "n=" + std::to_string(n) + " p=" + std::to_string(p) + (dirty ? " dirty" : "");
        namespace vol = volatility;
        const vol::ATRConfig atr_cfg{p};
        expect_same<2>(
            n, [&](auto& l) { return vol::average_true_range::atr_into(b.high, b.low, b.close, atr_cfg, l); },
            [&] {
              return vol::average_true_range::atr(b.high, b.low, b.close, atr_cfg);
            },
            {&vol::ATRResult::tr_line, &vol::ATRResult::atr_line},
            "atr " + label);
        expect_same<2>(
            n, [&](auto& l) { return trend::vortex::vortex_into(b.high, b.low, b.close, p, l); },
            [&] { return trend::vortex::vortex(b.high, b.low, b.close, p); },
            {&trend::vortex::VortexResult::plus, &trend::vortex::VortexResult::minus}, "vortex " + label);
        const trend::adx::ADXConfig adx_cfg{p};
        expect_same<3>(
            n, [&](auto& l) { return trend::adx::adx_into(b.high, b.low, b.close, adx_cfg, l); },
            [&] {
              return trend::adx::adx(b.high, b.low, b.close, adx_cfg);
            },
            {&trend::adx::ADXResult::plus_di, &trend::adx::ADXResult::minus_di, &trend::adx::ADXResult::adx},
            "adx " + label);
        expect_same<2>(
            n, [&](auto& l) { return vol::chandelier_exit::ce_into(b.high, b.low, b.close, p, l); },
            [&] { return vol::chandelier_exit::ce(b.high, b.low, b.close, p); },
            {&vol::CEResult::long_stop, &vol::CEResult::short_stop}, "chandelier " + label);
        expect_same<3>(
            n, [&](auto& l) { return vol::keltner_channel::kc_into(b.high, b.low, b.close, p, l); },
            [&] { return vol::keltner_channel::kc(b.high, b.low, b.close, p); },
            {&vol::BBResult::upper, &vol::BBResult::middle, &vol::BBResult::lower}, "keltner " + label);
        if (p != 4294967295u) {  // the moving extremes hold a window of p bars
          const trend::aroon::AroonConfig aroon_cfg{p};
          expect_same<2>(
              n, [&](auto& l) { return trend::aroon::aroon_into(b.high, b.low, aroon_cfg, l); },
              [&] {
                return trend::aroon::aroon(b.high, b.low, aroon_cfg);
              },
              {&trend::aroon::AroonResult::up, &trend::aroon::AroonResult::down},
              "aroon " + label);
        }
        for (const Series& values : {b.close, huge_walk(n)}) {
          const vol::BBConfig bb_cfg{p, 2.0};
          expect_same<3>(
              n, [&](auto& l) { return vol::bollinger_bands::bb_into(values, bb_cfg, l); },
              [&] {
                return vol::bollinger_bands::bb(values, bb_cfg);
              },
              {&vol::BBResult::upper, &vol::BBResult::middle, &vol::BBResult::lower},
              "bollinger " + label);
          expect_same<3>(
              n, [&](auto& l) { return vol::donchian_channel::dc_into(values, p, l); },
              [&] { return vol::donchian_channel::dc(values, p); },
              {&vol::BBResult::upper, &vol::BBResult::middle, &vol::BBResult::lower}, "donchian " + label);
        }
      }
    }
  }
}

// +DI overflowing to infinity: bar 2 moves up by 1e300 with a true range of
// 1e-300 (its previous high lies far below its close), and flat bars follow,
// where both averages shrink alike and their quotient stays out of range
// until the range's average underflows to 0: for about 75 bars with p = 2,
// past the first chunk of the written lines with p = 14. The lines must
// hold NaN there, in the first p bars and where the steps of the average
// (from bar p on) wrote the values.
TEST(RecordLines, AdxInfiniteDirectionalIndicatorsAreWrittenAsNaN) {
  const std::size_t n = 2 * kChunkValues + 140;
  Series high(n, 0.0), low(n, 0.0), close(n, 0.0);
  high[0] = low[0] = close[0] = -1e300;
  high[1] = low[1] = -1e300;
  high[2] = 1e-300;
  // Each period with a bar past the first chunk's warm-up still infinite.
  for (const auto& [p, infinite_at] : {std::pair{2u, std::size_t{60}}, std::pair{14u, kChunkValues + 5}}) {
    const trend::adx::ADXConfig cfg{p};
    const auto vectors = trend::adx::adx(high, low, close, cfg);
    ASSERT_TRUE(vectors.has_value());
    ASSERT_TRUE(std::isinf(vectors->plus_di[2]) && std::isinf(vectors->plus_di[infinite_at])) << "p=" << p;
    expect_same<3>(
        n, [&](auto& l) { return trend::adx::adx_into(high, low, close, cfg, l); },
        [&] { return trend::adx::adx(high, low, close, cfg); },
        {&trend::adx::ADXResult::plus_di, &trend::adx::ADXResult::minus_di, &trend::adx::ADXResult::adx},
        "adx p=" + std::to_string(p));
  }
}

// The lines whose bars are computed apart, on several threads once the pass
// is long enough (about 2 MiB of inputs and output: 65,536 bars for three
// inputs), and the A/D line, whose flows are: every range holds what the
// vector holds, and a NaN in any range (first bar, a range's edge, the
// middle, the last bar) fails the call as it fails the vector; huge values
// overflow in one range only.
TEST(RecordLines, BarsComputedApartAsTheirVectors) {
  using trend::balance_of_power::balance_of_power;
  using trend::balance_of_power::balance_of_power_into;
  using trend::typical_price::typical_price;
  using trend::typical_price::typical_price_into;
  using volatility::true_range::tr;
  using volatility::true_range::tr_into;
  using volume::accumulation_distribution;
  using volume::accumulation_distribution_into;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (std::size_t n : {std::size_t{65535}, std::size_t{65536}, std::size_t{300001}, std::size_t{1000003}}) {
    const Bars clean = bars(n, 7 + n, Dirt::kClean);
    const Series opens = walk(n, 3 + n, Dirt::kClean);
    for (const std::size_t at : {std::size_t{0}, std::size_t{1}, n / 8, n / 2 + 1, n - 1, n}) {
      Bars b = clean;
      const std::string label = "n=" + std::to_string(n) + ", NaN at " + std::to_string(at);
      if (at < n) b.close[at] = nan;
      // Overflowing sums and ranges near bar 3n/4.
      for (std::size_t i = 3 * n / 4; i < 3 * n / 4 + 9; ++i) {
        b.high[i] = 1.7e308;
        b.low[i] = -1.7e308;
      }
      Series got(n, 12345.0);
      const auto tp_error = typical_price_into(b.high, b.low, b.close, got);
      const auto tp_want = typical_price(b.high, b.low, b.close);
      ASSERT_EQ(!tp_error.has_value(), tp_want.has_value()) << "typical price, " << label;
      if (tp_want) {
        EXPECT_TRUE(same_bits(got, *tp_want)) << "typical price, " << label;
      }
      std::fill(got.begin(), got.end(), 12345.0);
      ASSERT_FALSE(balance_of_power_into(opens, b.high, b.low, b.close, got).has_value()) << label;
      EXPECT_TRUE(same_bits(got, *balance_of_power(opens, b.high, b.low, b.close))) << "balance of power, " << label;
      std::fill(got.begin(), got.end(), 12345.0);
      accumulation_distribution_into(b.high, b.low, b.close, b.volume, got);
      EXPECT_TRUE(same_bits(got, accumulation_distribution(b.high, b.low, b.close, b.volume))) << "A/D, " << label;
      std::vector<double> line(n, 12345.0);
      Lines<InPlaceFinite> lines(line);
      const auto tr_error = tr_into(b.high, b.low, b.close, lines);
      const auto tr_want = tr(b.high, b.low, b.close);
      ASSERT_EQ(!tr_error.has_value(), tr_want.has_value()) << "true range, " << label;
      if (tr_want) {
        EXPECT_TRUE(written_as_plain_numbers(line, *tr_want)) << "true range, " << label;
      }
    }
  }
}

TEST(RecordLines, MacdAndStochasticAsTheirVectors) {
  for (std::size_t n : lengths()) {
    for (bool dirty : {false, true}) {
      const Bars b = bars(n, 29 + n, dirty ? Dirt::kScattered : Dirt::kClean);
      for (std::uint32_t p : periods(n)) {
        const std::string label = "n=" + std::to_string(n) + " p=" + std::to_string(p) + (dirty ? " dirty" : "");
        // Non-finite input is refused; near-largest values overflow.
        for (const Series& values : {b.close, huge_walk(n)}) {
          for (const momentum::MACDConfig cfg :
               {momentum::MACDConfig{p, 26, 9}, momentum::MACDConfig{3, p, 2}, momentum::MACDConfig{12, 26, p}}) {
            expect_same<3>(
                n, [&](auto& l) { return momentum::macd_into(values, cfg, l); },
                [&] {
                  return momentum::macd(values, cfg);
                },
                {&momentum::MACDResult::macd, &momentum::MACDResult::signal, &momentum::MACDResult::histogram},
                "macd " + label);
          }
        }
        for (const std::uint32_t dp : {0u, 1u, 3u, 8u, p}) {
          const momentum::StochConfig cfg{p, dp};
          // Closes near the largest double make %K infinite, which must
          // leave the %D window as it entered it.
          Series closes = b.close;
          for (std::size_t i = 0; i < n; i += 7) closes[i] = 1e307;
          expect_same<2>(
              n,
              [&](auto& l) {
                momentum::stochastic_oscillator_into(b.high, b.low, closes, cfg, l);
                return std::optional<IndicatorError>{};
              },
              [&] { return Result<momentum::StochResult>(momentum::stochastic_oscillator(b.high, b.low, closes, cfg)); },
              {&momentum::StochResult::k, &momentum::StochResult::d},
              "stochastic " + label + " d=" + std::to_string(dp));
        }
      }
    }
  }
}

TEST(RecordLines, TrueRangeAsItsVector) {
  // Clean bars, dirty ones (refused at their first non-finite value, in the
  // first bar or in any chunk), bars whose ranges overflow to infinity (NaN
  // in the line) and a short closing series.
  namespace tr = volatility::true_range;
  for (std::size_t n : lengths()) {
    for (bool dirty : {false, true}) {
      const Bars b = bars(n, 83 + n, dirty ? Dirt::kScattered : Dirt::kClean);
      const Series highs = huge_walk(n);
      Series lows = highs;
      for (double& x : lows) x = -x;
      const Series short_close(n == 0 ? 0 : n - 1, 1.0);
      const std::array<std::array<const Series*, 3>, 3> inputs{
          {{&b.high, &b.low, &b.close}, {&highs, &lows, &b.close}, {&b.high, &b.low, &short_close}}};
      for (const auto& [h, l, c] : inputs) {
        const std::string label = "n=" + std::to_string(n) + (dirty ? " dirty" : "");
        std::vector<double> line(n, 12345.0);
        std::array<double*, 1> data{line.data()};
        Lines<InPlaceFinite> out(data, n);
        const auto got = tr::tr_into(*h, *l, *c, out);
        const auto want = tr::tr(*h, *l, *c);
        ASSERT_EQ(!got.has_value(), want.has_value()) << label;
        if (!want) {
          EXPECT_EQ(got->message(), want.error().message()) << label;
          continue;
        }
        EXPECT_TRUE(written_as_plain_numbers(line, *want)) << label;
      }
    }
  }
}

TEST(RecordLines, MovingDeviationWrittenInPlaceAsItsVector) {
  // One line, no rule: the values (infinities of overflowing windows
  // included) keep their bits.
  namespace vol = volatility;
  for (std::size_t n : lengths()) {
    for (bool dirty : {false, true}) {
      const Bars b = bars(n, 47 + n, dirty ? Dirt::kScattered : Dirt::kClean);
      for (std::uint32_t p : periods(n)) {
        for (const Series& values : {b.close, huge_walk(n)}) {
          const std::string label = "n=" + std::to_string(n) + " p=" + std::to_string(p) + (dirty ? " dirty" : "");
          std::vector<double> line(n, 12345.0);
          const auto got = vol::moving_standard_deviation::mstd_into(values, vol::MSTDConfig{p}, line);
          const auto want = vol::moving_standard_deviation::mstd(values, vol::MSTDConfig{p});
          ASSERT_EQ(!got.has_value(), want.has_value()) << label;
          if (!want) {
            EXPECT_EQ(got->message(), want.error().message()) << label;
            continue;
          }
          ASSERT_EQ(line.size(), want->size()) << label;
          for (std::size_t i = 0; i < n; ++i) {
            ASSERT_TRUE(same_value(line[i], (*want)[i])) << label << ", index " << i;
          }
        }
      }
    }
  }
}

// Ichimoku's five lines from one pass, written in place and as vectors,
// against the lines built one at a time from their definition: the three
// window midpoints, leading span A from the base and conversion lines (0
// until both windows are full, whichever is longer, and where the base line
// is exactly 0), the closes shifted back (0 past the
// end). Short windows are folded and long ones queued; the lagging shift
// reaches past the end.
TEST(RecordLines, IchimokuLinesAsTheirDefinition) {
  struct Periods {
    std::uint32_t short_p, medium, long_p, close;
  };
  for (std::size_t n : lengths()) {
    if (n == 0) continue;
    for (bool dirty : {false, true}) {
      const Bars b = bars(n, 31 + n, dirty ? Dirt::kScattered : Dirt::kClean);
      for (const Periods p : {Periods{9, 26, 52, 26}, Periods{1, 2, 3, 0}, Periods{3, 1, 250, 7},
                              Periods{7, 33, 1, static_cast<std::uint32_t>(n)}, Periods{200, 14, 193, 4294967295u}}) {
        const std::string label = "n=" + std::to_string(n) + " long=" + std::to_string(p.long_p) +
                                  " close=" + std::to_string(p.close) + (dirty ? " dirty" : "");
        const momentum::IchimokuCloudConfig config{p.short_p, p.medium, p.long_p, p.close};
        const Series tenkan = momentum::average_price_reducer(b.high, b.low, p.short_p);
        const Series kijun = momentum::average_price_reducer(b.high, b.low, p.medium);
        const Series span_b = momentum::average_price_reducer(b.high, b.low, p.long_p);
        Series span_a(n, 0.0);
        Series lagging(n, 0.0);
        for (std::size_t i = 0; i < n; ++i) {
          const bool both = i + 1 >= std::max(p.short_p, p.medium) && p.short_p <= n && p.medium <= n;
          if (both && kijun[i] != 0.0) span_a[i] = (kijun[i] + tenkan[i]) * 0.5;
          if (p.close < n && i + p.close < n) lagging[i] = b.close[i + p.close];
        }

        const auto cloud = momentum::ichimoku_cloud(b.high, b.low, b.close, config);
        EXPECT_TRUE(same_bits(cloud.tenkan, tenkan)) << label;
        EXPECT_TRUE(same_bits(cloud.kijun, kijun)) << label;
        EXPECT_TRUE(same_bits(cloud.ssa.tail, span_a)) << label;
        EXPECT_TRUE(same_bits(cloud.ssb.tail, span_b)) << label;
        EXPECT_TRUE(same_bits(cloud.lagging_span, lagging)) << label;
        EXPECT_EQ(cloud.ssa.lead, p.medium) << label;
        EXPECT_EQ(cloud.ssb.lead, p.medium) << label;
        EXPECT_EQ(momentum::ichimoku_lead(config), p.medium) << label;

        std::array<std::vector<double>, 5> memory;
        std::array<double*, 5> data{};
        for (std::size_t i = 0; i < 5; ++i) {
          memory[i].assign(n, 12345.0);
          data[i] = memory[i].data();
        }
        Lines<InPlaceFinite, 5> lines(data, n);
        momentum::ichimoku_cloud_into(b.high, b.low, b.close, config, lines);
        const std::array<const Series*, 5> want{&tenkan, &kijun, &span_a, &span_b, &lagging};
        for (std::size_t i = 0; i < 5; ++i) {
          EXPECT_TRUE(written_as_plain_numbers(memory[i], *want[i])) << label << ", line " << i;
        }
      }
    }
  }
}
