// The call path of the fundamental, blended and portfolio strategy functions:
// record lists are converted by the argument path (lists first, then config),
// then every list is read into records in parameter order, the first empty
// list is refused, the configuration is read, and the strategy runs.
//
// Most module functions are derived from the strategy definitions
// (`Declared` below). A hand-written body, for a computation whose call
// differs, goes through the same path:
//
//   PyObject* top_quartile_strategy(Arg<"points", Records> points, Arg<"config", OptJson> config) {
//     return fundamentals::screen<FundamentalPoint, TopQuartileConfig>(
//         std::move(points), "points", std::move(config),
//         [](std::span<const FundamentalPoint> records, const TopQuartileConfig& cfg) {
//           return top_quartile(records, cfg);  // one 0/1 per record
//         });
//   }
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/config.hpp"
#include "python/args.hpp"
#include "python/convert.hpp"
#include "python/declared.hpp"
#include "python/indicator_io.hpp"
#include "python/module_order.hpp"
#include "python/records.hpp"
#include "strategies/fundamentals/descriptor.hpp"

namespace velmora::fundamentals {

// Reads the record through the module functions' one configuration reader
// (keys normalised, "invalid config: {reason}"); absent config gives the
// record with every field unset (each strategy applies its own defaults).
template <velmora_core::ConfigRecord R>
PyResult<R> read_strategy_config(OptJson&& config) {
  auto r = indicators::read_config<R>(indicators::OptConfig(std::move(config)));
  if (!r) return py_error;
  return std::move(*r).value_or(R{});
}

using Signals = std::vector<std::int8_t>;
using Weights = std::vector<double>;

// A rule with its configuration type erased, so that the steps around it are
// compiled once per kind of input rather than once per strategy: `apply`
// reads the configuration (the last step before the rule runs) and applies
// `rule` to the inputs; py_error when the configuration is refused.
template <class Out, class... Inputs>
struct Erased {
  const void* rule;
  PyResult<Out> (*apply)(const void* rule, OptJson&& config, Inputs... inputs);

  template <velmora_core::ConfigRecord Config, class Rule>
  static Erased of(const Rule& rule) {
    return {&rule, &apply_as<Config, Rule>};
  }

