// The defaults the field and parameter tables declare (and the registry
// states) are the ones the computations take: a call with every field unset
// and a call with every field set to its declared default give the same bits.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/config.hpp"
#include "indicators/momentum/momentum.hpp"
#include "indicators/statistics/statistics.hpp"
#include "indicators/trend/trend.hpp"
#include "indicators/volatility/volatility.hpp"
#include "indicators/volume/force_index.hpp"
#include "indicators/volume/mfi.hpp"
#include "indicators/volume/volume_surge.hpp"
#include "indicators/volume/vwap.hpp"

namespace {

namespace ic = indicators_core;
using velmora_core::FieldDefault;

// The record with every field set to the default its row declares, read
// through the record's own reader.
template <velmora_core::ConfigRecord R>
R with_defaults() {
  // Maps each field key to the default its row declares, so that the record below is read from
  // exactly those values.
  velmora_core::JsonObject object;
  for (const auto& f : R::fields()) {
    const FieldDefault& d = f.fallback_value;
    velmora_core::JsonValue v;
    switch (d.kind) {
      // A field without a declared default fails the test, since there is nothing to compare the
      // unset call against.
      case FieldDefault::Kind::none: ADD_FAILURE() << R::name << "." << f.key << " declares no default"; break;
      case FieldDefault::Kind::integer: v = velmora_core::JsonValue(d.integer); break;
      case FieldDefault::Kind::number: v = velmora_core::JsonValue(d.number); break;
      case FieldDefault::Kind::boolean: v = velmora_core::JsonValue(d.boolean); break;
      case FieldDefault::Kind::text: v = velmora_core::JsonValue(d.text); break;
    }
    object.insert_or_assign(std::string(f.key), std::move(v));
  }
  // Read through read_config, so the defaults pass the same checks and conversions as any
  // configured value.
  auto record = velmora_core::read_config<R>(velmora_core::JsonValue(std::move(object)));
  EXPECT_TRUE(record.has_value()) << R::name;
  // When reading fails, the failure is already recorded, and a value-initialized record lets the
  // comparison still run.
  return record.value_or(R{});
}

// Prices that wander up and down, so that windows of different lengths give
// different values.
std::vector<double> wave(std::size_t n, double phase) {
  std::vector<double> out(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i);
    // Two sines of unrelated frequencies plus a drift of 0.05 per bar; at t = 0 and phase 0 this
    // gives exactly 100.0.
    out[i] = 100.0 + 8.0 * std::sin(0.11 * t + phase) + 3.0 * std::sin(0.37 * t) + 0.05 * t;
  }
  return out;
}

// Compares bit patterns, so even a last-bit difference or -0.0 against 0.0 fails, while NaN
// against NaN passes whatever its payload.
void expect_same(const ic::Series& a, const ic::Series& b) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::isnan(a[i]) && std::isnan(b[i])) continue;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(a[i]), std::bit_cast<std::uint64_t>(b[i])) << "index " << i;
  }
}
void expect_same(const std::vector<bool>& a, const std::vector<bool>& b) { EXPECT_EQ(a, b); }
template <class T>
void expect_same(const ic::Result<T>& a, const ic::Result<T>& b) {
  // Both calls must succeed before their contents are compared.
  ASSERT_TRUE(a.has_value());
  ASSERT_TRUE(b.has_value());
  expect_same(*a, *b);
}

// f(nullopt) against f(record with the declared defaults).
template <velmora_core::ConfigRecord R, class F>
void expect_config_defaults(F f) {
  SCOPED_TRACE(std::string(R::name));
  // The optional left empty must give the same bits as one holding every declared default.
  expect_same(f(std::optional<R>{}), f(std::optional<R>(with_defaults<R>())));
}

// f(nullopt) against f(the default of the parameter table's row `key`).
template <class Table, class F>
void expect_param_default(const Table& table, std::string_view key, F f) {
  SCOPED_TRACE(std::string(key));
  // Looks up the table row by key, and its default_u32 is passed in place of the empty optional.
  const auto row = velmora_core::row(table, key);
  expect_same(f(std::nullopt), f(row.default_u32()));
}

