// The factor functions: each reads its record lists (all of them before any
// emptiness test), refuses an empty list, computes, and hands the points to
// Python as a list of {"date", "symbol", "value"} dicts (an empty result as
// an empty float64 array).
#include <array>
#include <span>
#include <string_view>
#include <utility>

#include "factors/factors.hpp"
#include "python/families.hpp"
#include "python/indicator_io.hpp"
#include "python/module_order.hpp"
#include "python/records.hpp"

namespace velmora::families {

namespace {

namespace fc = factors_core;
using fc::FactorSeries;
using records::Bar;
using records::EarningsReportPoint;
using records::FundamentalPoint;
using records::OnChainDataPoint;
using records::PredictionMarketPoint;

// The points as a list of dicts with the keys "date", "symbol", "value" in
// that order; non-finite dates and values become None, as they would after
// a trip through JSON. No points: an empty float64 array.
PyObject* points_out(const FactorSeries& points) {
  // No points gives an empty float64 array rather than an empty list, so a caller gets an array
  // for an empty result and a list of dicts otherwise.
  if (points.empty()) return convert::f64_out(std::span<const double>());
  // PyRef holds the new list, so a return of null from inside the loop lets go of it along with
  // the dicts already placed in it; release() at the end is what hands it over instead.
  PyRef list(PyList_New(static_cast<Py_ssize_t>(points.size())));
  if (!list) return nullptr;
  for (std::size_t i = 0; i < points.size(); ++i) {
    // The keys are a static constant passed to fixed_record as its template argument, and each
    // dict gets its keys in this order.
    static constexpr std::array<std::string_view, 3> kKeys{"date", "symbol", "value"};
    const auto& p = points[i];
    // A NaN or infinite date or value becomes None, and the symbol is decoded as UTF-8 with
    // "replace", so bytes that are not valid UTF-8 become the replacement character instead of
    // raising.
    std::array<PyObject*, 3> values{
        convert::finite_or_none(p.date),
        PyUnicode_DecodeUTF8(p.symbol.data(), static_cast<Py_ssize_t>(p.symbol.size()), "replace"),
        convert::finite_or_none(p.value)};
    // A null dict means building the record failed with an exception set, so the function returns
    // null and the partly filled list is dropped.
    PyObject* dict = indicators::fixed_record<kKeys>(values);
    if (!dict) return nullptr;
    // PyList_SetItem takes over the dict's reference, so no decref follows. The slot of a freshly
    // made list is still empty, so nothing is overwritten.
    PyList_SetItem(list.get(), static_cast<Py_ssize_t>(i), dict);  // steals
  }
  // release() passes the list's reference to the caller.
  return list.release();
}

// One record list: read, refuse empty, compute.
template <class R, class Compute>
PyObject* one_list(Records&& list, std::string_view name, Compute compute) {
  // A failed read returns null and leaves the reader's Python exception in place.
  auto items = records::read_records<R>(std::move(list), name);
  if (!items) return nullptr;
  // An empty list is refused with a message naming the parameter (for example fundamentals) before
  // the factor runs.
  if (!records::check_non_empty({{items->size(), name}})) return nullptr;
  // compute sees a read-only span over the vector, which lives until points_out has built the
  // Python objects.
  return points_out(compute(std::span<const R>(*items)));
}

// Filings alone.
template <auto Fn>
PyObject* filings(Arg<"fundamentals", Records> fundamentals) {
  // Fn itself is the compute step. It is called with the span of filings.
  return one_list<FundamentalPoint>(std::move(fundamentals), "fundamentals", Fn);
}

// Filings with an optional integer (`period`, or `periods` as Count names
// it), converted before any record is read.
template <auto Fn, FixedString Count = "period">
PyObject* filings_count(Arg<"fundamentals", Records> fundamentals, Arg<Count, OptU32> period) {
  // The count arrives already converted by the argument path, so a bad period fails before any
  // filing is read. The lambda passes it to Fn beside the span.
  return one_list<FundamentalPoint>(std::move(fundamentals), "fundamentals",
                                    [&](std::span<const FundamentalPoint> f) { return Fn(f, period); });
}

// Filings priced from bars: both lists are read before either is tested.
template <auto Fn>
PyObject* filings_prices(Arg<"fundamentals", Records> fundamentals, Arg<"prices", Records> prices) {
  // Both lists are read before either emptiness test. With fundamentals=[] and a malformed record
  // in prices, the error raised is the prices read error, not the empty fundamentals message.
  auto points = records::read_fundamental_points(std::move(fundamentals), "fundamentals");
  if (!points) return nullptr;
  auto bars = records::read_bars(std::move(prices), "prices");
  if (!bars) return nullptr;
  // The pairs are tested in this order, so when both lists are empty the message names
  // fundamentals.
  if (!records::check_non_empty({{points->size(), "fundamentals"}, {bars->size(), "prices"}})) return nullptr;
  // Fn receives the two vectors themselves rather than spans.
  return points_out(Fn(*points, *bars));
}

// On-chain data alone, under the parameter name on_chain_data.
template <auto Fn>
PyObject* on_chain(Arg<"on_chain_data", Records> on_chain_data) {
  return one_list<OnChainDataPoint>(std::move(on_chain_data), "on_chain_data", Fn);
}

// Unlike the filing counts, period here is an optional float and not an optional unsigned integer.
template <auto Fn>
PyObject* on_chain_days(Arg<"on_chain_data", Records> on_chain_data, Arg<"period", OptF64> period) {
  return one_list<OnChainDataPoint>(std::move(on_chain_data), "on_chain_data",
                                    [&](std::span<const OnChainDataPoint> s) { return Fn(s, period); });
}

// Prediction market data alone.
template <auto Fn>
PyObject* markets(Arg<"prediction_data", Records> prediction_data) {
  return one_list<PredictionMarketPoint>(std::move(prediction_data), "prediction_data", Fn);
}

// Prediction market data with an optional unsigned count, passed to Fn beside the span.
template <auto Fn>
PyObject* markets_count(Arg<"prediction_data", Records> prediction_data, Arg<"period", OptU32> period) {
  return one_list<PredictionMarketPoint>(std::move(prediction_data), "prediction_data",
                                         [&](std::span<const PredictionMarketPoint> s) { return Fn(s, period); });
}

// Earnings reports alone; in this table only earnings_surprise uses this body.
template <auto Fn>
PyObject* earnings_reports(Arg<"reports", Records> reports) {
  return one_list<EarningsReportPoint>(std::move(reports), "reports", Fn);
}

}  // namespace

// order::table checks these rows against the functions the module order gives to Family::factors
// and answers them as a span of bindings.
std::span<const Binding> factors() {
  namespace v = fc::value;
  namespace q = fc::quality;
  namespace g = fc::growth;
  namespace s = fc::solvency;
  namespace sh = fc::shareholder;
  // Each row pairs a signature text with a body whose Arg names match it. For example,
  // eps_avg(fundamentals, periods=None) uses filings_count with Count set to "periods", and every
  // text that takes prices uses filings_prices.
  return order::table<order::Family::factors,
      // value
      order::Row<"price_to_earnings(fundamentals, prices)", &filings_prices<&v::price_to_earnings>>,
      order::Row<"price_to_book(fundamentals)", &filings<&v::price_to_book>>,
      order::Row<"price_to_sales(fundamentals)", &filings<&v::price_to_sales>>,
      order::Row<"price_to_free_cash_flow(fundamentals)", &filings<&v::price_to_free_cash_flow>>,
      order::Row<"enterprise_value_to_ebitda(fundamentals)", &filings<&v::enterprise_value_to_ebitda>>,
      order::Row<"earnings_yield(fundamentals)", &filings<&v::earnings_yield>>,
      order::Row<"dividend_yield(fundamentals, prices)", &filings_prices<&v::dividend_yield>>,
      order::Row<"free_cash_flow_yield(fundamentals)", &filings<&v::free_cash_flow_yield>>,
      order::Row<"free_cash_flow_margin(fundamentals)", &filings<&v::free_cash_flow_margin>>,
      order::Row<"margin_of_safety(fundamentals, prices)", &filings_prices<&v::margin_of_safety>>,
      order::Row<"owner_earnings(fundamentals)", &filings<&v::owner_earnings>>,
      order::Row<"wacc(fundamentals)", &filings<&v::wacc>>,
      order::Row<"cash_to_market_cap(fundamentals)", &filings<&v::cash_to_market_cap>>,
      order::Row<"market_cap_value(fundamentals)", &filings<&v::market_cap_value>>,
      order::Row<"net_debt_to_ebitda(fundamentals)", &filings<&v::net_debt_to_ebitda>>,
      order::Row<"net_debt_to_ebitdar(fundamentals)", &filings<&v::net_debt_to_ebitdar>>,
      order::Row<"debt_service_coverage_ratio(fundamentals)", &filings<&v::debt_service_coverage_ratio>>,
      order::Row<"book_value_per_share(fundamentals)", &filings<&v::book_value_per_share>>,
      order::Row<"price_to_book_ratio(fundamentals)", &filings<&v::price_to_book_ratio>>,
      order::Row<"price_to_earnings_ratio(fundamentals)", &filings<&v::price_to_earnings_ratio>>,
      // quality
      order::Row<"return_on_equity(fundamentals)", &filings<&q::return_on_equity>>,
      order::Row<"return_on_assets(fundamentals)", &filings<&q::return_on_assets>>,
      order::Row<"return_on_invested_capital(fundamentals)", &filings<&q::return_on_invested_capital>>,
      order::Row<"gross_margin(fundamentals)", &filings<&q::gross_margin>>,
      order::Row<"net_margin(fundamentals)", &filings<&q::net_margin>>,
      order::Row<"operating_profit_margin(fundamentals)", &filings<&q::operating_profit_margin>>,
      order::Row<"ebitda_margin(fundamentals)", &filings<&q::ebitda_margin>>,
      order::Row<"asset_turnover(fundamentals)", &filings<&q::asset_turnover>>,
      order::Row<"working_capital(fundamentals)", &filings<&q::working_capital>>,
      order::Row<"working_capital_turnover(fundamentals)", &filings<&q::working_capital_turnover>>,
      order::Row<"quality_of_earnings_index(fundamentals)", &filings<&q::quality_of_earnings_index>>,
      order::Row<"retained_earnings(fundamentals)", &filings<&q::retained_earnings>>,
      order::Row<"r_and_d_to_revenue(fundamentals)", &filings<&q::r_and_d_to_revenue>>,
      order::Row<"historical_volatility_vs_beta(fundamentals)", &filings<&q::historical_volatility_vs_beta>>,
      order::Row<"debt_to_equity(fundamentals)", &filings<&q::debt_to_equity>>,
      order::Row<"ebitdar(fundamentals)", &filings<&q::ebitdar>>,
      // growth
      order::Row<"revenue_growth_yo_y(fundamentals)", &filings<&g::revenue_growth_yo_y>>,
      order::Row<"revenue_growth_cagr(fundamentals, period=None)", &filings_count<&g::revenue_growth_cagr>>,
      order::Row<"revenue_seasonality(fundamentals)", &filings<&g::revenue_seasonality>>,
      order::Row<"five_y_revenue_growth_per_share(fundamentals)", &filings<&g::five_y_revenue_growth_per_share>>,
      order::Row<"epsgrowth(fundamentals)", &filings<&g::epsgrowth>>,
      order::Row<"eps_growth_qo_q(fundamentals)", &filings<&g::eps_growth_qo_q>>,
      order::Row<"eps_growth_10_year(fundamentals)", &filings<&g::eps_growth_10_year>>,
      order::Row<"eps_growth_cagr(fundamentals, period=None)", &filings_count<&g::eps_growth_cagr>>,
      order::Row<"eps_avg(fundamentals, periods=None)", &filings_count<&g::eps_avg, "periods">>,
      order::Row<"eps_positive_count(fundamentals, periods=None)", &filings_count<&g::eps_positive_count, "periods">>,
      order::Row<"growth_eps(fundamentals)", &filings<&g::growth_eps>>,
      order::Row<"free_cash_flow_growth(fundamentals)", &filings<&g::free_cash_flow_growth>>,
      order::Row<"cost_growth_yo_y(fundamentals)", &filings<&g::cost_growth_yo_y>>,
      order::Row<"share_count_growth(fundamentals)", &filings<&g::share_count_growth>>,
      // solvency
      order::Row<"debt_to_assets(fundamentals)", &filings<&s::debt_to_assets>>,
      order::Row<"current_ratio(fundamentals)", &filings<&s::current_ratio>>,
      order::Row<"interest_coverage(fundamentals)", &filings<&s::interest_coverage>>,
      order::Row<"tangible_asset_ratio(fundamentals)", &filings<&s::tangible_asset_ratio>>,
      // shareholder
      order::Row<"shareholder_yield(fundamentals)", &filings<&sh::shareholder_yield>>,
      order::Row<"dividend_payout_ratio(fundamentals)", &filings<&sh::dividend_payout_ratio>>,
      order::Row<"dividend_coverage_ratio(fundamentals)", &filings<&sh::dividend_coverage_ratio>>,
      order::Row<"dividend_positive_10_years(fundamentals)", &filings<&sh::dividend_positive_10_years>>,
      // reit
      order::Row<"price_to_affo(fundamentals, prices)", &filings_prices<&fc::reit::price_to_affo>>,
      order::Row<"reit_dividend_safety(fundamentals)", &filings<&fc::reit::reit_dividend_safety>>,
      // composite
      order::Row<"altman_z_score(fundamentals)", &filings<&fc::composite::altman_z_score>>,
      order::Row<"magic_formula(fundamentals)", &filings<&fc::composite::magic_formula>>,
      order::Row<"piotroski_f_score(fundamentals)", &filings<&fc::composite::piotroski_f_score>>,
      // event and expectations
      order::Row<"earnings_surprise(reports)", &earnings_reports<&fc::event::earnings_surprise>>,
      order::Row<"analyst_rating_momentum(fundamentals, period=None)",
                  &filings_count<&fc::expectations::analyst_rating_momentum>>,
      order::Row<"analyst_target_upside(fundamentals, prices)",
                 &filings_prices<&fc::expectations::analyst_target_upside>>,
      // on-chain
      order::Row<"active_address_growth(on_chain_data, period=None)",
                 &on_chain_days<&fc::onchain::active_address_growth>>,
      order::Row<"exchange_flow_momentum(on_chain_data, period=None)",
                  &on_chain_days<&fc::onchain::exchange_flow_momentum>>,
      order::Row<"nvt_ratio(on_chain_data)", &on_chain<&fc::onchain::nvt_ratio>>,
      order::Row<"staking_ratio(on_chain_data)", &on_chain<&fc::onchain::staking_ratio>>,
      // prediction markets
      order::Row<"prediction_market_odds(prediction_data)", &markets<&fc::prediction::prediction_market_odds>>,
      order::Row<"odds_momentum(prediction_data, period=None)", &markets_count<&fc::prediction::odds_momentum>>>();
}

}  // namespace velmora::families
