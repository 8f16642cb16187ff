// Module functions of the trend indicators: moving averages and their
// oscillators, directional and regression measures, stops, pivots and the
// market-trend classifier.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "indicators/internal.hpp"
#include "indicators/trend/common.hpp"
#include "indicators/trend/family.hpp"
#include "indicators/trend/trend.hpp"
#include "python/declared.hpp"
#include "python/families.hpp"
#include "python/module_order.hpp"
#include "python/indicator_io.hpp"
#include "python/validation.hpp"

namespace velmora {

namespace {

namespace ic = indicators_core;
namespace tr = indicators_core::trend;
namespace av = indicators_core::trend::averages;
namespace ker = indicators_core::trend::kaufman_efficiency_ratio;

using indicators::NamedField;
using indicators::record_out;
using indicators::result_or_err;

using Primitive = ic::Series (*)(ic::SeriesView, std::size_t);

// "{name} must not be empty".
PyObject* empty_error(std::string_view name) { return convert::err(*validation::validate_non_empty(0, name)); }

// A function's twin that writes its result straight into an array NumPy
// owns (its *_into form); `has` false and no pointer for a function without
// one. (A flag beside the pointer: a comparison of function addresses is not
// a constant expression in every build, e.g. under the sanitizers.)
template <class Into>
struct Twin {
  // Set only by the specializations below. Callers test this flag at compile time, so the function
  // pointer is never compared.
  bool has = false;
  // The *_into function, with the same window and period as the primitive, writing exactly
  // values.size() slots.
  Into into = nullptr;
};

// The primitives' twins.
using IntoPrimitive = void (*)(ic::SeriesView, std::size_t, std::span<double>);
// Primary template: a primitive with no specialization gets has == false, so primitive_out falls
// back to Fn itself.
template <Primitive Fn>
inline constexpr Twin<IntoPrimitive> kInPlaceTwin{};
// Each specialization pairs an *_internal primitive with its *_into twin. Adding one here is all
// it takes to route that primitive through the in-place path.
template <>
inline constexpr Twin<IntoPrimitive> kInPlaceTwin<&ic::sma_internal>{true, &ic::sma_into};
template <>
inline constexpr Twin<IntoPrimitive> kInPlaceTwin<&ic::ema_internal>{true, &ic::ema_into};
template <>
inline constexpr Twin<IntoPrimitive> kInPlaceTwin<&ic::smma_internal>{true, &ic::smma_into};
template <>
inline constexpr Twin<IntoPrimitive> kInPlaceTwin<&ic::rma_internal>{true, &ic::rma_into};
template <>
inline constexpr Twin<IntoPrimitive> kInPlaceTwin<&ic::moving_sum_internal>{true, &ic::moving_sum_into};
template <>
inline constexpr Twin<IntoPrimitive> kInPlaceTwin<&ic::moving_max_internal>{true, &ic::moving_max_into};
template <>
inline constexpr Twin<IntoPrimitive> kInPlaceTwin<&ic::moving_min_internal>{true, &ic::moving_min_into};
// The strict primitive whose finite check runs inside its window loop.
template <Primitive Fn>
inline constexpr bool kIsWma = false;
// Only wma_internal takes the fused path in strict_average; every other strict primitive checks
// period and finiteness before it runs.
template <>
inline constexpr bool kIsWma<&ic::wma_internal> = true;

// Fn's values as a new array: written in place where Fn has an *_into twin.
template <Primitive Fn>
PyObject* primitive_out(const SeriesArg& values, std::size_t p) {
  // Chosen at compile time, so a primitive without a twin never refers to a null into pointer.
  if constexpr (kInPlaceTwin<Fn>.has) {
    // The output array is allocated with the input's length and filled through `out`, so no
    // intermediate Series is built.
    return convert::f64_written(values.size(), [&](std::span<double> out) {
      // The twin writes directly into the output array; an *_into primitive returns nothing, so
      // this writer reports no error.
      unlocked([&] { kInPlaceTwin<Fn>.into(values, p, out); });
    });
  } else {
    // Without a twin, Fn builds a Series, which f64_out then turns into a new array.
    return convert::f64_out(unlocked([&] { return Fn(values, p); }));
  }
}

// Lenient profile: an empty series, then a period of 0, each with the frame's
// own message; non-finite values pass to the primitive. `Params` is the
// function's parameter table, whose "period" row holds the default and
// declares the zero check.
template <const auto& Params, Primitive Fn>
PyObject* lenient_average(Arg<"values", SeriesArg> values, Arg<"period", OptU32> period) {
  // Read once from the parameter table at compile time. Changing the default in the table changes
  // it here with no edit to this code.
  static constexpr std::uint32_t kDefault = velmora_core::row(Params, "period").default_u32();
  // An omitted period takes the table's default, so the zero check below only fails when the
  // caller passes 0 explicitly, or when the table's default is itself 0.
  const std::uint32_t p = period.value_or(kDefault);
  // Emptiness is checked before the period. For example, values=[] with period=0 raises "values
  // must not be empty", not the period message.
  if (values.empty()) return empty_error("values");
  // The table's row must declare .positive(), or this fails to compile. The message is "period
  // must be greater than zero", named after the Arg.
  if (auto e = validation::validate_positive<Params>(period, p)) return convert::err(*e);
  // NaN and infinities reach the primitive unchanged; this is the lenient profile's difference
  // from strict_average.
  return primitive_out<Fn>(values, p);
}

// Strict profile: an empty series, then InvalidPeriod(0), then the
// non-finite refusal, the last two as indicator errors.
template <const auto& Params, Primitive Fn>
PyObject* strict_average(Arg<"values", SeriesArg> values, Arg<"period", OptU32> period) {
  // Same default source as lenient_average, so both profiles of one function agree on the period
  // they use when none is given.
  static constexpr std::uint32_t kDefault = velmora_core::row(Params, "period").default_u32();
  const std::uint32_t p = period.value_or(kDefault);
  // Same empty message as the lenient profile, raised through convert::err. The later refusals
  // instead go through indicators::indicator_error.
  if (values.empty()) return empty_error("values");
  // For WMA, checked_wma_into refuses period 0 and non-finite values while it fills `out`. The
  // returned error goes to the third argument, indicators::indicator_error.
  if constexpr (kIsWma<Fn>) {
    // The same refusals, the finite check fused into the window loop.
    return convert::f64_written(
        values.size(),
        [&](std::span<double> out) { return unlocked([&] { return tr::detail::checked_wma_into(values, p, out); }); },
        indicators::indicator_error);
  } else {
    // Refuses a zero period first, then any non-finite value, before anything is allocated for the
    // output.
    if (auto e = tr::detail::period_and_finite(values, p)) return indicators::indicator_error(*e);
    // Only finite values and a nonzero period reach here, so the primitive sees the same input as
    // it would in the lenient profile's passing case.
    return primitive_out<Fn>(values, p);
  }
}

// The core averages' twins.
using CoreInto = std::optional<ic::IndicatorError> (*)(ic::SeriesView, std::optional<std::uint32_t>, std::span<double>);
// Signature of the core averages' twins: they take the optional period as given and may return an
// IndicatorError in place of writing.
template <auto Core>
inline constexpr Twin<CoreInto> kCoreIntoOf{};
template <>
inline constexpr Twin<CoreInto> kCoreIntoOf<&tr::dema::dema>{true, &tr::dema::dema_into};
template <>
inline constexpr Twin<CoreInto> kCoreIntoOf<&tr::tema::tema>{true, &tr::tema::tema_into};
template <>
inline constexpr Twin<CoreInto> kCoreIntoOf<&tr::tma::tma>{true, &tr::tma::tma_into};
template <>
inline constexpr Twin<CoreInto> kCoreIntoOf<&tr::hma::hma>{true, &tr::hma::hma_into};
template <>
inline constexpr Twin<CoreInto> kCoreIntoOf<&tr::trix::trix>{true, &tr::trix::trix_into};

// An average whose core operation runs the period and finiteness checks
// itself (and owns the default period).
template <auto Core>
PyObject* core_average(Arg<"values", SeriesArg> values, Arg<"period", OptU32> period) {
  // The only check made here. The period, including its default and zero, is left to Core, so this
  // binding never looks at the table.
  if (values.empty()) return empty_error("values");
  // DEMA, TEMA, TMA, HMA and TRIX have twins and write in place. Any other Core returns a result
  // that result_or_err unpacks.
  if constexpr (kCoreIntoOf<Core>.has) {
    // A twin's returned error is passed to indicators::indicator_error by f64_written in place of
    // the filled array.
    return convert::f64_written(
        values.size(), [&](std::span<double> out) { return unlocked([&] { return kCoreIntoOf<Core>.into(values, period, out); }); },
        indicators::indicator_error);
  } else {
    // Core answers a value or an error; result_or_err converts whichever it holds.
    return result_or_err(unlocked([&] { return Core(values, period); }));
  }
}

// Validates only emptiness here. Both periods, set or not, go to the core, which owns their
// defaults and checks.
PyObject* absolute_price_oscillator_fn(Arg<"closes", SeriesArg> closes, Arg<"fast_period", OptU32> fast_period,
                                       Arg<"slow_period", OptU32> slow_period) {
  // Only closes is checked; the fast and slow periods may be any value here.
  if (closes.empty()) return empty_error("closes");
  // One output line of closes.size() values, written in place. An error the core returns is raised
  // through indicators::indicator_error.
  return convert::f64_written(
      closes.size(),
      [&](std::span<double> out) {
        return tr::absolute_price_oscillator::absolute_price_oscillator_into(closes, fast_period, slow_period, out);
      },
      indicators::indicator_error);
}

// Highs and lows must have the same nonzero length. Only ema_period is refused at 0 here;
// mi_period is passed on unchecked.
PyObject* mass_index_fn(Arg<"highs", SeriesArg> highs, Arg<"lows", SeriesArg> lows, Arg<"ema_period", OptU32> ema_period,
                        Arg<"mi_period", OptU32> mi_period) {
  // The length check uses highs as the reference, so "lows has length N, expected M" names lows
  // when they differ.
  if (auto e = validation::validate_arrays({{highs, "highs"}, {lows, "lows"}})) return convert::err(*e);
  // An omitted ema_period (nullopt) passes this check and is left for the core to default.
  if (ema_period && *ema_period == 0) return convert::err("ema_period must be greater than zero");
  // The output has highs.size() slots, which the check above makes equal to lows.size().
  return convert::f64_written(
      highs.size(),
      [&](std::span<double> out) { return tr::mass_index::mass_index_into(highs, lows, ema_period, mi_period, out); },
      indicators::indicator_error);
}

// Closes and volumes must match in length, and each must be non-empty. The period is not checked
// here.
PyObject* vwma_fn(Arg<"closes", SeriesArg> closes, Arg<"volumes", SeriesArg> volumes, Arg<"period", OptU32> period) {
  // Closes is the reference series, so a short volumes list is reported as "volumes has length N,
  // expected M".
  if (auto e = validation::validate_arrays({{closes, "closes"}, {volumes, "volumes"}})) return convert::err(*e);
  return convert::f64_written(
      closes.size(), [&](std::span<double> out) { return tr::vwma::vwma_into(closes, volumes, period, out); },
      indicators::indicator_error);
}

// Highs, lows and closings are validated as bars under the name "closings"; the period goes to the
// core unchecked.
PyObject* vortex_fn(Arg<"highs", SeriesArg> highs, Arg<"lows", SeriesArg> lows, Arg<"closings", SeriesArg> closings,
                    Arg<"period", OptU32> period) {
  if (auto e = validation::validate_bars(highs, lows, closings, "closings")) return convert::err(*e);
  // The record's keys, in the order that vortex_into writes its two lines.
  static constexpr std::array<std::string_view, 2> kKeys{"plus", "minus"};
  // Both lines have highs.size() values; an error the core returns takes the place of the record.
  return indicators::record_written<kKeys>(highs.size(), [&](auto& lines) {
    return tr::vortex::vortex_into(highs, lows, closings, period, lines);
  });
}

// No length or emptiness check here: whatever the input, the core's result or error is returned as
// it is.
PyObject* chande_forecast_oscillator_fn(Arg<"values", SeriesArg> values) {
  return result_or_err(tr::chande_forecast_oscillator::chande_forecast_oscillator(values));
}

// Bars are validated before the config is read, so a bar error is raised even when the config is
// malformed.
PyObject* parabolic_sar_fn(Arg<"highs", SeriesArg> highs, Arg<"lows", SeriesArg> lows, Arg<"closings", SeriesArg> closings,
                           Arg<"config", OptConfig> config) {
  if (auto e = validation::validate_bars(highs, lows, closings, "closings")) return convert::err(*e);
  // The optional config is moved into the reader; an empty result means the read failed.
  auto cfg = indicators::read_config<tr::PSARConfig>(std::move(config));
  // Returned at once, since the reader's failure is what the caller gets.
  if (!cfg) return nullptr;
  static constexpr std::array<std::string_view, 2> kKeys{"psar_result", "trends"};
  return indicators::record_written<kKeys>(highs.size(), [&](auto& lines) {
    return tr::parabolic_sar::parabolic_sar_into(highs, lows, closings, *cfg, lines);
  });
}

// Only the period gets a zero check here; the multiplier, set or not, goes to the core as it is.
PyObject* super_trend_fn(Arg<"highs", SeriesArg> highs, Arg<"lows", SeriesArg> lows, Arg<"closes", SeriesArg> closes,
                         Arg<"period", OptU32> period, Arg<"multiplier", OptF64> multiplier) {
  if (auto e = validation::validate_bars(highs, lows, closes, "closes")) return convert::err(*e);
  // An omitted period passes; only an explicit 0 is refused, with this message.
  if (period && *period == 0) return convert::err("period must be greater than zero");
  static constexpr std::array<std::string_view, 2> kKeys{"direction", "super_trend"};
  return indicators::record_written<kKeys>(highs.size(), [&](auto& lines) {
    return tr::super_trend::super_trend_into(highs, lows, closes, period, multiplier, lines);
  });
}

// Works on one bar's three scalars, not on series, so there is nothing to validate for length. The
// result is a flat record of levels.
PyObject* pivot_points_fn(Arg<"high", F64> high, Arg<"low", F64> low, Arg<"close", F64> close) {
  const auto r = tr::pivot_points::pivot_points(high, low, close);
  // Seven levels: the pivot and three resistance and three support levels, named by their field in
  // the result.
  return record_out({{"pivot", r.pivot}, {"r1", r.r1}, {"r2", r.r2}, {"r3", r.r3},
                     {"s1", r.s1}, {"s2", r.s2}, {"s3", r.s3}});
}

PyObject* camarilla_pivot_points_fn(Arg<"high", F64> high, Arg<"low", F64> low, Arg<"close", F64> close) {
  // Same inputs and the same seven keys as the classic pivots, filled from the Camarilla
  // computation.
  const auto r = tr::pivot_points::camarilla_pivot_points(high, low, close);
  return record_out({{"pivot", r.pivot}, {"r1", r.r1}, {"r2", r.r2}, {"r3", r.r3},
                     {"s1", r.s1}, {"s2", r.s2}, {"s3", r.s3}});
}

PyObject* fibonacci_pivot_points_fn(Arg<"high", F64> high, Arg<"low", F64> low, Arg<"close", F64> close) {
  const auto r = tr::pivot_points::fibonacci_pivot_points(high, low, close);
  // Eleven levels: the Fibonacci result carries r4, r5, s4 and s5 beyond the seven of the other
  // two pivot records.
  return record_out({{"pivot", r.pivot}, {"r1", r.r1}, {"r2", r.r2}, {"r3", r.r3}, {"r4", r.r4}, {"r5", r.r5},
                     {"s1", r.s1}, {"s2", r.s2}, {"s3", r.s3}, {"s4", r.s4}, {"s5", r.s5}});
}

// Three periods, each passed on as optional to the core; only the bars are validated here.
PyObject* random_index_fn(Arg<"highs", SeriesArg> highs, Arg<"lows", SeriesArg> lows, Arg<"closings", SeriesArg> closings,
                          Arg<"r_period", OptU32> r_period, Arg<"k_period", OptU32> k_period,
                          Arg<"d_period", OptU32> d_period) {
  if (auto e = validation::validate_bars(highs, lows, closings, "closings")) return convert::err(*e);
  // Keys d, j, k, in the order of the three lines that random_index_into writes.
  static constexpr std::array<std::string_view, 3> kKeys{"d", "j", "k"};
  return indicators::record_written<kKeys>(highs.size(), [&](auto& lines) {
    return unlocked([&] {
      return tr::random_index::random_index_into(highs, lows, closings, r_period, k_period, d_period, lines);
    });
  });
}

// No validation here: the core's output for any input, empty included, becomes the array.
PyObject* since_fn(Arg<"values", SeriesArg> values) { return convert::f64_out(tr::since::since(values)); }

// Parses each record into a MarketBar, then classifies. An empty list passes the parsing loop and
// is then refused by the non-empty check.
PyObject* classify_market_trend_fn(Arg<"market_data", Records> market_data,
                                   Arg<"trailing_period_length", OptU32> trailing_period_length) {
  std::vector<tr::MarketBar> bars;
  bars.reserve(market_data.size());
  // Stops at the first record that does not parse, so later records are never read.
  for (const JsonValue& element : market_data) {
    auto bar = tr::trend_classifier::read_market_bar(element);
    // The reader's reason is prefixed, e.g. "invalid market_data: " followed by the reader's text
    // for that element.
    if (!bar) return convert::err("invalid market_data: " + bar.error());
    bars.push_back(*bar);
  }
  // Checked after parsing, so a malformed first record is reported before an empty list could be.
  if (auto e = validation::validate_non_empty(bars.size(), "market_data")) return convert::err(*e);
  auto r = tr::trend_classifier::classify_market_trend(bars, trailing_period_length);
  // A failed classification is raised as an indicator error, not as a plain ValueError.
  if (!r) return indicators::indicator_error(r.error());
  namespace tc = tr::trend_classifier;
  // The numeric lines are moved into the record; regime, trend and volatility are turned into text
  // by tc::text.
  return record_out({{"change", std::move(r->change)},
                     {"confidence", std::move(r->confidence)},
                     {"intensity", std::move(r->intensity)},
                     {"regime", tc::text(r->regime)},
                     {"trend", tc::text(r->trend)},
                     {"volatility", tc::text(r->volatility)}});
}

}  // namespace

namespace families {

// The trend family's binding table: the declared functions of tr::Family together with the
// hand-written bindings listed here.
std::span<const Binding> trend() {
  // Rma is listed twice, with the lenient and then the strict profile; the trailing 0 and 1 tell
  // the two entries of one declaration apart.
  return order::table<order::Family::trend, declared::Declared<tr::Family>,
      declared::HandWritten<tr::AbsolutePriceOscillator, &absolute_price_oscillator_fn>,
      declared::HandWritten<tr::ChandeForecastOscillator, &chande_forecast_oscillator_fn>,
      declared::HandWritten<tr::ClassifyMarketTrend, &classify_market_trend_fn>,
      declared::HandWritten<tr::Dema, &core_average<&tr::dema::dema>>,
      declared::HandWritten<tr::Ema, &lenient_average<av::ema_params, &ic::ema_internal>>,
      declared::HandWritten<tr::FibonacciPivotPoints, &fibonacci_pivot_points_fn>,
      declared::HandWritten<tr::CamarillaPivotPoints, &camarilla_pivot_points_fn>,
      declared::HandWritten<tr::Hma, &core_average<&tr::hma::hma>>,
      declared::HandWritten<tr::KaufmanEfficiencyRatio, &strict_average<ker::params, &ker::er_internal>>,
      declared::HandWritten<tr::MassIndex, &mass_index_fn>,
      declared::HandWritten<tr::MovingMax, &lenient_average<av::moving_max_params, &ic::moving_max_internal>>,
      declared::HandWritten<tr::MovingMin, &lenient_average<av::moving_min_params, &ic::moving_min_internal>>,
      declared::HandWritten<tr::MovingSum, &lenient_average<av::moving_sum_params, &ic::moving_sum_internal>>,
      declared::HandWritten<tr::ParabolicSar, &parabolic_sar_fn>,
      declared::HandWritten<tr::PivotPoints, &pivot_points_fn>,
      declared::HandWritten<tr::RandomIndex, &random_index_fn>,
      declared::HandWritten<tr::Rma, &lenient_average<av::rma_params, &ic::rma_internal>, 0>,
      declared::HandWritten<tr::Rma, &strict_average<av::rma_params, &ic::rma_internal>, 1>,
      declared::HandWritten<tr::Since, &since_fn>,
      declared::HandWritten<tr::Sma, &lenient_average<av::sma_params, &ic::sma_internal>>,
      declared::HandWritten<tr::SmoothedMovingAverage,
                     &strict_average<av::smoothed_moving_average_params, &ic::smma_internal>>,
      declared::HandWritten<tr::SuperTrend, &super_trend_fn>,
      declared::HandWritten<tr::Tema, &core_average<&tr::tema::tema>>,
      declared::HandWritten<tr::Tma, &core_average<&tr::tma::tma>>,
      declared::HandWritten<tr::Trix, &core_average<&tr::trix::trix>>,
      declared::HandWritten<tr::Vortex, &vortex_fn>,
      declared::HandWritten<tr::Vwma, &vwma_fn>,
      declared::HandWritten<tr::Wma, &strict_average<av::wma_params, &ic::wma_internal>>>();
}

}  // namespace families
}  // namespace velmora
