/*
 * Turns the header's record reader into one out-of-line function per record type, and checks list
 * sizes for emptiness. Each reader consumes its list and returns either the records or the error
 * it has already raised as a Python exception.
 */
#include "python/records.hpp"

#include "python/validation.hpp"

namespace velmora::records {

PyResult<std::vector<FundamentalPoint>> read_fundamental_points(Records&& list, std::string_view name) {
  return read_records<FundamentalPoint>(std::move(list), name);
}
PyResult<std::vector<FactorPoint>> read_factor_points(Records&& list, std::string_view name) {
  return read_records<FactorPoint>(std::move(list), name);
}
PyResult<std::vector<EarningsReportPoint>> read_earnings_reports(Records&& list, std::string_view name) {
  return read_records<EarningsReportPoint>(std::move(list), name);
}
PyResult<std::vector<OnChainDataPoint>> read_on_chain_points(Records&& list, std::string_view name) {
  return read_records<OnChainDataPoint>(std::move(list), name);
}
PyResult<std::vector<PredictionMarketPoint>> read_prediction_points(Records&& list, std::string_view name) {
  return read_records<PredictionMarketPoint>(std::move(list), name);
}
PyResult<std::vector<Bar>> read_bars(Records&& list, std::string_view name) {
  return read_records<Bar>(std::move(list), name);
}

// Stops at the first list, in the order given, whose size is 0. That list's error is raised
// through convert::err and false is returned, so later lists are never looked at: with sizes {0,
// 0}, only the first name is reported.
bool check_non_empty(std::initializer_list<ListSize> lists) {
  for (const ListSize& list : lists) {
    if (auto e = validation::validate_non_empty(list.size, list.name)) {
      convert::err(*e);
      return false;
    }
  }
  return true;
}

}  // namespace velmora::records
