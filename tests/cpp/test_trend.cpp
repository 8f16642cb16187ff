// Trend indicator cores: the errors and records that the strategies see and
// the Python functions rule out before calling.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/json.hpp"
#include "indicators/trend/trend.hpp"

using namespace indicators_core;
using namespace indicators_core::trend;
using velmora_core::JsonArray;
using velmora_core::JsonObject;
using velmora_core::JsonValue;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

const std::vector<double> kOne = {1.0};
const std::vector<double> kTwo = {1.0, 2.0};
const std::vector<double> kThree = {1.0, 2.0, 3.0};

// Turns a Result into its error text, or "<ok>" when it holds a value, so an EXPECT_EQ against an
// error message fails with a readable "<ok>" if the call unexpectedly succeeds.
template <class T>
std::string message_of(const Result<T>& r) {
  return r ? std::string("<ok>") : r.error().message();
}

// Builds the expected length-mismatch text: index is the zero-based position of the offending
// argument and expected is the length of the first argument, e.g. vwma(kThree, kTwo) gives index
// 1, length 2, expected 3.
std::string mismatch(int index, int len, int expected) {
  return "Arrays must have equal length: Array at index " + std::to_string(index) + " has length " +
         std::to_string(len) + ", expected " + std::to_string(expected);
}

}  // namespace

// The first argument always sets the expected length, and the error names the first later argument
// that differs, so swapping which array is short moves the reported index.
TEST(TrendCore, LengthMismatchDetails) {
  EXPECT_EQ(message_of(adx::adx(kTwo, kOne, kTwo)), mismatch(1, 1, 2));
  EXPECT_EQ(message_of(adx::adx(kTwo, kTwo, kOne)), mismatch(2, 1, 2));
  EXPECT_EQ(message_of(aroon::aroon(kTwo, kThree)), mismatch(1, 3, 2));
  EXPECT_EQ(message_of(vortex::vortex(kTwo, kTwo, kOne)), mismatch(2, 1, 2));
  EXPECT_EQ(message_of(cci::cci(kTwo, kTwo, kThree)), mismatch(2, 3, 2));
  EXPECT_EQ(message_of(balance_of_power::balance_of_power(kTwo, kTwo, kTwo, kOne)), mismatch(3, 1, 2));
  EXPECT_EQ(message_of(typical_price::typical_price(kTwo, kOne, kTwo)), mismatch(1, 1, 2));
  EXPECT_EQ(message_of(parabolic_sar::parabolic_sar(kTwo, kOne, kTwo)), mismatch(1, 1, 2));
  EXPECT_EQ(message_of(parabolic_sar::parabolic_sar(kTwo, kTwo, kOne)), mismatch(2, 1, 2));
  EXPECT_EQ(message_of(super_trend::super_trend(kTwo, kTwo, kThree)), mismatch(2, 3, 2));
  EXPECT_EQ(message_of(vwma::vwma(kThree, kTwo)), mismatch(1, 2, 3));
  EXPECT_EQ(message_of(random_index::random_index(kTwo, kTwo, kOne)), mismatch(2, 1, 2));
  EXPECT_EQ(message_of(mass_index::mass_index(kTwo, kOne)), mismatch(1, 1, 2));
}

// Empty input splits the cores into three groups: a dedicated empty-array error, adx's bar-count
// error (15 is the default requirement, one more than its period by the rule tested below), and
// cores that succeed with empty output.
TEST(TrendCore, EmptyInputs) {
  const std::vector<double> none;
  EXPECT_EQ(message_of(vortex::vortex(none, kTwo, kOne)), "Arrays cannot be empty");
  EXPECT_EQ(message_of(vwma::vwma(none, none)), "Arrays cannot be empty");
  EXPECT_EQ(message_of(adx::adx(none, none, none)), "Not enough data points. Need at least 15, got 0");
  EXPECT_EQ(message_of(chande_forecast_oscillator::chande_forecast_oscillator(none)), "Array cannot be empty");

  auto a = aroon::aroon(none, none);
  ASSERT_TRUE(a);
  EXPECT_TRUE(a->up.empty() && a->down.empty());
  auto p = parabolic_sar::parabolic_sar(none, none, none);
  ASSERT_TRUE(p);
  EXPECT_TRUE(p->trends.empty() && p->psar_result.empty());
  auto s = super_trend::super_trend(none, none, none);
  ASSERT_TRUE(s);
  EXPECT_TRUE(s->super_trend.empty() && s->direction.empty());
  // The braced list needs every call here to return the same Result type; each must succeed and
  // hold an empty series.
  for (auto r : {cci::cci(none, none, none), typical_price::typical_price(none, none, none), linreg::linreg(none),
                 hma::hma(none), alma::alma(none), kama::kama(none),
                 absolute_price_oscillator::absolute_price_oscillator(none)}) {
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->empty());
  }
  // er_internal and since return a bare series, not a Result, so they have no error path and are
  // checked directly.
  EXPECT_TRUE(kaufman_efficiency_ratio::er_internal(none, 3).empty());
  EXPECT_TRUE(since::since(none).empty());
}

