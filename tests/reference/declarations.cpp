// Prints, as one JSON document on standard output, the declarations the
// module's functions are made from: the field table of every configuration
// record and parameter table (key, kind, description, default, zero check),
// which module functions read which table, the defaults the fundamental
// strategies fill in, the optional positional parameters no table holds (the
// factors' counts, ...), and each technical strategy's series and fields.
// scripts/gen_reference.py writes docs/reference.md from this document and
// the module.
//
//   {"indicators": [{"id", "names": [module function names], "inputs": [...],
//                    "config": {"record", "fields": [row...]} | null,
//                    "params": [row...] | null}],
//    "fundamental_strategies": [{"function", "id", "record", "fields": [row...]}],
//    "positional": [{"function", "params": [{"key", "kind", "meaning", "default"}]}],
//    "technical_strategies": [{"id", "reads": [series...], "fields": [row...]}]}
//
// A row: {"key", "kind", "description", "meaning", "default" (null: none
// declared), "positive" (the integer 0 is refused)}. "meaning" is what the key
// means to the function or strategy (core/meanings.hpp: the description, the
// strategy's own text, the row's `.means(...)`, else the common meaning;
// empty when none is declared). A fundamental strategy's default is the one
// its record's defaults() sets, else the one its row declares.
#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/config.hpp"
#include "core/json.hpp"
#include "core/meanings.hpp"
#include "factors/expectations.hpp"
#include "factors/growth.hpp"
#include "factors/onchain.hpp"
#include "factors/prediction.hpp"
#include "indicators/declaration.hpp"
#include "indicators/market/family.hpp"
#include "indicators/momentum/family.hpp"
#include "indicators/patterns/family.hpp"
#include "indicators/patterns/wedges.hpp"
#include "indicators/statistics/family.hpp"
#include "indicators/trend/family.hpp"
#include "indicators/volatility/family.hpp"
#include "indicators/volume/family.hpp"
#include "strategies/framework/registry.hpp"
#include "strategies/fundamentals/blended/family.hpp"
#include "strategies/fundamentals/descriptor.hpp"
#include "strategies/fundamentals/growth/family.hpp"
#include "strategies/fundamentals/quality/family.hpp"
#include "strategies/fundamentals/value/family.hpp"

