// Records of the factor library: the inputs of factors and of fundamental
// and blended strategies, and the factor output record. Dates and times are
// epoch milliseconds held as 64-bit floats.
//
// Each record carries its field table (field order = array-form position),
// read by velmora_core::read_record.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/config.hpp"

namespace factors_core::types::data {

using velmora_core::record_field;

// The figures of one filing; every one may be absent.
struct FundamentalPointData {
  // Every figure is optional, so an absent figure is distinct from a reported 0. The value factors
  // skip a filing when a figure they need is absent, except capital_expenditure and
  // cash_and_equivalents, which count as 0 there.
  std::optional<double> revenue;
  std::optional<double> cost_of_revenue;
  std::optional<double> gross_profit;
  std::optional<double> net_income;
  std::optional<double> eps;
  std::optional<double> total_assets;
  std::optional<double> current_assets;
  std::optional<double> current_liabilities;
  std::optional<double> total_liabilities;
  // Needed by wacc and both net-debt factors; the net-debt factors subtract cash_and_equivalents
  // from it.
  std::optional<double> total_debt;
  std::optional<double> shareholders_equity;
  std::optional<double> retained_earnings;
  std::optional<double> operating_income;
  std::optional<double> cost_and_expenses;
  std::optional<double> research_and_development_expenses;
  std::optional<double> operating_cash_flow;
  // Subtracted from operating_cash_flow as stored to form free cash flow. An absent value counts
  // as 0, and a value of -30 against a cash flow of 100 gives 130.
  std::optional<double> capital_expenditure;
  std::optional<double> interest_expense;
  // The divisor that turns market_cap into a per-share price in earnings_yield and
  // price_to_earnings_ratio; both skip the filing unless it is above 0.
  std::optional<double> shares_outstanding;
  std::optional<double> common_stock;
  // The numerator of most multiples and the divisor of the yields. market_cap_value emits it
  // unchanged, with no sign test.
  std::optional<double> market_cap;
  std::optional<double> enterprise_value;
  std::optional<double> ebitda;
  // dividend_yield divides it by the close of the first bar at or after filing_date; its own sign
  // is not tested.
  std::optional<double> dividends_per_share;
  std::optional<double> dividends_paid;
  std::optional<double> share_repurchases;
  std::optional<double> cash_and_equivalents;
  std::optional<double> property_plant_equipment;
  std::optional<double> analyst_target_price;
  std::optional<double> rating;
  std::optional<double> asset_turnover;
  // margin_of_safety compares it with that same close; it is skipped only when absent, whatever
  // its sign.
  std::optional<double> dcf;
  std::optional<double> ffo_per_share;
  std::optional<double> affo_per_share;
  std::optional<double> payout_ratio_ffo;
  std::optional<double> forward_annual_dividend_rate;
  std::optional<double> dividend_yield;
  std::optional<double> dividend_growth_3y;
  std::optional<double> dividend_growth_5y;

  static constexpr std::string_view name = "FundamentalPointData";
  // One row per member, in declaration order, 39 in all. A row's position is the value's index in
  // the array form, so revenue is index 0 and dividend_growth_5y is index 38. A member without a
  // row has no name or position there, and reordering rows changes the array form.
  static constexpr auto record_fields() {
    return std::array{
        record_field<&FundamentalPointData::revenue>("revenue"),
        record_field<&FundamentalPointData::cost_of_revenue>("cost_of_revenue"),
        record_field<&FundamentalPointData::gross_profit>("gross_profit"),
        record_field<&FundamentalPointData::net_income>("net_income"),
        record_field<&FundamentalPointData::eps>("eps"),
        record_field<&FundamentalPointData::total_assets>("total_assets"),
        record_field<&FundamentalPointData::current_assets>("current_assets"),
        record_field<&FundamentalPointData::current_liabilities>("current_liabilities"),
        record_field<&FundamentalPointData::total_liabilities>("total_liabilities"),
        record_field<&FundamentalPointData::total_debt>("total_debt"),
        record_field<&FundamentalPointData::shareholders_equity>("shareholders_equity"),
        record_field<&FundamentalPointData::retained_earnings>("retained_earnings"),
        record_field<&FundamentalPointData::operating_income>("operating_income"),
        record_field<&FundamentalPointData::cost_and_expenses>("cost_and_expenses"),
        record_field<&FundamentalPointData::research_and_development_expenses>("research_and_development_expenses"),
        record_field<&FundamentalPointData::operating_cash_flow>("operating_cash_flow"),
        record_field<&FundamentalPointData::capital_expenditure>("capital_expenditure"),
        record_field<&FundamentalPointData::interest_expense>("interest_expense"),
        record_field<&FundamentalPointData::shares_outstanding>("shares_outstanding"),
        record_field<&FundamentalPointData::common_stock>("common_stock"),
        record_field<&FundamentalPointData::market_cap>("market_cap"),
        record_field<&FundamentalPointData::enterprise_value>("enterprise_value"),
        record_field<&FundamentalPointData::ebitda>("ebitda"),
        record_field<&FundamentalPointData::dividends_per_share>("dividends_per_share"),
        record_field<&FundamentalPointData::dividends_paid>("dividends_paid"),
        record_field<&FundamentalPointData::share_repurchases>("share_repurchases"),
        record_field<&FundamentalPointData::cash_and_equivalents>("cash_and_equivalents"),
        record_field<&FundamentalPointData::property_plant_equipment>("property_plant_equipment"),
        record_field<&FundamentalPointData::analyst_target_price>("analyst_target_price"),
        record_field<&FundamentalPointData::rating>("rating"),
        record_field<&FundamentalPointData::asset_turnover>("asset_turnover"),
        record_field<&FundamentalPointData::dcf>("dcf"),
        record_field<&FundamentalPointData::ffo_per_share>("ffo_per_share"),
        record_field<&FundamentalPointData::affo_per_share>("affo_per_share"),
        record_field<&FundamentalPointData::payout_ratio_ffo>("payout_ratio_ffo"),
        record_field<&FundamentalPointData::forward_annual_dividend_rate>("forward_annual_dividend_rate"),
        record_field<&FundamentalPointData::dividend_yield>("dividend_yield"),
        record_field<&FundamentalPointData::dividend_growth_3y>("dividend_growth_3y"),
        record_field<&FundamentalPointData::dividend_growth_5y>("dividend_growth_5y")};
  }
};

// One company filing.
struct FundamentalPoint {
  // The grouping key of the growth factors, compared as exact bytes, so "ABC" and "abc" form two
  // groups.
  std::string symbol;
  // Orders a symbol's filings and measures the year-ago gap in create_growth_factor; it never
  // dates an output point.
  double date = 0.0;         // epoch milliseconds
  // Dates every output point, picks the bar that prices the filing, and orders filings in
  // sequential_growth.
  double filing_date = 0.0;  // epoch milliseconds
  // The split key of the year-over-year growth: only filings with exactly the same text are
  // compared, so "Q1" never meets "FY".
  std::string period;        // fiscal period label, e.g. "Q1"
  // A nested record read through its own field table, under the key "data" at position 4.
  FundamentalPointData data;