// hma is called with period 1 yet must report "got 0", so this text does not always echo the
// argument passed.
TEST(TrendCore, PeriodErrors) {
  const std::string zero = "Period must be greater than 0, got 0";
  EXPECT_EQ(message_of(hma::hma(kThree, 1)), zero);
  EXPECT_EQ(message_of(dema::dema(kThree, 0)), zero);
  EXPECT_EQ(message_of(tema::tema(kThree, 0)), zero);
  EXPECT_EQ(message_of(tma::tma(kThree, 0)), zero);
  EXPECT_EQ(message_of(trix::trix(kThree, 0)), zero);
  EXPECT_EQ(message_of(alma::alma(kThree, alma::ALMAConfig{0u, std::nullopt, std::nullopt})), zero);
  EXPECT_EQ(message_of(kama::kama(kThree, kama::KAMAConfig{std::nullopt, std::nullopt, 0u})), zero);
  EXPECT_EQ(message_of(linreg::linreg(kThree, linreg::LinRegConfig{0u, std::nullopt})), zero);
  EXPECT_EQ(message_of(cci::cci(kThree, kThree, kThree, cci::CCIConfig{.period = 0})), zero);
  EXPECT_EQ(message_of(adx::adx(kThree, kThree, kThree, adx::ADXConfig{.period = 0})), zero);
  EXPECT_EQ(message_of(absolute_price_oscillator::absolute_price_oscillator(kThree, 3, 0)), zero);
  // Outside the domain of the running average and of the exponential stage.
  EXPECT_EQ(message_of(super_trend::super_trend(kThree, kThree, kThree, 0)), zero);
  EXPECT_EQ(message_of(mass_index::mass_index(kThree, kThree, 0)), zero);
  // Period first, then finiteness.
  const std::vector<double> bad = {1.0, kNaN};
  EXPECT_EQ(message_of(dema::dema(bad, 0)), zero);
  EXPECT_EQ(message_of(dema::dema(bad, 2)), "Input contains a non-finite value (NaN or Infinity)");
}

// The requirement is period plus one bars; the maximum 32-bit period must give 4294967296, so the
// sum must not wrap to 0.
TEST(TrendCore, AdxNeedsMoreBarsThanThePeriod) {
  EXPECT_EQ(message_of(adx::adx(kThree, kThree, kThree, adx::ADXConfig{.period = 3})),
            "Not enough data points. Need at least 4, got 3");
  EXPECT_EQ(message_of(adx::adx(kThree, kThree, kThree, adx::ADXConfig{.period = 4294967295u})),
            "Not enough data points. Need at least 4294967296, got 3");
  // Three bars meet period 2's requirement of 3, the smallest passing case.
  EXPECT_TRUE(adx::adx(kThree, kThree, kThree, adx::ADXConfig{.period = 2}));
}

// Both arrays have length 2, so the only check that can fail is the infinite close.
TEST(TrendCore, VwmaChecksFinitenessBeforeEmptiness) {
  const std::vector<double> closes = {1.0, kInf};
  EXPECT_EQ(message_of(vwma::vwma(closes, kTwo)), "Input contains a non-finite value (NaN or Infinity)");
}

TEST(TrendCore, SuperTrendDirectionsAreIntegers) {
  const std::vector<double> flat = {1.0, 1.0, 1.0, 1.0};
  auto r = super_trend::super_trend(flat, flat, flat, 2);
  ASSERT_TRUE(r);
  // On a flat series the first bar has direction 0 and band 0.0; from bar 1 on the direction is -1
  // and the band sits at the flat price 1.0.
  EXPECT_EQ(r->direction, (std::vector<std::int32_t>{0, -1, -1, -1}));
  EXPECT_EQ(r->super_trend, (Series{0.0, 1.0, 1.0, 1.0}));
}

