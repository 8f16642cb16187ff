// Debt against EBITDA (as reported and under a stress cut) and interest
// coverage against a floor and a buffered floor. Interest coverage is
// operating income over a nonzero interest expense.
#include "strategies/fundamentals/value/rules.hpp"
#include "strategies/fundamentals/value/value.hpp"

namespace strategies_core::fundamentals::value {

using detail::above;
using detail::below;
using detail::Figure;
using detail::FundamentalPointData;
using detail::per_filing;

namespace {

constexpr double kMaxStressedLeverage = 6.0;
constexpr double kMinStressCoverage = 3.0;
constexpr double kCoverageBuffer = 1.5;

}  // namespace

SignalSeries debt_ebitdar_stress_test_strategy(std::span<const FundamentalPoint> points,
                                               const DebtEbitdarStressTestConfig& config) {
  const auto cfg = resolved(config);
  const double max_leverage = *cfg.max_debt_ebitdar;
  // EBITDA cut by the stress share; divided by as it stands (0 or negative
  // included), so a zero divisor gives an infinite or NaN leverage that fails.
  const double stress_divisor = 1.0 - *cfg.stress_ebitdar_reduction;
  return per_filing(points, [&](const FundamentalPointData& d) {
    const Figure leverage = ratio(d.total_debt, d.ebitda, true);
    const Figure stressed = leverage ? Figure(*leverage / stress_divisor) : std::nullopt;
    return checklist({below(leverage, max_leverage), below(stressed, kMaxStressedLeverage),
                      above(ratio(d.operating_income, d.interest_expense), kMinStressCoverage)},
                     *cfg.min_criteria_met);
  });
}

SignalSeries interest_coverage_buffer_strategy(std::span<const FundamentalPoint> points,
                                               const InterestCoverageBufferConfig& config) {
  const auto cfg = resolved(config);
  const double min_coverage = *cfg.min_interest_coverage;
  const double buffered = kCoverageBuffer * min_coverage;
  return per_filing(points, [&](const FundamentalPointData& d) {
    const Figure coverage = ratio(d.operating_income, d.interest_expense);
    const bool covered = above(coverage, min_coverage);
    // The minimum counts twice: once as the floor, once as the base of the buffer test.
    return checklist({covered, above(coverage, buffered), covered}, *cfg.min_criteria_met);
  });
}

}  // namespace strategies_core::fundamentals::value
