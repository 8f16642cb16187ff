// Module functions of the momentum indicators.
#include <array>
#include <cmath>
#include <limits>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "core/numeric.hpp"
#include "indicators/momentum/family.hpp"
#include "python/declared.hpp"
#include "python/families.hpp"
#include "python/indicator_io.hpp"

namespace velmora::families {

namespace {

namespace mom = indicators_core::momentum;
using indicators::read_config;
using indicators::fixed_record;
using indicators::record_out;

// ---------------------------------------------------------------------------
// The bodies written by hand; every other momentum function is made from its
// declaration.

PyObject* larsson_fn(Arg<"highs", SeriesArg> highs, Arg<"lows", SeriesArg> lows) {
  if (auto e = validation::validate_arrays({{highs, "highs"}, {lows, "lows"}})) return convert::err(*e);
  auto result = mom::larsson(highs, lows);
  indicators_core::Series states(result.signal.begin(), result.signal.end());
  return record_out({{"v1", std::move(result.v1)}, {"v2", std::move(result.v2)}, {"signal", std::move(states)}});
}

// ---------------------------------------------------------------------------
// Ichimoku. The leading spans carry `medium` zeros in front, and medium may be
// any 32-bit value: their arrays are made zero-filled (pages of zeros that
// are never written for a long lead), and the lines are written straight into
// the arrays from there on, non-finite values as NaN, as for every other
// record result.

// A zero-filled float64 array of lead + n values; null with an exception set.
PyObject* leading_span(std::size_t lead, std::size_t n) {
  const std::size_t total = velmora_core::sat_add(lead, n);
  if (total > static_cast<std::size_t>(std::numeric_limits<npy_intp>::max()) / sizeof(double)) {
    return PyErr_NoMemory();
  }
  npy_intp dims[1] = {static_cast<npy_intp>(total)};
  return PyArray_Zeros(1, dims, PyArray_DescrFromType(NPY_DOUBLE), 0);
}

double* data_of(PyObject* array) { return static_cast<double*>(PyArray_DATA(reinterpret_cast<PyArrayObject*>(array))); }

PyObject* ichimoku_fn(Arg<"highs", SeriesArg> highs, Arg<"lows", SeriesArg> lows, Arg<"closings", SeriesArg> closings,
                      Arg<"config", OptConfig> config) {
  if (auto e = validation::validate_bars(highs, lows, closings, "closings")) return convert::err(*e);
  auto cfg = read_config<mom::IchimokuCloudConfig>(std::move(config));
  if (!cfg) return nullptr;
  if (!ensure_numpy()) return nullptr;
  const std::size_t n = highs.size();
  const std::size_t lead = mom::ichimoku_lead(*cfg);

  // The record's arrays in the order of its keys; each is made only once the
  // previous one exists, and fixed_record drops them all when one is missing.
  static constexpr std::array<std::string_view, 5> kKeys{"kijun", "lagging_span", "ssa", "ssb", "tenkan"};
  std::array<PyObject*, 5> values{};
  std::array<double*, 5> data{};  // kijun, lagging, ssa and ssb past their lead, tenkan
  for (std::size_t i = 0; i < values.size(); ++i) {
    const bool spans = i == 2 || i == 3;
    std::span<double> line;
    values[i] = spans ? leading_span(lead, n) : convert::f64_new(n, line);
    if (values[i] == nullptr) return fixed_record<kKeys>(values);
    data[i] = spans ? data_of(values[i]) + lead : line.data();
  }
  indicators_core::Lines<indicators_core::InPlaceFinite, 5> lines({data[4], data[0], data[2], data[3], data[1]}, n);
  unlocked([&] { mom::ichimoku_cloud_into(highs, lows, closings, *cfg, lines); });
  return fixed_record<kKeys>(values);
}

// The common body of tarsel_momentum_oscillator and tmo (whose
// configuration must be passed: Config is then MustPass<"config", OptConfig>).
template <class Config = Arg<"config", OptConfig>>
PyObject* tarsel_momentum_oscillator(Arg<"highs", SeriesArg> highs, Arg<"lows", SeriesArg> lows, Arg<"closes", SeriesArg> closes,
                                     Config config) {
  if (auto e = validation::validate_bars(highs, lows, closes, "closes")) return validation::raise_first(e);
  auto cfg = read_config<mom::TarselMomentumOscillatorConfig>(std::move(config));
  if (!cfg) return nullptr;
  static constexpr std::array<std::string_view, 5> kKeys{"duration", "price_move", "separation", "level", "combined"};
  return indicators::record_written<kKeys>(highs.size(), [&](auto& lines) {
    return unlocked([&] {
      return mom::tarsel_momentum_oscillator::tarsel_momentum_oscillator_into(highs, lows, closes, *cfg, lines);
    });
  });
}

}  // namespace

std::span<const Binding> momentum() {
  return order::table<order::Family::momentum, declared::Declared<mom::Family>,
                      declared::HandWritten<mom::Larsson, &larsson_fn>, declared::HandWritten<mom::IchimokuCloud, &ichimoku_fn>,
                      declared::HandWritten<mom::TarselMomentumOscillator, &tarsel_momentum_oscillator<>, 0>,
                      declared::HandWritten<mom::TarselMomentumOscillator,
                                            &tarsel_momentum_oscillator<MustPass<"config", OptConfig>>, 1>>();
}

}  // namespace velmora::families
