// Registry queries over the indicator and factor catalogues. Every answer is
// rebuilt from the descriptor lists on each call; ids and categories are
// compared byte for byte.
#include <string>
#include <vector>

#include "factors/registry.hpp"
#include "indicators/registry.hpp"
#include "python/category_queries.hpp"
#include "python/families.hpp"
#include "python/module_order.hpp"

namespace velmora::families {
namespace {

using factors_core::registry::FactorDescriptor;
using indicators_core::registry::IndicatorDescriptor;

// {"category", "description", "id", "name"}: what an indicator's entry and a
// factor's have in common.
template <class D>
JsonObject common_entry(const D& d) {
  JsonObject o;
  o.emplace("category", JsonValue(d.category));
  o.emplace("description", JsonValue(d.description));
  o.emplace("id", JsonValue(d.id));
  o.emplace("name", JsonValue(d.name));
  return o;
}

JsonValue entry_of(const IndicatorDescriptor& d) { return JsonValue(common_entry(d)); }

JsonValue entry_of(const FactorDescriptor& d) {
  JsonObject o = common_entry(d);
  o.emplace("needs_prices", JsonValue(d.needs_prices));
  return JsonValue(std::move(o));
}

// {"<key>": {id: entry}}, ids in byte order.
template <class D>
PyObject* whole_registry(const std::vector<const D*>& list, std::string_view key) {
  JsonObject by_id;
  for (const D* d : list) by_id.insert_or_assign(std::string(d->id), entry_of(*d));
  JsonObject outer;
  outer.emplace(std::string(key), JsonValue(std::move(by_id)));
  return convert::json_to_py(JsonValue(std::move(outer)));
}

// The first descriptor in list order with this id, or None.
template <class D>
PyObject* by_id(const std::vector<const D*>& list, const std::string& id) {
  for (const D* d : list) {
    if (d->id == id) return convert::json_to_py(entry_of(*d));
  }
  Py_RETURN_NONE;
}

// The category of a descriptor.
template <class D>
std::string_view category_of(const D* d) {
  return d->category;
}

// Every descriptor of the category, in list order.
template <class D>
PyObject* by_category(const std::vector<const D*>& list, const std::string& category) {
  return categories::entries_in(list, category, &category_of<D>, [](const D* d) { return entry_of(*d); });
}

// Distinct categories in ascending byte order.
template <class D>
PyObject* categories_of(const std::vector<const D*>& list) {
  return categories::distinct(list, &category_of<D>);
}

PyObject* get_factor_registry() {
  return whole_registry(factors_core::registry::get_factor_descriptors(), "factors");
}
PyObject* get_factor_by_id(Arg<"id", Text> id) { return by_id(factors_core::registry::get_factor_descriptors(), id); }
PyObject* get_factors_by_category(Arg<"category", Text> category) {
  return by_category(factors_core::registry::get_factor_descriptors(), category);
}
PyObject* get_all_factor_categories() { return categories_of(factors_core::registry::get_factor_descriptors()); }

PyObject* get_indicator_registry() {
  return whole_registry(indicators_core::registry::get_indicator_descriptors(), "indicators");
}
PyObject* get_indicator_by_id(Arg<"id", Text> id) {
  return by_id(indicators_core::registry::get_indicator_descriptors(), id);
}
PyObject* get_indicators_by_category(Arg<"category", Text> category) {
  return by_category(indicators_core::registry::get_indicator_descriptors(), category);
}
PyObject* get_all_indicator_categories() {
  return categories_of(indicators_core::registry::get_indicator_descriptors());
}

}  // namespace

std::span<const Binding> registry() {
  return order::table<order::Family::registry,
      order::Row<"get_factor_registry()", &get_factor_registry>,
      order::Row<"get_factor_by_id(id)", &get_factor_by_id>,
      order::Row<"get_factors_by_category(category)", &get_factors_by_category>,
      order::Row<"get_all_factor_categories()", &get_all_factor_categories>,
      order::Row<"get_indicator_registry()", &get_indicator_registry>,
      order::Row<"get_indicator_by_id(id)", &get_indicator_by_id>,
      order::Row<"get_indicators_by_category(category)", &get_indicators_by_category>,
      order::Row<"get_all_indicator_categories()", &get_all_indicator_categories>>();
}

}  // namespace velmora::families
