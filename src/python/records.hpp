// Readers of the record-list arguments (filings, factor values, earnings
// reports, on-chain and prediction-market samples, price bars).
//
// A function with record lists reads all of them first, in parameter order,
// then refuses the first empty one, and only then reads its configuration:
//
//   PyObject* dividend_yield(Records fundamentals, Records prices) {
//     auto points = records::read_fundamental_points(std::move(fundamentals), "fundamentals");
//     if (!points) return nullptr;
//     auto bars = records::read_bars(std::move(prices), "prices");
//     if (!bars) return nullptr;
//     if (!records::check_non_empty({{points->size(), "fundamentals"}, {bars->size(), "prices"}})) return nullptr;
//     ...
//   }
#pragma once

#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

#include "core/config.hpp"
#include "factors/types.hpp"
#include "python/args.hpp"
#include "python/convert.hpp"

namespace velmora::records {

using factors_core::types::data::Bar;
using factors_core::types::data::EarningsReportPoint;
using factors_core::types::data::FactorPoint;
using factors_core::types::data::FundamentalPoint;
using factors_core::types::data::OnChainDataPoint;
using factors_core::types::data::PredictionMarketPoint;

// Reads the list (consumed) into records of R, one per element in order; on
// the first bad element raises ValueError "invalid {name}: {reason}".
template <velmora_core::InputRecord R>
PyResult<std::vector<R>> read_records(Records&& list, std::string_view name) {
  auto r = velmora_core::read_record_list<R>(std::move(list), name);
  if (!r) {
    convert::err(r.error());
    return py_error;
  }
  return std::move(*r);
}

PyResult<std::vector<FundamentalPoint>> read_fundamental_points(Records&& list, std::string_view name);
PyResult<std::vector<FactorPoint>> read_factor_points(Records&& list, std::string_view name);
PyResult<std::vector<EarningsReportPoint>> read_earnings_reports(Records&& list, std::string_view name);
PyResult<std::vector<OnChainDataPoint>> read_on_chain_points(Records&& list, std::string_view name);
PyResult<std::vector<PredictionMarketPoint>> read_prediction_points(Records&& list, std::string_view name);
PyResult<std::vector<Bar>> read_bars(Records&& list, std::string_view name);

// Raises ValueError "{name} must not be empty" for the first list, in the
// order given, whose size is 0; false when it did.
struct ListSize {
  std::size_t size;
  std::string_view name;
};
bool check_non_empty(std::initializer_list<ListSize> lists);

}  // namespace velmora::records