// Highs and lows sit 1.5 above and below the closes, so high > close > low holds on each of the
// 400 bars.
const std::vector<double> kHighs = [] {
  auto x = wave(400, 0.0);
  for (double& v : x) v += 1.5;
  return x;
}();
const std::vector<double> kLows = [] {
  auto x = wave(400, 0.0);
  for (double& v : x) v -= 1.5;
  return x;
}();
const std::vector<double> kCloses = wave(400, 0.0);
const std::vector<double> kOpens = wave(400, 0.4);
// A phase-shifted wave scaled by 1000 stays above 89 * 1000, so every volume is positive.
const std::vector<double> kVolumes = [] {
  auto x = wave(400, 1.3);
  for (double& v : x) v *= 1000.0;
  return x;
}();

TEST(FieldDefaults, ConfigRecordsDeclareTheDefaultsTheComputationsTake) {
  namespace mom = ic::momentum;
  namespace tr = ic::trend;
  namespace vol = ic::volatility;
  namespace volu = ic::volume;
  namespace st = ic::statistics;
  expect_config_defaults<mom::RSIConfig>([](const auto& c) { return mom::rsi(kCloses, c); });
  expect_config_defaults<mom::MomentumIndexConfig>([](const auto& c) { return mom::momentum_index(kCloses, c); });
  expect_config_defaults<mom::QstickConfig>([](const auto& c) { return mom::qstick(kOpens, kCloses, c); });
  // The signal line is appended to the kst line, so one comparison covers both.
  expect_config_defaults<mom::KSTConfig>([](const auto& c) {
    auto r = mom::kst(kCloses, c);
    r.kst.insert(r.kst.end(), r.signal.begin(), r.signal.end());
    return r.kst;
  });
  // The macd and signal lines are joined the same way, after checking that the call succeeded.
  expect_config_defaults<mom::MACDConfig>([](const auto& c) {
    auto r = mom::macd(kCloses, c);
    EXPECT_TRUE(r.has_value());
    auto out = r->macd;
    out.insert(out.end(), r->signal.begin(), r->signal.end());
    return out;
  });
  expect_config_defaults<tr::alma::ALMAConfig>([](const auto& c) { return tr::alma::alma(kCloses, c); });
  expect_config_defaults<tr::linreg::LinRegConfig>([](const auto& c) { return tr::linreg::linreg(kCloses, c); });
  expect_config_defaults<tr::kama::KAMAConfig>([](const auto& c) { return tr::kama::kama(kCloses, c); });
  expect_config_defaults<st::PercentRankConfig>([](const auto& c) { return st::percent_rank(kCloses, c); });
  expect_config_defaults<vol::VarianceConfig>([](const auto& c) { return vol::variance::variance(kCloses, c); });
  expect_config_defaults<vol::MSTDConfig>(
      [](const auto& c) { return vol::moving_standard_deviation::mstd(kCloses, c); });
  expect_config_defaults<vol::MeanAbsoluteDeviationConfig>(
      [](const auto& c) { return vol::dev::dev(kCloses, c); });
  expect_config_defaults<vol::ZScoreConfig>([](const auto& c) { return vol::z_score::z_score(kCloses, c); });
  expect_config_defaults<volu::FIConfig>(
      [](const auto& c) { return volu::force_index::force_index(kCloses, kVolumes, c); });
  expect_config_defaults<volu::VolumeSurgeConfig>(
      [](const auto& c) { return volu::volume_surge::volume_surge(kVolumes, c); });
}

TEST(FieldDefaults, ParameterTablesDeclareTheDefaultsTheComputationsTake) {
  namespace tr = ic::trend;
  namespace vol = ic::volatility;
  // Each of these takes an optional uint32 period, and the table's "period" row declares its
  // default.
  expect_param_default(tr::dema::params, "period", [](auto p) { return tr::dema::dema(kCloses, p); });
  expect_param_default(tr::hma::params, "period", [](auto p) { return tr::hma::hma(kCloses, p); });
  expect_param_default(tr::tema::params, "period", [](auto p) { return tr::tema::tema(kCloses, p); });
  expect_param_default(tr::tma::params, "period", [](auto p) { return tr::tma::tma(kCloses, p); });
  expect_param_default(tr::trix::params, "period", [](auto p) { return tr::trix::trix(kCloses, p); });
  expect_param_default(vol::ulcer_index::params, "period",
                       [](auto p) { return vol::ulcer_index::ulcer_index(kCloses, p); });
}

}  // namespace