TEST(TrendCore, ParabolicSarFactorSequence) {
  // Falling from bar 1 on: the stop follows the extreme low with the factor
  // 0.02, 0.04, ... and keeps growing past 0.2 by less than one step.
  std::vector<double> highs;
  for (int i = 0; i < 16; ++i) highs.push_back(100.0 - i);
  std::vector<double> lows;
  std::vector<double> closes;
  for (double h : highs) {
    lows.push_back(h - 1.0);
    closes.push_back(h - 0.9);
  }
  auto r = parabolic_sar::parabolic_sar(highs, lows, closes);
  ASSERT_TRUE(r);
  // Reference model: the stop starts at the first high (100) and the extreme at the first low
  // (99). At bar 1 the raw value 100 - 1 * 0.02 = 99.98 is lifted to the previous high 100.
  double sar = highs[0];
  double ep = lows[0];
  double af = 0.02;
  for (std::size_t i = 1; i < highs.size(); ++i) {
    const double raw = sar - (sar - ep) * af;
    // The stop may never sit below the high of the previous bar, nor, from bar 2, of the bar
    // before that.
    sar = std::fmax(raw, highs[i - 1]);
    if (i >= 2) sar = std::fmax(sar, highs[i - 2]);
    EXPECT_EQ(r->psar_result[i], sar) << i;
    EXPECT_EQ(r->trends[i], -1) << i;
    // The factor grows only while below 0.2; in floating point ten steps of 0.02 sum to just under
    // 0.2, so an eleventh step runs.
    if (af < 0.2) af = af + 0.02;
    // Every bar makes a new low here, so the extreme point is simply this bar's low.
    ep = lows[i];
  }
  // The fifteen-bar loop runs long enough to pin that eleventh step: the factor ends at
  // 0.21999999999999997, not 0.2.
  EXPECT_EQ(af, 0.21999999999999997);
}

TEST(TrendCore, KaufmanRatio) {
  const std::vector<double> v = {1.0, 2.0, 1.0, 3.0, 4.0};
  // Period 0 yields a ratio of zero on every bar rather than an error.
  const Series zero = kaufman_efficiency_ratio::er_internal(v, 0);
  for (double x : zero) EXPECT_EQ(x, 0.0);
  const Series two = kaufman_efficiency_ratio::er_internal(v, 2);
  // With period 2 the first two bars have no full window and are NaN. Bar 2 sees 1,2,1: net move
  // 0, so 0. Bar 3 sees 2,1,3: net 1 over path 1+2, so 1/3. Bar 4 sees 1,3,4: net 3 over path 3,
  // so 1.
  EXPECT_TRUE(std::isnan(two[0]) && std::isnan(two[1]));
  EXPECT_EQ(two[2], 0.0);
  EXPECT_DOUBLE_EQ(two[3], 1.0 / 3.0);
  EXPECT_EQ(two[4], 1.0);
}

TEST(TrendCore, LinregExtrapolatesBeyondTheWindow) {
  const std::vector<double> v = {1.0, 2.0, 4.0};
  // slope −1.5 per bar back from the newest, value 23/6 at the newest bar
  auto at = [&](std::uint32_t offset) { return (*linreg::linreg(v, linreg::LinRegConfig{3, offset}))[2]; };
  EXPECT_DOUBLE_EQ(at(2), 23.0 / 6.0);
  EXPECT_DOUBLE_EQ(at(3), 23.0 / 6.0 + 1.5);
  // The largest 32-bit offset checks that offset minus 2 is taken without unsigned wraparound.
  EXPECT_DOUBLE_EQ(at(4294967295u), 23.0 / 6.0 + 1.5 * (4294967295.0 - 2.0));
}

// ---------------------------------------------------------------------------
// Market trend classifier

namespace {

using trend_classifier::MarketBar;

std::vector<MarketBar> bars_of(const std::vector<double>& closes) {
  std::vector<MarketBar> out;
  // Fields run timestamp, open, high, low, close, volume; every price is set to the close and
  // timestamp and volume stay unset.
  for (double c : closes) out.push_back(MarketBar{std::nullopt, c, c, c, c, std::nullopt});
  return out;
}

JsonValue bar_object(std::initializer_list<std::pair<const char*, JsonValue>> entries) {
  JsonObject o;
  for (const auto& [k, v] : entries) o.emplace(k, v);
  return JsonValue(std::move(o));
}

}  // namespace

TEST(TrendClassifier, RefusesNonFiniteCloses) {
  for (double bad : {kNaN, kInf, -kInf}) {
    std::vector<double> closes(12, 100.0);
    closes[5] = bad;
    // A single non-finite close among twelve bars is refused with the shared finiteness error.
    EXPECT_EQ(message_of(trend_classifier::classify_market_trend(bars_of(closes))),
              "Input contains a non-finite value (NaN or Infinity)");
    // also below the bar count that would give the neutral result
    EXPECT_FALSE(trend_classifier::classify_market_trend(bars_of({1.0, bad})));
  }
}

