/*
 * Computes two REIT factors from adjusted funds from operations: one against a market price taken
 * from bars, one per filing against the dividend rate.
 */
#include "factors/reit.hpp"

#include <optional>

namespace factors_core::reit {

FactorSeries price_to_affo(std::span<const FundamentalPoint> filings, std::span<const Bar> bars) {
  // The filing guard accepts every value, so a zero or negative affo_per_share reaches the
  // division.
  return utils::priced(
      filings, bars, &FundamentalPointData::affo_per_share, [](double) { return true; },
      [](double close) { return close > 0; }, [](double affo, double close) { return close / affo; });
}

FactorSeries reit_dividend_safety(std::span<const FundamentalPoint> filings) {
  return utils::per_filing(filings, [](const FundamentalPointData& d) -> std::optional<double> {
    if (!d.forward_annual_dividend_rate || !d.affo_per_share) return {};
    // Quarterly AFFO is multiplied by 4 to annualise it: affo 0.5 gives 2.0, and a dividend rate
    // of 1.5 then yields 0.75.
    const double annual_affo = *d.affo_per_share * 4.0;
    if (!(annual_affo > 0)) return {};
    return *d.forward_annual_dividend_rate / annual_affo;
  });
}

}  // namespace factors_core::reit
