// Module functions of the statistics and market-breadth indicators.
#include <utility>

#include "indicators/market/breadth.hpp"
#include "indicators/statistics/statistics.hpp"
#include "python/families.hpp"
#include "python/module_order.hpp"
#include "python/indicator_road.hpp"

namespace velmora::families {

namespace {

namespace stats = indicators_core::statistics;
namespace market = indicators_core::market;
using indicators::read_config;
using indicators::result_or_err;

// Two series of one length, named as the function's parameters.
std::optional<std::string> check_pair(const Series& first, std::string_view first_name, const Series& second,
                                      std::string_view second_name) {
  return validation::validate_arrays({{first, first_name}, {second, second_name}});
}

PyObject* cointegration_fn(Arg<"values1", Series> values1, Arg<"values2", Series> values2,
                           Arg<"config", OptConfig> config) {
  if (auto e = check_pair(values1, "values1", values2, "values2")) return convert::err(*e);
  auto cfg = read_config<stats::CointegrationConfig>(std::move(config));
  if (!cfg) return nullptr;
  return result_or_err(unlocked([&] { return stats::cointegration(values1, values2, *cfg); }));
}

// Shared by `correlation` and `pearson_correlation`.
PyObject* correlation_fn(Arg<"values1", Series> values1, Arg<"values2", Series> values2,
                         Arg<"config", OptConfig> config) {
  if (auto e = check_pair(values1, "values1", values2, "values2")) return convert::err(*e);
  auto cfg = read_config<stats::CorrelationConfig>(std::move(config));
  if (!cfg) return nullptr;
  return result_or_err(unlocked([&] { return stats::correlation(values1, values2, *cfg); }));
}

PyObject* percent_rank_fn(Arg<"values", Series> values, Arg<"config", OptConfig> config) {
  if (auto e = validation::validate_non_empty(values.size(), "values")) return convert::err(*e);
  auto cfg = read_config<stats::PercentRankConfig>(std::move(config));
  if (!cfg) return nullptr;
  return result_or_err(unlocked([&] { return stats::percent_rank(values, *cfg); }));
}

PyObject* percentile_linear_fn(Arg<"values", Series> values, Arg<"config", OptConfig> config) {
  if (auto e = validation::validate_non_empty(values.size(), "values")) return convert::err(*e);
  auto cfg = read_config<stats::PercentileLinearInterpolationConfig>(std::move(config));
  if (!cfg) return nullptr;
  const auto record = cfg->value_or(stats::PercentileLinearInterpolationConfig{});
  return result_or_err(unlocked([&] { return stats::percentile_linear_interpolation(values, record.period, record.percentage); }));
}

PyObject* percentile_nearest_fn(Arg<"values", Series> values, Arg<"config", OptConfig> config) {
  if (auto e = validation::validate_non_empty(values.size(), "values")) return convert::err(*e);
  auto cfg = read_config<stats::PercentileNearestRankConfig>(std::move(config));
  if (!cfg) return nullptr;
  const auto record = cfg->value_or(stats::PercentileNearestRankConfig{});
  return result_or_err(unlocked([&] { return stats::percentile_nearest_rank(values, record.period, record.percentage); }));
}

PyObject* value_when_fn(Arg<"condition", Series> condition, Arg<"source", Series> source,
                        Arg<"config", OptConfig> config) {
  if (auto e = check_pair(condition, "condition", source, "source")) return convert::err(*e);
  auto cfg = read_config<stats::ValueWhenConfig>(std::move(config));
  if (!cfg) return nullptr;
  const auto occurrence = cfg->value_or(stats::ValueWhenConfig{}).occurrence.value_or(stats::kValueWhenOccurrence);
  return result_or_err(stats::value_when(condition, source, occurrence));
}

PyObject* advance_decline_fn(Arg<"advances", Series> advances, Arg<"declines", Series> declines) {
  if (auto e = check_pair(advances, "advances", declines, "declines")) return convert::err(*e);
  return convert::f64_out(market::advance_decline_line(advances, declines));
}

PyObject* mcclellan_fn(Arg<"advances", Series> advances, Arg<"declines", Series> declines) {
  if (auto e = check_pair(advances, "advances", declines, "declines")) return convert::err(*e);
  return result_or_err(market::mcclellan_oscillator(advances, declines));
}

}  // namespace

std::span<const Binding> statistics() {
  return order::table<order::Family::statistics,
      order::Row<"cointegration(values1, values2, config=None)", &cointegration_fn, Work::heavy>,
      order::Row<"correlation(values1, values2, config=None)", &correlation_fn, Work::heavy>,
      order::Row<"pearson_correlation(values1, values2, config=None)", &correlation_fn, Work::heavy>,
      order::Row<"percent_rank(values, config=None)", &percent_rank_fn, Work::heavy>,
      order::Row<"percentile_linear_interpolation(values, config=None)", &percentile_linear_fn, Work::heavy>,
      order::Row<"percentile_nearest_rank(values, config=None)", &percentile_nearest_fn, Work::heavy>,
      order::Row<"value_when(condition, source, config=None)", &value_when_fn>,
      order::Row<"advance_decline_line(advances, declines)", &advance_decline_fn>,
      order::Row<"mcclellan_oscillator(advances, declines)", &mcclellan_fn>>();
}

}  // namespace velmora::families
