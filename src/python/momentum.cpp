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
#include "python/indicator_road.hpp"

namespace velmora::families {

namespace {

namespace mom = indicators_core::momentum;
using indicators::read_config;
using indicators::fixed_record;
using indicators::record_out;

// ---------------------------------------------------------------------------
// The bodies written by hand; every other momentum function is made from its
// declaration.

PyObject* larsson_fn(Arg<"highs", Series> highs, Arg<"lows", Series> lows) {
  if (auto e = validation::validate_arrays({{highs, "highs"}, {lows, "lows"}})) return convert::err(*e);
  auto result = mom::larsson(highs, lows);
  indicators_core::Series states(result.signal.begin(), result.signal.end());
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

  struct Line {
    std::size_t lead;
    std::span<const double> values;
  };
  static constexpr std::array<std::string_view, 5> kKeys{"kijun", "lagging_span", "ssa", "ssb", "tenkan"};
  const std::array<Line, 5> lines{{{0, result.kijun},
                                   {0, result.lagging_span},
                                   {result.ssa.lead, result.ssa.tail},
                                   {result.ssb.lead, result.ssb.tail},
                                   {0, result.tenkan}}};
  // Each array is made only once the previous one exists; fixed_record drops
  // them all when one is missing.
  std::array<PyObject*, 5> values{};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    values[i] = shifted_out(lines[i].lead, lines[i].values);
    if (values[i] == nullptr) break;
  }
  return fixed_record<kKeys>(values);
}

}  // namespace

std::span<const Binding> momentum() {
  return order::table<order::Family::momentum, declared::Declared<mom::Family>,
                      declared::Hand<mom::Larsson, &larsson_fn>, declared::Hand<mom::IchimokuCloud, &ichimoku_fn>>();
}

}  // namespace velmora::families
