// Module functions of the momentum indicators.
#include <cmath>
#include <limits>
#include <span>
#include <utility>
#include <vector>

#include "core/numeric.hpp"
#include "indicators/momentum/family.hpp"
#include "python/declared.hpp"
#include "python/families.hpp"
#include "python/indicator_road.hpp"

namespace velmora::families {

namespace {

namespace mom = indicators_core::momentum;
using indicators::read_config;
using indicators::record_out;

// ---------------------------------------------------------------------------
// The bodies written by hand; every other momentum function is made from its
// declaration.

PyObject* larsson_fn(Arg<"highs", Series> highs, Arg<"lows", Series> lows) {
  if (auto e = validation::validate_arrays({{highs, "highs"}, {lows, "lows"}})) return convert::err(*e);
  auto result = mom::larsson(highs, lows);
  std::vector<double> states(result.signal.begin(), result.signal.end());
  return record_out({{"v1", std::move(result.v1)}, {"v2", std::move(result.v2)}, {"signal", std::move(states)}});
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

PyObject* ichimoku_fn(Arg<"highs", Series> highs, Arg<"lows", Series> lows, Arg<"closings", Series> closings,
                      Arg<"config", OptConfig> config) {
  if (auto e = validation::validate_bars(highs, lows, closings, "closings")) return convert::err(*e);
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
  return order::table<order::Family::momentum, declared::Declared<mom::Family>,
                      declared::Hand<mom::Larsson, &larsson_fn>, declared::Hand<mom::IchimokuCloud, &ichimoku_fn>>();
}

}  // namespace velmora::families
