// Growth checklists: a few criteria on a filing's own figures, counted
// against `minCriteriaMet`. No filing is compared with another or with an
// earlier one; thresholds "in millions" become absolute amounts once per call.
#include <string>
#include <vector>

#include "strategies/fundamentals/growth/growth.hpp"
#include "strategies/fundamentals/growth/rules.hpp"

namespace strategies_core::fundamentals::growth {

using namespace detail;

namespace {

// Net income over a non-zero equity; none otherwise.
Figure return_on_equity(const FundamentalPointData& d) { return ratio(d.net_income, d.shareholders_equity); }

}  // namespace

// Three criteria per filing: EPS above growth_premium taken as a plain number (not in millions),
// net income over non-zero equity above 0, and operating cash flow above 0; with min_criteria_met
// 2, EPS 1.5 over a premium of 1 plus positive cash flow gives 1 even on a loss.
SignalSeries earnings_growth_vs_competition_strategy(std::span<const FundamentalPoint> points,
                                                     const GrowthVsCompetitionConfig& config) {
  // resolved fills every unset field from GrowthVsCompetitionConfig::defaults(), which the
  // dereferences below rely on.
  const auto cfg = resolved(config);
  const double premium = *cfg.growth_premium;
  return per_filing(points, [&](const FundamentalPointData& d) {
    return checklist({or_zero(d.eps) > premium, above(return_on_equity(d), 0.0), above(d.operating_cash_flow, 0.0)},
                     *cfg.min_criteria_met);
  });
}

SignalSeries revenue_growth_analysis_strategy(std::span<const FundamentalPoint> points,
                                              const RevenueGrowthAnalysisConfig& config) {
  const auto cfg = resolved(config);
  // Both thresholds become absolute amounts before the per-filing loop: revenue is compared with
  // yoy_threshold and operating income with cagr_threshold, each as a level rather than a growth
  // rate.
  const double revenue_bar = millions(*cfg.yoy_threshold);
  const double income_bar = millions(*cfg.cagr_threshold);
  return per_filing(points, [&](const FundamentalPointData& d) {
    return checklist({or_zero(d.revenue) > revenue_bar, or_zero(d.operating_income) > income_bar,
                      above(d.net_income, 0.0)},
                     *cfg.min_criteria_met);
  });
}

SignalSeries qoq_revenue_momentum_strategy(std::span<const FundamentalPoint> points,
                                           const QoqRevenueMomentumConfig& config) {
  const auto cfg = resolved(config);
  const double revenue_bar = millions(*cfg.min_qtr_growth);
  return per_filing(points, [&](const FundamentalPointData& d) {
    return checklist({or_zero(d.revenue) > revenue_bar, above(d.operating_income, 0.0), above(d.market_cap, 0.0)},
                     *cfg.min_criteria_met);
  });
}

SignalSeries sustainable_growth_rate_strategy(std::span<const FundamentalPoint> points,
                                              const SustainableGrowthRateConfig& config) {
  const auto cfg = resolved(config);
  const double min_sgr = *cfg.min_sgr;
  const double eps_bar = *cfg.actual_growth_threshold;
  return per_filing(points, [&](const FundamentalPointData& d) {
    const Figure roe = return_on_equity(d);
    bool sgr = false;
    // ROE is present only when net income and a non-zero equity are, so net_income can be read
    // here; ROE 0.20 with dividends 40 on income 100 keeps 0.6 and gives a rate of 0.12.
    if (roe) {
      // Dividends keep their sign; without dividends or earnings all is kept.
      const double kept =
          (!d.dividends_paid || *d.net_income == 0.0) ? 1.0 : 1.0 - *d.dividends_paid / *d.net_income;
      // A negative dividends_paid pushes the kept share above 1: -40 on income 100 keeps 1.4, so
      // ROE 0.20 gives 0.28.
      sgr = *roe * kept > min_sgr;
    }
    // actual_growth_threshold is compared with EPS directly, and the ROE bar of 0.15 in the third
    // criterion is fixed rather than configured.
    return checklist({sgr, or_zero(d.eps) > eps_bar, above(roe, 0.15)}, *cfg.min_criteria_met);
  });
}

SignalSeries earnings_reinvestment_rate_strategy(std::span<const FundamentalPoint> points,
                                                 const EarningsReinvestmentRateConfig& config) {
  const auto cfg = resolved(config);
  const double min_rate = *cfg.min_reinvestment_rate;
  const double roe_bar = *cfg.roe_threshold;
  return per_filing(points, [&](const FundamentalPointData& d) {
    const Figure payout = ratio(d.dividends_paid, d.net_income);
    // ratio gives no payout when dividends or income is missing or income is zero; all earnings
    // then count as kept, so the first criterion holds for any min_rate below 1, while dividends
    // 30 on income 100 keep 0.7.
    const double kept = payout ? 1.0 - *payout : 1.0;
    return checklist({kept > min_rate, above(return_on_equity(d), roe_bar), above(d.operating_income, 0.0)},
                     *cfg.min_criteria_met);
  });
}

SignalSeries top_quartile_strategy(std::span<const FundamentalPoint> points, const TopQuartileConfig& config) {
  // No resolved call here: metrics is read as given, and an unset list becomes empty.
  const std::vector<std::string> metrics = config.metrics.value_or(std::vector<std::string>{});
  // With n names the bar is n - n/2: 0 names give 0 so every filing passes, 3 give 2, 4 give 2, 5
  // give 3.
  const std::size_t n = metrics.size();
  // At least half of the listed names, rounded up; duplicates and unknown
  // names count toward the length.
  const std::size_t bar = n - n / 2;
  // The figure a name stands for; unknown names never hold.
  using Member = std::optional<double> FundamentalPointData::*;
  std::vector<Member> figures;
  figures.reserve(n);
  // Names match case-sensitively against four figures; ["revenue", "revenue"] counts revenue twice
  // toward a bar of 1, and revenue plus an unknown name still needs one met figure, which only
  // revenue can supply.
  for (const std::string& m : metrics) {
    if (m == "revenue") figures.push_back(&FundamentalPointData::revenue);
    else if (m == "net_income") figures.push_back(&FundamentalPointData::net_income);
    else if (m == "operating_cash_flow") figures.push_back(&FundamentalPointData::operating_cash_flow);
    else if (m == "eps") figures.push_back(&FundamentalPointData::eps);
  }
  return per_filing(points, [&](const FundamentalPointData& d) {
    std::size_t met = 0;
    // Each stored member pointer is applied to the filing, so the name matching runs once per call
    // rather than once per filing.
    for (Member f : figures) met += above(d.*f, 0.0) ? 1 : 0;
    return met >= bar;
  });
}

SignalSeries revenue_growth_vs_competitors_strategy(std::span<const FundamentalPoint> points,
                                                    const RevenueGrowthVsCompetitorsConfig& config) {
  const auto cfg = resolved(config);
  const double revenue_bar = millions(*cfg.growth_premium);
  return per_filing(points, [&](const FundamentalPointData& d) {
    return checklist({or_zero(d.revenue) > revenue_bar, above(d.market_cap, 0.0), above(d.enterprise_value, 0.0)},
                     *cfg.min_criteria_met);
  });
}

SignalSeries revenue_growth_vs_competition_strategy(std::span<const FundamentalPoint> points,
                                                    const GrowthVsCompetitionConfig& config) {
  const auto cfg = resolved(config);
  const double revenue_bar = millions(*cfg.growth_premium);
  return per_filing(points, [&](const FundamentalPointData& d) {
    // The margin criterion needs a non-zero revenue and holds whenever operating income and
    // revenue share a sign, so it can hold with both negative while the third criterion fails.
    return checklist({or_zero(d.revenue) > revenue_bar, above(ratio(d.operating_income, d.revenue), 0.0),
                      above(d.operating_income, 0.0)},
                     *cfg.min_criteria_met);
  });
}

SignalSeries revenue_volatility_score_strategy(std::span<const FundamentalPoint> points,
                                               const RevenueVolatilityScoreConfig& config) {
  const auto cfg = resolved(config);
  // The record supplies only min_criteria_met; the three criteria are fixed positivity tests on
  // revenue, operating income and net income.
  return per_filing(points, [&](const FundamentalPointData& d) {
    return checklist({above(d.revenue, 0.0), above(d.operating_income, 0.0), above(d.net_income, 0.0)},
                     *cfg.min_criteria_met);
  });
}

SignalSeries seasonality_index_revenue_strategy(std::span<const FundamentalPoint> points,
                                                const SeasonalityIndexRevenueConfig& config) {
  const auto cfg = resolved(config);
  // max_seasonality_index serves as a revenue floor in millions, not as an upper bound on any
  // index.
  const double revenue_bar = millions(*cfg.max_seasonality_index);
  return per_filing(points, [&](const FundamentalPointData& d) {
    return checklist({or_zero(d.revenue) > revenue_bar, above(d.gross_profit, 0.0), above(d.operating_income, 0.0)},
                     *cfg.min_criteria_met);
  });
}

SignalSeries management_earnings_call_tone_analysis_strategy(std::span<const FundamentalPoint> points,
                                                             const MgmtEarningsCallToneConfig& config) {
  const auto cfg = resolved(config);
  // Four criteria here, so with min_criteria_met 3 a filing may fail any one of them; cash flow
  // must exceed tone_threshold in millions.
  const double cash_flow_bar = millions(*cfg.tone_threshold);
  return per_filing(points, [&](const FundamentalPointData& d) {
    return checklist({above(d.operating_cash_flow, cash_flow_bar), above(d.net_income, 0.0), above(d.revenue, 0.0),
                      above(d.operating_income, 0.0)},
                     *cfg.min_criteria_met);
  });
}

SignalSeries earnings_call_revenue_analysis_strategy(std::span<const FundamentalPoint> points,
                                                     const EarningsCallRevenueConfig& config) {
  const auto cfg = resolved(config);
  const double income_bar = millions(*cfg.revenue_sentiment_threshold);
  return per_filing(points, [&](const FundamentalPointData& d) {
    // Net income is compared with revenue_sentiment_threshold in millions, and rating need only be
    // present and above 0.
    return checklist({above(d.revenue, 0.0), above(d.net_income, income_bar), above(d.rating, 0.0)},
                     *cfg.min_criteria_met);
  });
}

}  // namespace strategies_core::fundamentals::growth
