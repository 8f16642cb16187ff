// The call road of the fundamental, blended and portfolio strategy functions:
// record lists are converted by the argument road (lists first, then config),
// then every list is read into records in parameter order, the first empty
// list is refused, the configuration is read, and the strategy runs.
//
//   PyObject* dividend_strategy(Records points, OptJson config) {
//     return fundamentals::screen<FundamentalPoint, DividendConfig>(
//         std::move(points), "points", std::move(config),
//         [](std::span<const FundamentalPoint> records, const DividendConfig& cfg) {
//           return shareholder::dividend_signals(records, cfg);  // one 0/1 per record
//         });
//   }
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/config.hpp"
#include "python/args.hpp"
#include "python/convert.hpp"
#include "python/records.hpp"

namespace velmora::fundamentals {

// Normalises the keys and reads the record; absent config gives the record
// with every field unset (each strategy applies its own defaults).
template <velmora_core::ConfigRecord R>
PyResult<R> read_strategy_config(OptJson config) {
  if (!config) return R{};
  auto r = convert::deserialize_cfg<R>(std::optional<JsonValue>(convert::normalize_config(std::move(*config))));
  if (!r) return py_error;
  return std::move(r->value());
}

// One record list and a configuration; `rule` maps (records, config) to one
// signal per record.
template <velmora_core::InputRecord Record, velmora_core::ConfigRecord Config, class Rule>
PyObject* screen(Records list, std::string_view name, OptJson config, Rule&& rule) {
  auto records = records::read_records<Record>(std::move(list), name);
  if (!records) return nullptr;
  if (!records::check_non_empty({{records->size(), name}})) return nullptr;
  auto cfg = read_strategy_config<Config>(std::move(config));
  if (!cfg) return nullptr;
  const std::vector<std::int8_t> signals = rule(std::span<const Record>(*records), *cfg);
  return convert::i8_out(signals);
}

// Two record lists (read in this order, then refused when empty in this
// order) and a configuration.
template <velmora_core::InputRecord First, velmora_core::InputRecord Second, velmora_core::ConfigRecord Config,
          class Rule>
PyObject* screen2(Records first, std::string_view first_name, Records second, std::string_view second_name,
                  OptJson config, Rule&& rule) {
  auto a = records::read_records<First>(std::move(first), first_name);
  if (!a) return nullptr;
  auto b = records::read_records<Second>(std::move(second), second_name);
  if (!b) return nullptr;
  if (!records::check_non_empty({{a->size(), first_name}, {b->size(), second_name}})) return nullptr;
  auto cfg = read_strategy_config<Config>(std::move(config));
  if (!cfg) return nullptr;
  const std::vector<std::int8_t> signals =
      rule(std::span<const First>(*a), std::span<const Second>(*b), *cfg);
  return convert::i8_out(signals);
}

// A float matrix with one row per asset and a configuration; `rule` maps
// (rows, config) to one weight per row. No rows is refused with
// "{name} must not be empty" before the configuration is read.
template <velmora_core::ConfigRecord Config, class Rule>
PyObject* allocate(Matrix rows, std::string_view name, OptJson config, Rule&& rule) {
  if (!records::check_non_empty({{rows.size(), name}})) return nullptr;
  auto cfg = read_strategy_config<Config>(std::move(config));
  if (!cfg) return nullptr;
  std::vector<double> weights = rule(std::span<const std::vector<double>>(rows), *cfg);
  return convert::f64_out(std::move(weights));
}

// The configuration record a strategy rule reads: its last parameter.
template <class F>
struct LastParameter;
template <class R, class... A>
struct LastParameter<R (*)(A...)> {
  using type = std::decay_t<std::tuple_element_t<sizeof...(A) - 1, std::tuple<A...>>>;
};
template <auto Rule>
using ConfigOf = typename LastParameter<decltype(Rule)>::type;

// Module functions made from a rule over one or two record lists:
// `factors` alone, `points` (filings) alone, and `points` judged against
// `prices` (one signal per filing).
template <auto Rule>
PyObject* factor_screen(Records factors, OptJson config) {
  return screen<records::FactorPoint, ConfigOf<Rule>>(
      std::move(factors), "factors", std::move(config),
      [](std::span<const records::FactorPoint> list, const ConfigOf<Rule>& cfg) { return Rule(list, cfg); });
}

template <auto Rule>
PyObject* filing_screen(Records points, OptJson config) {
  return screen<records::FundamentalPoint, ConfigOf<Rule>>(
      std::move(points), "points", std::move(config),
      [](std::span<const records::FundamentalPoint> list, const ConfigOf<Rule>& cfg) { return Rule(list, cfg); });
}

template <auto Rule>
PyObject* priced_screen(Records points, Records prices, OptJson config) {
  return screen2<records::FundamentalPoint, records::Bar, ConfigOf<Rule>>(
      std::move(points), "points", std::move(prices), "prices", std::move(config),
      [](std::span<const records::FundamentalPoint> filings, std::span<const records::Bar> bars,
         const ConfigOf<Rule>& cfg) { return Rule(filings, bars, cfg); });
}

}  // namespace velmora::fundamentals
