/*
 * Computes how many leading bars each indicator needs before its output is usable. Each formula
 * widens its u32 inputs to 64 bits and then clamps the result to u32, either through cap or, for
 * fractional factors, through ceil_times. indicator_warmup lower-cases the indicator name and
 * reads "period" (default 14). It then tries alias lists in order, and the first match picks a
 * formula. Any further parameters fall back to defaults read at compile time from the indicators'
 * own configuration records and parameter tables, so the dispatcher and the indicators agree on
 * them.
 */
#include "indicators/warmup.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "core/numeric.hpp"
#include "indicators/momentum/chaikin_oscillator.hpp"
#include "indicators/momentum/ichimoku_cloud.hpp"
#include "indicators/momentum/kst.hpp"
#include "indicators/momentum/macd.hpp"
#include "indicators/momentum/stochastic_oscillator.hpp"
#include "indicators/patterns/break_of_structure.hpp"
#include "indicators/patterns/power_of_three.hpp"
#include "indicators/volatility/projection_oscillator.hpp"

namespace indicators_core::warmup {
namespace {

using u64 = std::uint64_t;

// The inputs are widened to u64 before any product or sum, so 2 * period, or the sum of a few
// periods, is formed exactly and only then clamped to the u32 range.
constexpr u32 cap(u64 v) { return velmora_core::cap_u32(v); }

// ceil(factor * v), limited to 0 .. 4294967295. v stays below 2^34, so the
// product is exact in a double.
u32 ceil_times(double factor, u64 v) {
  // For example, factor 1.5 with v = 15 gives 22.5, which rounds up to 23. With v = 0 the result
  // is 0.
  return velmora_core::saturating_cast<u32>(std::ceil(factor * static_cast<double>(v)));
}

}  // namespace

// For example, period 14 gives 42.
u32 rsi(u32 period) { return cap(3 * u64{period}); }
u32 ema(u32 period) { return cap(2 * u64{period}); }
u32 macd(u32 fast_period, u32 slow_period, u32 signal_period) {
  // For example, fast 12, slow 26 and signal 9 give max(52, 12 + 18) = 52.
  return cap(std::max(2 * u64{slow_period}, u64{fast_period} + 2 * u64{signal_period}));
}
// d_period is promoted to u64 by the addition, so the sum cannot wrap before cap.
u32 stochastic(u32 k_period, u32 d_period) { return cap(2 * u64{k_period} + d_period); }
u32 williams_r(u32 period) { return cap(2 * u64{period} + 1); }
u32 ichimoku(u32 short_period, u32 medium_period, u32 long_period) {
  // The largest of the three periods is taken in u32 and widened before doubling.
  return cap(2 * u64{std::max({short_period, medium_period, long_period})});
}
u32 adx(u32 period) { return cap(3 * u64{period}); }
u32 supertrend(u32 period) { return ceil_times(2.5, period); }
u32 chaikin_oscillator(u32 fast_period, u32 slow_period) {
  // For example, fast 3 and slow 10 give max(5, 20) + 5 = 25.
  return cap(std::max(u64{fast_period} + 2, 2 * u64{slow_period}) + 5);
}
u32 vwap(u32 period) { return ceil_times(1.5, period); }
u32 obv(u32 period) { return ceil_times(1.5, period); }
u32 accumulation_distribution() { return 15; }
u32 kst(u32 roc1, u32 roc2, u32 roc3, u32 roc4, u32 sma1, u32 sma2, u32 sma3, u32 sma4, u32 signal_period) {
  const u64 roc = std::max({roc1, roc2, roc3, roc4});
  const u64 sma = std::max({sma1, sma2, sma3, sma4});
  // Each maximum fits in u32, so their u64 sum cannot wrap before cap.
  return cap(std::max(roc + sma, u64{signal_period}));
}
u32 mfi(u32 period) { return ceil_times(1.5, period); }
u32 keltner_channel(u32 period) { return ceil_times(2.5, period); }
// The period and smooth are summed in u64 first. For example, 10 and 4 give ceil(1.5 * 14) = 21.
u32 projection_oscillator(u32 period, u32 smooth) { return ceil_times(1.5, u64{period} + smooth); }
u32 chandelier_exit(u32 period) { return ceil_times(2.5, period); }
u32 parabolic_sar() { return 50; }
u32 bollinger_bands(u32 period) { return ceil_times(1.5, period); }
u32 atr(u32 period) { return ceil_times(2.5, period); }
// The u64 widening means a period of 4294967295 caps at 4294967295 instead of wrapping to 0.
u32 efficiency_ratio(u32 period) { return cap(u64{period} + 1); }
u32 window(u32 period) { return period; }
// For example, a lookaround of 5 gives 15.
u32 break_of_structure(u32 lookaround) { return cap(2 * u64{lookaround} + 5); }
u32 power_of_three(u32 accumulation_period, u32 manipulation_bars) {
  return cap(u64{accumulation_period} + manipulation_bars + 5);
}

// Only bytes 'A' to 'Z' and the Kelvin sign's three-byte sequence are changed, so every other
// byte, including other multi-byte sequences, is copied through unchanged.
std::string lower_name(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (c >= 'A' && c <= 'Z') {
      out.push_back(static_cast<char>(c - 'A' + 'a'));
    } else if (name.substr(i, 3) == "\xE2\x84\xAA") {  // KELVIN SIGN
      out.push_back('k');
      // Together with the loop's ++i, this skips the sign's two remaining bytes. Near the end of
      // the name, substr returns fewer than 3 bytes, so the comparison simply fails.
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

namespace {

// A parameter of the dispatcher: a non-negative JSON integer under `key`, or
// the default.
u32 param(const velmora_core::JsonValue& params, std::string_view key, u32 fallback) {
  // A key that is missing, negative, fractional or non-numeric falls back to the default. An
  // integer above the u32 range is clamped by cap.
  const velmora_core::JsonValue* v = params.find(key);
  if (v == nullptr || !v->is_u64()) return fallback;
  return cap(v->as_u64());
}

// The default of `key` in a configuration record's or a parameter table's
// rows: the dispatcher takes the same default as the indicator.
template <velmora_core::ConfigRecord R>
consteval u32 field_default(std::string_view key) {
  // The default is evaluated at compile time from the record's field, so it follows any change to
  // the indicator's default.
  return velmora_core::field_of<R>(key).default_u32();
}
template <class Table>
consteval u32 param_default(const Table& table, std::string_view key) {
  return velmora_core::row(table, key).default_u32();
}

namespace mom = indicators_core::momentum;
namespace pat = indicators_core::patterns;

// The defaults the dispatcher shares with the indicators, from their tables.
constexpr u32 kSmooth = param_default(volatility::projection_oscillator::params, "smooth");
constexpr u32 kMacdFast = field_default<mom::MACDConfig>("fastPeriod");
constexpr u32 kMacdSlow = field_default<mom::MACDConfig>("slowPeriod");
constexpr u32 kMacdSignal = field_default<mom::MACDConfig>("signalPeriod");
constexpr u32 kStochK = field_default<mom::StochConfig>("kPeriod");
constexpr u32 kStochD = field_default<mom::StochConfig>("dPeriod");
constexpr u32 kIchimokuShort = field_default<mom::IchimokuCloudConfig>("short");
constexpr u32 kIchimokuMedium = field_default<mom::IchimokuCloudConfig>("medium");
constexpr u32 kIchimokuLong = field_default<mom::IchimokuCloudConfig>("long");
constexpr u32 kChaikinFast = field_default<mom::ChaikinOscillatorConfig>("fastPeriod");
constexpr u32 kChaikinSlow = field_default<mom::ChaikinOscillatorConfig>("slowPeriod");
constexpr u32 kKstRoc[4] = {field_default<mom::KSTConfig>("roc1Period"), field_default<mom::KSTConfig>("roc2Period"),
                            field_default<mom::KSTConfig>("roc3Period"), field_default<mom::KSTConfig>("roc4Period")};
constexpr u32 kKstSma[4] = {field_default<mom::KSTConfig>("sma1Period"), field_default<mom::KSTConfig>("sma2Period"),
                            field_default<mom::KSTConfig>("sma3Period"), field_default<mom::KSTConfig>("sma4Period")};
constexpr u32 kKstSignal = field_default<mom::KSTConfig>("signalPeriod");
constexpr u32 kBosLookaround = param_default(pat::break_of_structure::params, "lookaround");
constexpr u32 kPo3Accumulation = param_default(pat::power_of_three::params, "accumulationPeriod");
constexpr u32 kPo3Manipulation = param_default(pat::power_of_three::params, "manipulationBars");

// A linear search. The lists are short, and the order of the branches in indicator_warmup decides
// which formula a name gets.
bool one_of(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

u32 indicator_warmup(std::string_view indicator_type, const velmora_core::JsonValue& params) {
  // Lower-casing lets "RSI" and "Rsi" match. After that, matching is exact: there is no trimming
  // and no partial match.
  const std::string name = lower_name(indicator_type);
  // "period" is read once, even for names whose formula ignores it.
  const u32 p = param(params, "period", 14);  // the dispatcher's own default
  if (one_of(name, {"ad", "accumulation"})) return accumulation_distribution();
  if (one_of(name, {"psar", "parabolic"})) return parabolic_sar();
  // "adx" also goes to rsi, whose 3p formula is the same as adx's.
  if (one_of(name, {"rsi", "adx"})) return rsi(p);
  if (name == "ema") return ema(p);
  if (one_of(name, {"williams", "williamsr", "williams-r"})) return williams_r(p);
  if (one_of(name, {"er", "kama", "kaufman", "efficiency"})) return efficiency_ratio(p);
  if (one_of(name, {"sma", "hma", "wma", "mad", "alma", "stddev", "linreg", "variance", "correlation", "percentrank",
                    "meanabsolutedeviation"})) {
    return window(p);
  }
  // All five names use ceil(1.5p), the same formula that vwap, obv and mfi compute.
  if (one_of(name, {"bb", "bollinger", "obv", "mfi", "vwap"})) return bollinger_bands(p);
  // All four names use ceil(2.5p), the same as keltner_channel, supertrend and chandelier_exit.
  if (one_of(name, {"atr", "keltner", "supertrend", "chandelier"})) return atr(p);
  if (name == "projection") return projection_oscillator(p, param(params, "smooth", kSmooth));
  if (name == "macd") {
    return macd(param(params, "fastPeriod", kMacdFast), param(params, "slowPeriod", kMacdSlow),
                param(params, "signalPeriod", kMacdSignal));
  }
  if (name == "stochastic") return stochastic(param(params, "kPeriod", kStochK), param(params, "dPeriod", kStochD));
  if (name == "ichimoku") {
    return ichimoku(param(params, "short", kIchimokuShort), param(params, "medium", kIchimokuMedium),
                    param(params, "long", kIchimokuLong));
  }
  if (name == "chaikin") {
    return chaikin_oscillator(param(params, "fastPeriod", kChaikinFast), param(params, "slowPeriod", kChaikinSlow));
  }
  if (name == "kst") {
    // The keys read here are "roc1" to "sma4", while their defaults come from the record fields
    // whose names end in "Period".
    return kst(param(params, "roc1", kKstRoc[0]), param(params, "roc2", kKstRoc[1]), param(params, "roc3", kKstRoc[2]),
               param(params, "roc4", kKstRoc[3]), param(params, "sma1", kKstSma[0]), param(params, "sma2", kKstSma[1]),
               param(params, "sma3", kKstSma[2]), param(params, "sma4", kKstSma[3]),
               param(params, "signalPeriod", kKstSignal));
  }
  if (one_of(name, {"bos", "breakofstructure"})) return break_of_structure(param(params, "lookaround", kBosLookaround));
  if (one_of(name, {"po3", "amd", "powerofthree"})) {
    return power_of_three(param(params, "accumulationPeriod", kPo3Accumulation),
                          param(params, "manipulationBars", kPo3Manipulation));
  }
  // Any unmatched name gets 2 * period. For example, with no "period" given, the answer is 28.
  return ema(p);
}

}  // namespace indicators_core::warmup