namespace {

namespace vc = velmora_core;
namespace decl = indicators_core::declare;
namespace sf = strategies_core::fundamentals;

using vc::JsonArray;
using vc::JsonObject;
using vc::JsonValue;

std::string_view kind_name(vc::FieldKind kind) {
  switch (kind) {
    case vc::FieldKind::u32: return "u32";
    case vc::FieldKind::i32: return "i32";
    case vc::FieldKind::f64: return "f64";
    case vc::FieldKind::boolean: return "bool";
    case vc::FieldKind::text: return "text";
    case vc::FieldKind::f64_list: return "f64_list";
    case vc::FieldKind::text_list: return "text_list";
  }
  return "";
}

JsonValue default_json(const vc::FieldDefault& d) {
  switch (d.kind) {
    case vc::FieldDefault::Kind::none: return nullptr;
    case vc::FieldDefault::Kind::integer: return d.integer;
    case vc::FieldDefault::Kind::number: return d.number;
    case vc::FieldDefault::Kind::boolean: return d.boolean;
    case vc::FieldDefault::Kind::text: return d.text;
  }
  return nullptr;
}

template <class R>
JsonObject row_json(const vc::Field<R>& f) {
  return JsonObject{{"key", f.key},
                    {"kind", kind_name(f.kind)},
                    {"description", f.description},
                    {"meaning", vc::meaning_of(f)},
                    {"default", default_json(f.fallback_value)},
                    {"positive", f.must_be_positive}};
}


template <class Table>
JsonArray table_json(const Table& table) {
  JsonArray rows;
  for (const auto& f : table) rows.emplace_back(row_json(f));
  return rows;
}

// ---------------------------------------------------------------------------
// Indicators: every declaration of the families, with the module function
// names it gives (none when it has no module function).

template <class D>
JsonObject indicator_json() {
  JsonArray names;
  if (decl::body_of<D>() != decl::Body::none) {
    names.emplace_back(D::id);
    for (const decl::Alias& a : decl::aliases_of<D>()) {
      if (a.module) names.emplace_back(a.id);
    }
  }
  JsonArray inputs;
  if constexpr (requires { D::inputs; }) {
    for (std::string_view input : D::inputs) inputs.emplace_back(input);
  }
  JsonValue config = nullptr;
  JsonValue params = nullptr;
  if constexpr (requires { typename D::Config; }) {
    using C = typename D::Config;
    static constexpr auto fields = C::fields();
    config = JsonObject{{"record", C::name}, {"fields", table_json(fields)}};
  } else if constexpr (requires { D::params; }) {
    params = table_json(D::params);
  }
  return JsonObject{{"id", D::id}, {"names", std::move(names)}, {"inputs", std::move(inputs)},
                    {"config", std::move(config)}, {"params", std::move(params)}};
}

template <class... D>
void add_indicators(JsonArray& out, decl::Family<D...>) {
  (out.emplace_back(indicator_json<D>()), ...);
}

// ---------------------------------------------------------------------------
// Fundamental, blended and portfolio strategies: the record the computation
// reads last, each field at the value its defaults() sets (else its row's).

template <class D>
JsonObject fundamental_json() {
  using C = sf::ConfigOf<D::run>;
  static constexpr auto fields = C::fields();
  JsonObject set;
  if constexpr (requires { C::defaults(); }) {
    const C defaults = C::defaults();
    set = vc::config_to_json(defaults).as_object();
  }
  const std::span<const vc::KeyMeaning> meanings = sf::describe<D>().meanings;
  JsonArray rows;
  for (const auto& f : fields) {
    JsonObject row = row_json(f);
    row["meaning"] = vc::meaning_in(meanings, f.key);
    if (auto it = set.find(f.key); it != set.end() && !it->second.is_null()) row["default"] = it->second;
    rows.emplace_back(std::move(row));
  }
  return JsonObject{{"function", D::function}, {"id", D::id}, {"record", C::name}, {"fields", std::move(rows)}};
}

template <class... D>
void add_fundamentals(JsonArray& out, sf::Family<D...>) {
  (out.emplace_back(fundamental_json<D>()), ...);
}

// ---------------------------------------------------------------------------
// Optional positional parameters whose defaults no table holds: the factors'
// counts, and the rows a registry table leaves out. Each default is the
// constant the computation takes; each row states what the parameter means,
// since no table declares it.

JsonObject positional_json_row(std::string_view function, std::string_view key, std::string_view kind,
                               JsonValue value, std::string_view meaning) {
  JsonArray params;
  params.emplace_back(JsonObject{{"key", key}, {"kind", kind}, {"meaning", meaning}, {"default", std::move(value)}});
  return JsonObject{{"function", function}, {"params", std::move(params)}};
}

JsonArray positional_json() {
  namespace fc = factors_core;
  namespace pat = indicators_core::patterns;
  constexpr std::string_view kFilingsBack = "Filings back the growth is measured from";
  constexpr std::string_view kWindow = "Consecutive filings per window";
  constexpr std::string_view kDaysBack = "Days the previous sample may lie back at most";
  JsonArray out;
  out.emplace_back(positional_json_row("wedges", "lookback", "u32", pat::wedges::default_lookback,
                                       "Bars of the trailing window the lines are fitted to"));
  out.emplace_back(
      positional_json_row("revenue_growth_cagr", "period", "u32", fc::growth::kCagrDefaultPeriod, kFilingsBack));
  out.emplace_back(
      positional_json_row("eps_growth_cagr", "period", "u32", fc::growth::kCagrDefaultPeriod, kFilingsBack));
  out.emplace_back(positional_json_row("eps_avg", "periods", "u32", fc::growth::kEpsAvgDefaultPeriods, kWindow));
  out.emplace_back(positional_json_row("eps_positive_count", "periods", "u32",
                                       fc::growth::kEpsPositiveCountDefaultPeriods, kWindow));
  out.emplace_back(positional_json_row("analyst_rating_momentum", "period", "u32",
                                       fc::expectations::kRatingMomentumDefaultPeriod,
                                       "Earlier filings whose mean rating is subtracted"));
  out.emplace_back(positional_json_row("active_address_growth", "period", "f64", fc::onchain::kFlowDefaultPeriodDays,
                                       kDaysBack));
  out.emplace_back(positional_json_row("exchange_flow_momentum", "period", "f64",
                                       fc::onchain::kFlowDefaultPeriodDays, kDaysBack));
  out.emplace_back(positional_json_row("odds_momentum", "period", "u32", fc::prediction::kOddsMomentumDefaultPeriod,
                                       "Samples back the change is measured from"));
  return out;
}

// The kind of a field as its JSON Schema text states it (schema_type_of).
std::string_view schema_kind(const JsonObject& property) {
  if (auto format = property.find("format"); format != property.end() && format->second.is_string()) {
    const std::string& f = format->second.as_string();
    if (f == "uint32") return "u32";
    if (f == "int32") return "i32";
    if (f == "double") return "f64";
  }
  const std::string type = vc::write_json(property.at("type"));
  if (type.find("boolean") != std::string::npos) return "bool";
  if (type.find("string") != std::string::npos) return "text";
  const std::string items = property.contains("items") ? vc::write_json(property.at("items")) : std::string();
  return items.find("number") != std::string::npos ? "f64_list" : "text_list";
}

// ---------------------------------------------------------------------------
// Technical strategies: the series each reads, in the input record's order,
// and the rows of its record.

JsonArray technical_json() {
  static constexpr std::string_view kSeries[] = {"closes", "opens", "highs", "lows", "volumes", "timestamps"};
  JsonArray out;
  for (const strategies_core::StrategyDescriptor* d : strategies_core::registered_strategies()) {
    JsonArray reads;
    for (std::size_t i = 0; i < std::size(kSeries); ++i) {
      if (d->reads.contains(strategies_core::SeriesSet::at(i))) reads.emplace_back(kSeries[i]);
    }
    // The rows of the strategy's record, in key order: key, kind and
    // description from its schema text, the default from its defaults
    // document.
    const JsonValue defaults = d->defaults();
    const JsonObject& values = defaults.as_object().at("params").as_object();
    const std::optional<JsonValue> schema = vc::parse_json(d->params_schema());
    JsonArray rows;
    if (schema && schema->is_object()) {
      if (auto props = schema->as_object().find("properties"); props != schema->as_object().end()) {
        for (const auto& [key, property] : props->second.as_object()) {
          const JsonObject& s = property.as_object();
          auto text_of = [&](std::string_view member) {
            auto it = s.find(member);
            return it != s.end() && it->second.is_string() ? it->second.as_string() : std::string();
          };
          auto value = values.find(key);
          rows.emplace_back(JsonObject{{"key", key},
                                       {"kind", schema_kind(s)},
                                       {"description", text_of("description")},
                                       {"meaning", vc::meaning_in(d->meanings, key)},
                                       {"default", value != values.end() ? value->second : JsonValue(nullptr)},
                                       {"positive", false}});
        }
      }
    }
    out.emplace_back(JsonObject{{"id", d->id}, {"reads", std::move(reads)}, {"fields", std::move(rows)}});
  }
  return out;
}

}  // namespace

int main() {
  namespace ic = indicators_core;
  JsonArray indicators;
  add_indicators(indicators, ic::momentum::Family{});
  add_indicators(indicators, ic::trend::Family{});
  add_indicators(indicators, ic::volatility::Family{});
  add_indicators(indicators, ic::volume::Family{});
  add_indicators(indicators, ic::patterns::Family{});
  add_indicators(indicators, ic::market::Family{});
  add_indicators(indicators, ic::statistics::Family{});

  JsonArray fundamentals;
  add_fundamentals(fundamentals, sf::value::Family{});
  add_fundamentals(fundamentals, sf::quality::Family{});
  add_fundamentals(fundamentals, sf::growth::Family{});
  add_fundamentals(fundamentals, strategies_core::velmoras::strategies::Family{});

  JsonObject document{{"indicators", std::move(indicators)},
                      {"fundamental_strategies", std::move(fundamentals)},
                      {"positional", positional_json()},
                      {"technical_strategies", technical_json()}};
  std::cout << vc::write_json(JsonValue(std::move(document))) << '\n';
  return std::cout.good() ? 0 : 1;
}
