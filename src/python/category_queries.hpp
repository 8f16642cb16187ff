// The two category queries every registry answers, over any list of
// entries: `category_of(entry)` gives an entry's category, `json_of(entry)`
// its JSON form. Categories compare byte for byte.
#pragma once

#include <algorithm>
#include <string_view>
#include <vector>

#include "python/convert.hpp"

namespace velmora::categories {

// Every entry of the category, in list order (an empty answer becomes an
// empty float64 array through the JSON conversion).
template <class Entries, class CategoryOf, class JsonOf>
PyObject* entries_in(const Entries& entries, std::string_view category, CategoryOf category_of, JsonOf json_of) {
  JsonArray out;
  for (const auto& e : entries) {
    if (std::string_view(category_of(e)) == category) out.push_back(json_of(e));
  }
  return convert::json_to_py(JsonValue(std::move(out)));
}

// The distinct categories in ascending byte order.
template <class Entries, class CategoryOf>
PyObject* distinct(const Entries& entries, CategoryOf category_of) {
  std::vector<std::string_view> names;
  names.reserve(std::size(entries));
  for (const auto& e : entries) names.push_back(category_of(e));
  std::stable_sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  JsonArray out;
  out.reserve(names.size());
  for (auto n : names) out.emplace_back(n);
  return convert::json_to_py(JsonValue(std::move(out)));
}

}  // namespace velmora::categories