 private:
  template <velmora_core::ConfigRecord Config, class Rule>
  static PyResult<Out> apply_as(const void* rule, OptJson&& config, Inputs... inputs) {
    auto cfg = read_strategy_config<Config>(std::move(config));
    if (!cfg) return py_error;
    return Out((*static_cast<const Rule*>(rule))(inputs..., *cfg));
  }
};

// The signals of record lists; the weights of a matrix's rows.
template <class... Lists>
using ErasedRule = Erased<Signals, std::span<const Lists>...>;
using ErasedAllocation = Erased<Weights, std::span<const std::vector<double>>>;

// The record list of a parameter; the common record types go through the
// readers compiled once in records.cpp.
template <velmora_core::InputRecord Record>
PyResult<std::vector<Record>> read_list(Records&& list, std::string_view name) {
  if constexpr (std::is_same_v<Record, records::FundamentalPoint>) {
    return records::read_fundamental_points(std::move(list), name);
  } else if constexpr (std::is_same_v<Record, records::FactorPoint>) {
    return records::read_factor_points(std::move(list), name);
  } else if constexpr (std::is_same_v<Record, records::Bar>) {
    return records::read_bars(std::move(list), name);
  } else if constexpr (std::is_same_v<Record, records::OnChainDataPoint>) {
    return records::read_on_chain_points(std::move(list), name);
  } else if constexpr (std::is_same_v<Record, records::PredictionMarketPoint>) {
    return records::read_prediction_points(std::move(list), name);
  } else if constexpr (std::is_same_v<Record, records::EarningsReportPoint>) {
    return records::read_earnings_reports(std::move(list), name);
  } else {
    return records::read_records<Record>(std::move(list), name);
  }
}

// The steps of `screen` and `screen2` below, compiled once per list type
// rather than once per strategy.
template <velmora_core::InputRecord Record>
PyObject* run_screen(Records&& list, std::string_view name, OptJson&& config, ErasedRule<Record> rule) {
  auto records = read_list<Record>(std::move(list), name);
  if (!records) return nullptr;
  if (!records::check_non_empty({{records->size(), name}})) return nullptr;
  auto signals = rule.apply(rule.rule, std::move(config), std::span<const Record>(*records));
  if (!signals) return nullptr;
  return convert::i8_out(*signals);
}

template <velmora_core::InputRecord First, velmora_core::InputRecord Second>
PyObject* run_screen2(Records&& first, std::string_view first_name, Records&& second, std::string_view second_name,
                      OptJson&& config, ErasedRule<First, Second> rule) {
  auto a = read_list<First>(std::move(first), first_name);
  if (!a) return nullptr;
  auto b = read_list<Second>(std::move(second), second_name);
  if (!b) return nullptr;
  if (!records::check_non_empty({{a->size(), first_name}, {b->size(), second_name}})) return nullptr;
  auto signals = rule.apply(rule.rule, std::move(config), std::span<const First>(*a), std::span<const Second>(*b));
  if (!signals) return nullptr;
  return convert::i8_out(*signals);
}

// Instantiated in fundamental_io.cpp for the lists most strategies take.
extern template PyObject* run_screen<records::FundamentalPoint>(Records&&, std::string_view, OptJson&&,
                                                                ErasedRule<records::FundamentalPoint>);
extern template PyObject* run_screen<records::FactorPoint>(Records&&, std::string_view, OptJson&&,
                                                           ErasedRule<records::FactorPoint>);
extern template PyObject* run_screen2<records::FundamentalPoint, records::Bar>(
    Records&&, std::string_view, Records&&, std::string_view, OptJson&&, ErasedRule<records::FundamentalPoint, records::Bar>);

// One record list and a configuration; `rule` maps (records, config) to one
// signal per record.
template <velmora_core::InputRecord Record, velmora_core::ConfigRecord Config, class Rule>
PyObject* screen(Records list, std::string_view name, OptJson config, Rule&& rule) {
  return run_screen<Record>(std::move(list), name, std::move(config), ErasedRule<Record>::template of<Config>(rule));
}

// Two record lists (read in this order, then refused when empty in this
// order) and a configuration.
template <velmora_core::InputRecord First, velmora_core::InputRecord Second, velmora_core::ConfigRecord Config,
          class Rule>
PyObject* screen2(Records first, std::string_view first_name, Records second, std::string_view second_name,
                  OptJson config, Rule&& rule) {
  return run_screen2<First, Second>(std::move(first), first_name, std::move(second), second_name, std::move(config),
                                    ErasedRule<First, Second>::template of<Config>(rule));
}

PyObject* run_allocate(Matrix&& rows, std::string_view name, OptJson&& config, ErasedAllocation rule);

// A float matrix with one row per asset and a configuration; `rule` maps
// (rows, config) to one weight per row. No rows is refused with
// "{name} must not be empty" before the configuration is read.
template <velmora_core::ConfigRecord Config, class Rule>
PyObject* allocate(Matrix rows, std::string_view name, OptJson config, Rule&& rule) {
  return run_allocate(std::move(rows), name, std::move(config), ErasedAllocation::of<Config>(rule));
}

// The configuration record a strategy rule reads: its last parameter.
using strategies_core::fundamentals::ConfigOf;

// The parameter name of a record list, by its record type.
template <class Record>
struct ListName;
template <>
struct ListName<records::FactorPoint> {
  static constexpr FixedString name{"factors"};
};
template <>
struct ListName<records::FundamentalPoint> {
  static constexpr FixedString name{"points"};
};
template <>
struct ListName<records::Bar> {
  static constexpr FixedString name{"prices"};
};
template <>
struct ListName<records::OnChainDataPoint> {
  static constexpr FixedString name{"on_chain_data"};
};
template <>
struct ListName<records::PredictionMarketPoint> {
  static constexpr FixedString name{"prediction_data"};
};

template <class Record>
concept NamedList = requires { ListName<Record>::name; };

// Module functions made from a rule over one or two record lists, each
// parameter named after its record type (`factors`, `points`, `prices`,
// ...); with two, one signal per record of the rule's own choosing (e.g.
// per filing of `points` judged against `prices`).
template <auto Rule, NamedList Record>
PyObject* list_screen(Arg<ListName<Record>::name, Records> list, Arg<"config", OptJson> config) {
  return screen<Record, ConfigOf<Rule>>(
      std::move(list), ListName<Record>::name.view(), std::move(config),
      [](std::span<const Record> records, const ConfigOf<Rule>& cfg) { return Rule(records, cfg); });
}

template <auto Rule, NamedList First, NamedList Second>
PyObject* lists_screen(Arg<ListName<First>::name, Records> first, Arg<ListName<Second>::name, Records> second,
                       Arg<"config", OptJson> config) {
  return screen2<First, Second, ConfigOf<Rule>>(
      std::move(first), ListName<First>::name.view(), std::move(second), ListName<Second>::name.view(),
      std::move(config), [](std::span<const First> a, std::span<const Second> b, const ConfigOf<Rule>& cfg) {
        return Rule(a, b, cfg);
      });
}

// A matrix of closes, one row per asset; one weight per row.
template <auto Rule>
PyObject* close_rows(Arg<"closes", Matrix> closes, Arg<"config", OptJson> config) {
  return allocate<ConfigOf<Rule>>(
      std::move(closes), "closes", std::move(config),
      [](std::span<const std::vector<double>> rows, const ConfigOf<Rule>& cfg) { return Rule(rows, cfg); });
}

// ---------------------------------------------------------------------------
// Module functions made from strategy definitions
// (strategies/fundamentals/descriptor.hpp).
//
// A definition whose computation takes one or two record lists, or a matrix
// of closes (then its configuration), becomes the function "{function}(...)"
// with the matching body above; its signature text is made from that body's
// parameters. Any other definition (or one whose call differs) is bound with a
// hand-written body through it, `HandWritten<D, &body>`, so its name is still stated
// once. A family's binding file has one row:
//
//   order::table<order::Family::growth_strategies,
//                fundamentals::Declared<growth::Family,
//                                       HandWritten<growth::TopQuartileStrategy, &top_quartile_strategy>>>();

// The body of a computation over one or two record lists, or over a matrix
// of closes; none when the computation takes other parameters.
template <class Run>
struct StandardForm {};
template <class R, NamedList Record, class C>
struct StandardForm<R (*)(std::span<const Record>, const C&)> {
  template <auto Rule>
  static constexpr auto body = &list_screen<Rule, Record>;
};
template <class R, NamedList First, NamedList Second, class C>
struct StandardForm<R (*)(std::span<const First>, std::span<const Second>, const C&)> {
  template <auto Rule>
  static constexpr auto body = &lists_screen<Rule, First, Second>;
};
template <class R, class C>
struct StandardForm<R (*)(std::span<const std::vector<double>>, const C&)> {
  template <auto Rule>
  static constexpr auto body = &close_rows<Rule>;
};

template <class D>
inline constexpr bool standard = requires { StandardForm<std::remove_cv_t<decltype(D::run)>>::template body<D::run>; };

// The signature of the module function of D with the body Fn.
template <class D, auto Fn>
struct Signature {
  static constexpr std::string_view id = D::function;
  static constexpr auto params = declared::body_params<Fn>;
};

template <class D, auto Fn>
Binding bind_declared() {
  return bind<declared::signature_text<Signature<D, Fn>>(), Fn>();
}

// A hand-written body Fn for the definition D, bound under D's function name.
template <class D, auto Fn>
struct HandWritten {
  using Definition = D;
  static Binding binding() { return bind_declared<D, Fn>(); }
};

// The rows of a family: every definition, bound with its hand-written body
// when one of Hands is for it, and with its standard form otherwise.
template <class Family, class... Hands>
struct Declared;

template <class... D, class... Hands>
struct Declared<strategies_core::fundamentals::Family<D...>, Hands...> {
  static_assert((order::in_module_order(D::function) && ...),
                "a strategy definition is missing from the module order");
  template <class X>
  static constexpr bool in_family = (std::is_same_v<X, D> || ...);
  static_assert((in_family<typename Hands::Definition> && ...),
                "a hand-written body is for a definition of another family");

  template <class X>
  static constexpr std::size_t hands_for = (std::size_t{std::is_same_v<typename Hands::Definition, X>} + ... + 0);
  template <class X>
  static constexpr bool hand_written = hands_for<X> > 0;
  static_assert(((hands_for<D> <= 1) && ...), "a definition has two hand-written bodies");
  static_assert(((standard<D> || hand_written<D>) && ...),
                "a definition whose computation takes other parameters needs a hand-written body");

  static constexpr std::array<std::string_view, sizeof...(D)> names{D::function...};

  static void add(std::vector<Binding>& out) {
    auto one = [&]<class X>(X*) {
      if constexpr (hand_written<X>) {
        ((std::is_same_v<typename Hands::Definition, X> ? out.push_back(Hands::binding()) : void()), ...);
      } else {
        constexpr auto body = StandardForm<std::remove_cv_t<decltype(X::run)>>::template body<X::run>;
        out.push_back(bind_declared<X, body>());
      }
    };
    (one(static_cast<D*>(nullptr)), ...);
  }
};

}  // namespace velmora::fundamentals