TEST(TrendClassifier, NeutralAndTexts) {
  // Three bars get fixed values rather than a measurement: change stays 0.0 although the close
  // triples from 1 to 3.
  auto r = trend_classifier::classify_market_trend(bars_of({1.0, 2.0, 3.0}));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->regime, trend_classifier::MarketRegime::SidewaysMedium);
  EXPECT_EQ(r->change, 0.0);
  EXPECT_EQ(r->intensity, 0.5);
  EXPECT_EQ(r->confidence, 0.3);

  using trend_classifier::MarketRegime;
  using trend_classifier::TrendDirection;
  using trend_classifier::VolatilityLevel;
  EXPECT_EQ(trend_classifier::regime_of(TrendDirection::Bullish, VolatilityLevel::Low), MarketRegime::BullishLow);
  EXPECT_EQ(trend_classifier::regime_of(TrendDirection::Bearish, VolatilityLevel::High), MarketRegime::BearishHigh);
  EXPECT_EQ(trend_classifier::regime_of(TrendDirection::Sideways, VolatilityLevel::Medium),
            MarketRegime::SidewaysMedium);
  EXPECT_EQ(trend_classifier::text(MarketRegime::BearishMedium), "bearish-medium");
  EXPECT_EQ(trend_classifier::text(MarketRegime::SidewaysHigh), "sideways-high");
}

TEST(TrendClassifier, ReadsBars) {
  // The object form accepts the integer timestamp 5 and reads it as the double 5.0.
  auto full = trend_classifier::read_market_bar(bar_object(
      {{"timestamp", JsonValue(5)}, {"open", 1.0}, {"high", 2.0}, {"low", 0.5}, {"close", 1.5}, {"volume", 7.0}}));
  ASSERT_TRUE(full);
  EXPECT_EQ(full->timestamp, 5.0);
  EXPECT_EQ(full->open, 1.0);
  EXPECT_EQ(full->high, 2.0);
  EXPECT_EQ(full->low, 0.5);
  EXPECT_EQ(full->close, 1.5);
  EXPECT_EQ(full->volume, 7.0);

  // The list form takes six elements in field order; JSON null in the timestamp and volume slots
  // leaves them unset.
  auto list = trend_classifier::read_market_bar(
      JsonValue(JsonArray{JsonValue(), JsonValue(1), JsonValue(2), JsonValue(0.5), JsonValue(1.5), JsonValue()}));
  ASSERT_TRUE(list);
  EXPECT_FALSE(list->timestamp.has_value());
  EXPECT_FALSE(list->volume.has_value());
  EXPECT_EQ(list->close, 1.5);

  // Null optional fields stay unset, other keys are passed over, and the
  // value read from is left as it was.
  const JsonValue with_extras = bar_object({{"timestamp", JsonValue()}, {"open", 1.0}, {"high", 2.0}, {"low", 0.5},
                                            {"close", 1.5}, {"volume", JsonValue()}, {"note", JsonValue("kept")}});
  // The value is written out before and after reading, so any change the reader makes to its input
  // would fail the final comparison.
  const std::string before = velmora_core::write_json(with_extras);
  auto extras = trend_classifier::read_market_bar(with_extras);
  ASSERT_TRUE(extras);
  EXPECT_FALSE(extras->timestamp.has_value());
  EXPECT_FALSE(extras->volume.has_value());
  EXPECT_EQ(extras->high, 2.0);
  EXPECT_EQ(velmora_core::write_json(with_extras), before);
}

TEST(TrendClassifier, BarReadingFailureOrder) {
  // A wrong value that is present wins over a missing field; among wrong
  // values the key that sorts first is reported.
  auto r = trend_classifier::read_market_bar(bar_object({{"volume", "v"}, {"high", true}}));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "invalid type: boolean `true`, expected f64");
  // Open and close are both missing; open is reported although close sorts earlier, so absences do
  // not follow key order.
  r = trend_classifier::read_market_bar(bar_object({{"high", 1.0}, {"low", 1.0}}));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "missing field `open`");
  // In the list form a wrong element is reported before the shortness.
  r = trend_classifier::read_market_bar(JsonValue(JsonArray{JsonValue(1), JsonValue("x")}));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "invalid type: string \"x\", expected f64");
  // With well-typed elements the length is checked against the six fields a bar needs.
  r = trend_classifier::read_market_bar(JsonValue(JsonArray{JsonValue(1), JsonValue(2)}));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "invalid length 2, expected struct Bar with 6 elements");
  // A value that is neither object nor array is refused as a whole with a type error naming the
  // struct.
  r = trend_classifier::read_market_bar(JsonValue("bar"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "invalid type: string \"bar\", expected struct Bar");
}
