/*
 * Builds the indicator catalogue. The family tables are joined into one constant row array at
 * compile time, and a Table made on the first call to indicator_table turns each row into a
 * descriptor, holding the owned schema and alias texts that the descriptors' string views point
 * at. get_indicator_descriptors hands out pointers into that table in reverse order.
 */
#include "indicators/registry.hpp"

#include <array>
#include <string>
#include <string_view>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/market/family.hpp"
#include "indicators/momentum/family.hpp"
#include "indicators/patterns/family.hpp"
#include "indicators/statistics/family.hpp"
#include "indicators/trend/family.hpp"
#include "indicators/volatility/family.hpp"
#include "indicators/volume/family.hpp"

namespace indicators_core::registry {
namespace {

using declare::join;
using declare::Row;

template <class F>
constexpr auto rows_of(std::string_view category) {
  return declare::rows_of(F{}, category);
}

// Every row, made from the family tables in registry order: each
// declaration gives its own row and those of its second names.
constexpr auto kRows =
    join(rows_of<momentum::Family>(momentum::kCategory), rows_of<trend::Family>(trend::kCategory),
         rows_of<volatility::Family>(volatility::kCategory), rows_of<volume::Family>(volume::kCategory),
         rows_of<patterns::Family>(patterns::kCategory), rows_of<market::Family>(market::kCategory),
         rows_of<statistics::Family>(statistics::kCategory));
constexpr std::size_t kCount = std::size(kRows);

// The descriptors with their schema texts, made once on first use.
struct Table {
  // Owned texts behind the descriptors' params_schema and alias description views; they live as
  // long as the static Table, so those views stay valid.
  std::array<std::string, kCount> texts;
  std::array<std::string, kCount> alias_texts;
  std::array<IndicatorDescriptor, kCount> descriptors;

  Table() {
    for (std::size_t i = 0; i < kCount; ++i) {
      const Row& row = kRows[i];
      // A row without a schema maker leaves its text empty, which gives an empty params_schema.
      if (row.schema.make) texts[i] = row.schema.make();
      std::string_view description = row.description;
      // An empty description marks a second name: it becomes "Alias for " followed by the row's
      // alias_of.
      if (description.empty()) {
        alias_texts[i] = "Alias for " + std::string(row.alias_of);
        description = alias_texts[i];
      }
      descriptors[i] = IndicatorDescriptor{row.id, row.name, row.category, description, texts[i]};
    }
  }
};

}  // namespace

std::span<const IndicatorDescriptor> indicator_table() {
  // A function-local static is initialised once, even when first calls run at the same time, and
  // lives until program end, so the returned span stays valid.
  static const Table table;
  return table.descriptors;
}

std::vector<const IndicatorDescriptor*> get_indicator_descriptors() {
  std::vector<const IndicatorDescriptor*> out;
  const auto table = indicator_table();
  out.reserve(table.size());
  // Walking from the end puts the last row first; each pointer refers into the static table.
  for (auto it = table.rbegin(); it != table.rend(); ++it) out.push_back(&*it);
  return out;
}

}  // namespace indicators_core::registry