  static constexpr std::string_view name = "FundamentalPoint";
  static constexpr auto record_fields() {
    return std::array{record_field<&FundamentalPoint::symbol>("symbol"),
                      record_field<&FundamentalPoint::date>("date"),
                      record_field<&FundamentalPoint::filing_date>("filing_date"),
                      record_field<&FundamentalPoint::period>("period"),
                      record_field<&FundamentalPoint::data>("data")};
  }
};

// One factor value of one filing.
struct FactorPoint {
  std::string symbol;
  // Every factor shown sets this to the source filing's filing_date, not its date.
  double date = 0.0;  // epoch milliseconds
  // May be negative, since producers guard only their divisors; owner_earnings, for one, emits a
  // negative free cash flow as it is.
  double value = 0.0;

  static constexpr std::string_view name = "FactorPoint";
  static constexpr auto record_fields() {
    // The array form is [symbol, date, value].
    return std::array{record_field<&FactorPoint::symbol>("symbol"), record_field<&FactorPoint::date>("date"),
                      record_field<&FactorPoint::value>("value")};
  }
};

// One earnings report (the date comes before the symbol).
struct EarningsReportPoint {
  // The date comes first here, unlike in FactorPoint, so in the array form index 0 is the date and
  // index 1 the symbol.
  double date = 0.0;  // epoch milliseconds
  std::string symbol;
  double eps_actual = 0.0;
  double eps_estimated = 0.0;

  static constexpr std::string_view name = "EarningsReportPoint";
  static constexpr auto record_fields() {
    return std::array{record_field<&EarningsReportPoint::date>("date"),
                      record_field<&EarningsReportPoint::symbol>("symbol"),
                      record_field<&EarningsReportPoint::eps_actual>("eps_actual"),
                      record_field<&EarningsReportPoint::eps_estimated>("eps_estimated")};
  }
};

// One sample of an on-chain metric.
struct OnChainDataPoint {
  // The timestamp is named time, not date, and sits at index 0 of the array form.
  double time = 0.0;  // epoch milliseconds
  std::string metric;
  double value = 0.0;

  static constexpr std::string_view name = "OnChainDataPoint";
  static constexpr auto record_fields() {
    return std::array{record_field<&OnChainDataPoint::time>("time"),
                      record_field<&OnChainDataPoint::metric>("metric"),
                      record_field<&OnChainDataPoint::value>("value")};
  }
};

// One sample of a prediction market.
struct PredictionMarketPoint {
  // The array form is [time, market_id, price, volume].
  double time = 0.0;  // epoch milliseconds
  std::string market_id;
  double price = 0.0;
  double volume = 0.0;

  static constexpr std::string_view name = "PredictionMarketPoint";
  static constexpr auto record_fields() {
    return std::array{record_field<&PredictionMarketPoint::time>("time"),
                      record_field<&PredictionMarketPoint::market_id>("market_id"),
                      record_field<&PredictionMarketPoint::price>("price"),
                      record_field<&PredictionMarketPoint::volume>("volume")};
  }
};

// One price bar.
struct Bar {
  // PriceTable sorts on this value, and at_or_after compares it with a filing_date; both are epoch
  // milliseconds.
  double time = 0.0;  // epoch milliseconds
  double open = 0.0;
  double high = 0.0;
  double low = 0.0;
  // The one price a priced factor divides by or into.
  double close = 0.0;
  double volume = 0.0;

  static constexpr std::string_view name = "Bar";
  static constexpr auto record_fields() {
    // Six rows with time first, so the array form of a bar is [time, open, high, low, close,
    // volume].
    return std::array{record_field<&Bar::time>("time"), record_field<&Bar::open>("open"),
                      record_field<&Bar::high>("high"), record_field<&Bar::low>("low"),
                      record_field<&Bar::close>("close"), record_field<&Bar::volume>("volume")};
  }
};

}  // namespace factors_core::types::data
