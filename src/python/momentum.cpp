// Module functions of the momentum indicators.
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/numeric.hpp"
#include "indicators/momentum/momentum.hpp"
#include "python/families.hpp"
#include "python/indicator_road.hpp"

namespace velmora::families {

namespace {

namespace mom = indicators_core::momentum;
using indicators::indicator_error;
using indicators::read_config;
using indicators::record_out;
using indicators::result_or_err;

// ---------------------------------------------------------------------------
// Single-series oscillators.

PyObject* rsi_fn(Arg<"closings", Series> closings, Arg<"config", OptConfig> config) {
  if (auto e = validation::validate_non_empty(closings.size(), "closings")) return convert::err(*e);
  auto cfg = read_config<mom::RSIConfig>(std::move(config));
  if (!cfg) return nullptr;
  return convert::f64_out(mom::rsi(closings, *cfg));
}

PyObject* macd_fn(Arg<"closes", Series> closes, Arg<"config", OptConfig> config) {
  if (auto e = validation::validate_non_empty(closes.size(), "closes")) return convert::err(*e);
  auto cfg = read_config<mom::MACDConfig>(std::move(config));
  if (!cfg) return nullptr;
  indicators::RecordLines<3> out({"macd", "signal", "histogram"}, closes.size());
  if (!out) return nullptr;
  if (auto r = mom::macd_into(closes, *cfg, out.lines()); !r) return indicator_error(r.error());
  return out.record();
}

PyObject* ppo_fn(Arg<"prices", Series> prices, Arg<"config", OptConfig> config) {
  if (auto e = validation::validate_non_empty(prices.size(), "prices")) return convert::err(*e);
  auto cfg = read_config<mom::PercentagePriceOscillatorConfig>(std::move(config));
  if (!cfg) return nullptr;
  auto result = mom::percentage_price_oscillator(prices, *cfg);
  if (!result) return indicator_error(result.error());
  return record_out({{"ppo_result", std::move(result->ppo_result)},
                     {"signal", std::move(result->signal)},
                     {"histogram", std::move(result->histogram)}});
}

// Shared by `percentage_volume_oscillator` and `pvo`.
PyObject* pvo_fn(Arg<"volumes", Series> volumes, Arg<"config", OptConfig> config) {
  if (auto e = validation::validate_non_empty(volumes.size(), "volumes")) return convert::err(*e);
  auto cfg = read_config<mom::PercentageVolumeOscillatorConfig>(std::move(config));
  if (!cfg) return nullptr;
  auto result = mom::percentage_volume_oscillator(volumes, *cfg);
  return record_out({{"pvo_result", std::move(result.pvo_result)},
                     {"signal_period", std::move(result.signal_period)},
                     {"histogram", std::move(result.histogram)}});
}

PyObject* kst_fn(Arg<"prices", Series> prices, Arg<"config", OptConfig> config) {
  if (auto e = validation::validate_non_empty(prices.size(), "prices")) return convert::err(*e);
  auto cfg = read_config<mom::KSTConfig>(std::move(config));
  if (!cfg) return nullptr;
  auto result = mom::kst(prices, *cfg);
  return record_out({{"kst", std::move(result.kst)}, {"signal", std::move(result.signal)}});
}

PyObject* momentum_index_fn(Arg<"prices", Series> prices, Arg<"config", OptConfig> config) {
  if (auto e = validation::validate_non_empty(prices.size(), "prices")) return convert::err(*e);
  auto cfg = read_config<mom::MomentumIndexConfig>(std::move(config));
  if (!cfg) return nullptr;
  return convert::f64_out(mom::momentum_index(prices, *cfg));
}

PyObject* roc_fn(Arg<"values", Series> values, Arg<"config", OptConfig> config) {
  if (auto e = validation::validate_non_empty(values.size(), "values")) return convert::err(*e);
  auto cfg = read_config<mom::PriceRateOfChangeConfig>(std::move(config));
  if (!cfg) return nullptr;
  return convert::f64_written(
      values.size(), [&](std::span<double> out) { return mom::price_rate_of_change_into(values, *cfg, out); },
      indicators::indicator_error);
}

// ---------------------------------------------------------------------------
// Multi-series oscillators.

PyObject* qstick_fn(Arg<"opens", Series> opens, Arg<"closes", Series> closes, Arg<"config", OptConfig> config) {
  if (auto e = validation::validate_arrays({{opens, "opens"}, {closes, "closes"}})) return convert::err(*e);
  auto cfg = read_config<mom::QstickConfig>(std::move(config));
  if (!cfg) return nullptr;
  return convert::f64_out(mom::qstick(opens, closes, *cfg));
}

PyObject* stochastic_fn(Arg<"highs", Series> highs, Arg<"lows", Series> lows, Arg<"closes", Series> closes,
                        Arg<"config", OptConfig> config) {
  if (auto e = validation::validate_arrays({{highs, "highs"}, {lows, "lows"}, {closes, "closes"}}))
    return convert::err(*e);
  auto cfg = read_config<mom::StochConfig>(std::move(config));
  if (!cfg) return nullptr;
  indicators::RecordLines<2> out({"k", "d"}, highs.size());
  if (!out) return nullptr;
  mom::stochastic_oscillator_into(highs, lows, closes, *cfg, out.lines());
  return out.record();
}

PyObject* williams_r_fn(Arg<"highs", Series> highs, Arg<"lows", Series> lows, Arg<"closings", Series> closings,
                        Arg<"config", OptConfig> config) {
  if (auto e = validation::validate_arrays({{highs, "highs"}, {lows, "lows"}, {closings, "closings"}}))
    return convert::err(*e);
  auto cfg = read_config<mom::WilliamsRConfig>(std::move(config));
  if (!cfg) return nullptr;
  return convert::f64_written(
      highs.size(), [&](std::span<double> out) { return mom::williams_r_into(highs, lows, closings, *cfg, out); },
      indicators::indicator_error);
}

// Shared by `ultimate_oscillator` and `uo`.
PyObject* ultimate_fn(Arg<"highs", Series> highs, Arg<"lows", Series> lows, Arg<"closings", Series> closings,
                      Arg<"config", OptConfig> config) {
  if (auto e = validation::validate_arrays({{highs, "highs"}, {lows, "lows"}, {closings, "closings"}}))
    return convert::err(*e);
  auto cfg = read_config<mom::UltimateOscillatorConfig>(std::move(config));
  if (!cfg) return nullptr;
  return convert::f64_out(mom::ultimate_oscillator(highs, lows, closings, *cfg));
}

PyObject* larsson_fn(Arg<"highs", Series> highs, Arg<"lows", Series> lows) {
  if (auto e = validation::validate_arrays({{highs, "highs"}, {lows, "lows"}})) return convert::err(*e);
  auto result = mom::larsson(highs, lows);
  std::vector<double> states(result.signal.begin(), result.signal.end());
  return record_out({{"v1", std::move(result.v1)}, {"v2", std::move(result.v2)}, {"signal", std::move(states)}});
}

PyObject* awesome_fn(Arg<"highs", Series> highs, Arg<"lows", Series> lows, Arg<"config", OptConfig> config) {
  if (auto e = validation::validate_arrays({{highs, "highs"}, {lows, "lows"}})) return convert::err(*e);
  auto cfg = read_config<mom::AwesomeOscillatorConfig>(std::move(config));
  if (!cfg) return nullptr;
  return result_or_err(mom::awesome_oscillator(highs, lows, *cfg));
}

// Shared by `chaikin_oscillator` and `cmo`.
PyObject* chaikin_fn(Arg<"highs", Series> highs, Arg<"lows", Series> lows, Arg<"closings", Series> closings,
                     Arg<"volumes", Series> volumes, Arg<"config", OptConfig> config) {
  if (auto e = validation::validate_arrays(
          {{highs, "highs"}, {lows, "lows"}, {closings, "closings"}, {volumes, "volumes"}}))
    return convert::err(*e);
  auto cfg = read_config<mom::ChaikinOscillatorConfig>(std::move(config));
  if (!cfg) return nullptr;
  auto result = mom::chaikin_oscillator(highs, lows, closings, volumes, *cfg);
  return record_out({{"ad_result", std::move(result.ad_result)}, {"cmo_result", std::move(result.cmo_result)}});
}

// ---------------------------------------------------------------------------
// Ichimoku. The leading spans carry `medium` zeros in front, and medium may be
// any 32-bit value, so the spans are written straight into zero-filled arrays
// instead of through a JSON array of every value. Non-finite values become
// NaN, as they do for every other record result.

PyObject* shifted_out(std::size_t lead, std::span<const double> tail) {
  if (!ensure_numpy()) return nullptr;
  const std::size_t total = velmora_core::sat_add(lead, tail.size());
  if (total > static_cast<std::size_t>(std::numeric_limits<npy_intp>::max()) / sizeof(double)) {
    return PyErr_NoMemory();
  }
  npy_intp dims[1] = {static_cast<npy_intp>(total)};
  PyObject* array = PyArray_Zeros(1, dims, PyArray_DescrFromType(NPY_DOUBLE), 0);
  if (array == nullptr) return nullptr;
  double* data = static_cast<double*>(PyArray_DATA(reinterpret_cast<PyArrayObject*>(array)));
  for (std::size_t k = 0; k < tail.size(); ++k) {
    data[lead + k] = std::isfinite(tail[k]) ? tail[k] : velmora_core::kNaN;
  }
  return array;
}

// Shared by `ichimoku_cloud` and `ichimoku`.
PyObject* ichimoku_fn(Arg<"highs", Series> highs, Arg<"lows", Series> lows, Arg<"closings", Series> closings,
                      Arg<"config", OptConfig> config) {
  if (auto e = validation::validate_arrays({{highs, "highs"}, {lows, "lows"}, {closings, "closings"}}))
    return convert::err(*e);
  auto cfg = read_config<mom::IchimokuCloudConfig>(std::move(config));
  if (!cfg) return nullptr;
  const auto result = unlocked([&] { return mom::ichimoku_cloud(highs, lows, closings, *cfg); });

  PyRef dict(PyDict_New());
  if (!dict) return nullptr;
  struct Item {
    const char* key;
    std::size_t lead;
    std::span<const double> values;
  };
  // Keys in byte order; each array is made only once the previous one exists.
  const Item items[] = {
      {"kijun", 0, result.kijun},
      {"lagging_span", 0, result.lagging_span},
      {"ssa", result.ssa.lead, result.ssa.tail},
      {"ssb", result.ssb.lead, result.ssb.tail},
      {"tenkan", 0, result.tenkan},
  };
  for (const Item& item : items) {
    PyRef value(shifted_out(item.lead, item.values));
    if (!value) return nullptr;
    if (PyDict_SetItemString(dict.get(), item.key, value.get()) != 0) return nullptr;
  }
  return dict.release();
}

}  // namespace

std::span<const Binding> momentum() {
  static const Binding table[] = {
      bind<"awesome_oscillator(highs, lows, config=None)", &awesome_fn>(),
      bind<"chaikin_oscillator(highs, lows, closings, volumes, config=None)", &chaikin_fn>(),
      bind<"cmo(highs, lows, closings, volumes, config=None)", &chaikin_fn>(),
      bind<"ichimoku_cloud(highs, lows, closings, config=None)", &ichimoku_fn, Work::heavy>(),
      bind<"ichimoku(highs, lows, closings, config=None)", &ichimoku_fn, Work::heavy>(),
      bind<"kst(prices, config=None)", &kst_fn>(),
      bind<"larsson(highs, lows)", &larsson_fn>(),
      bind<"macd(closes, config=None)", &macd_fn>(),
      bind<"momentum_index(prices, config=None)", &momentum_index_fn>(),
      bind<"percentage_price_oscillator(prices, config=None)", &ppo_fn>(),
      bind<"pvo(volumes, config=None)", &pvo_fn>(),
      bind<"percentage_volume_oscillator(volumes, config=None)", &pvo_fn>(),
      bind<"price_rate_of_change(values, config=None)", &roc_fn>(),
      bind<"qstick(opens, closes, config=None)", &qstick_fn>(),
      bind<"rsi(closings, config=None)", &rsi_fn>(),
      bind<"stochastic_oscillator(highs, lows, closes, config=None)", &stochastic_fn>(),
      bind<"ultimate_oscillator(highs, lows, closings, config=None)", &ultimate_fn>(),
      bind<"uo(highs, lows, closings, config=None)", &ultimate_fn>(),
      bind<"williams_r(highs, lows, closings, config=None)", &williams_r_fn>(),
  };
  return table;
}

}  // namespace velmora::families
