"""Probes of the factor functions' published descriptions.

PROBES maps a factor function's name to (text, probe): `text` says in one
clause what the probe checked, and probe(module) calls the factor on
made-up filings (samples, reports) where the description's formula or rule
matters and answers whether the points are those it names. Where the
description leaves the rule out or says another (the entry's "Computed:"
line), the probe checks the rule the function computes.
"""

import math
import re

import numpy as np

DAY = 86400000.0
START = 1.6e12


def filing(i, data, symbol="AAA", days=91.0, period=None):
    """The i-th quarterly filing of `symbol`: period date START + i x `days`
    days, filed 7 days later, labelled Q1..Q4 in turn."""
    date = START + days * DAY * i
    return {"symbol": symbol, "date": date, "filing_date": date + 7 * DAY,
            "period": period or f"Q{i % 4 + 1}", "data": data}


# Distinct positive figures, each a case of its own: net income 30 on
# revenue 200, and so on. The variants scale every figure by its own factor.
BASE = {
    "revenue": 200.0, "cost_of_revenue": 120.0, "gross_profit": 80.0, "net_income": 30.0, "eps": 1.5,
    "total_assets": 500.0, "current_assets": 180.0, "current_liabilities": 90.0, "total_liabilities": 260.0,
    "total_debt": 150.0, "shareholders_equity": 240.0, "retained_earnings": 110.0, "operating_income": 45.0,
    "cost_and_expenses": 155.0, "research_and_development_expenses": 18.0, "operating_cash_flow": 52.0,
    "capital_expenditure": 14.0, "interest_expense": 6.0, "shares_outstanding": 20.0, "market_cap": 700.0,
    "enterprise_value": 820.0, "ebitda": 64.0, "dividends_per_share": 0.4, "cash_and_equivalents": 35.0,
    "property_plant_equipment": 210.0, "analyst_target_price": 42.0, "rating": 3.5, "dcf": 44.0,
    "affo_per_share": 2.2, "forward_annual_dividend_rate": 1.6,
}


def variants(count=4, seed=0):
    """BASE and count - 1 copies with every figure scaled by 0.5 to 2."""
    rng = np.random.default_rng(seed)
    out = [dict(BASE)]
    for _ in range(count - 1):
        out.append({k: v * rng.uniform(0.5, 2.0) for k, v in BASE.items()})
    return out


def values(points):
    return [p["value"] for p in points] if len(points) else []


def close(got, want):
    return len(got) == len(want) and all(math.isclose(a, b, rel_tol=1e-9, abs_tol=1e-12) for a, b in zip(got, want))


def per_filing(name, expected, cases=variants):
    """A probe: on each filing alone, the factor gives one point, expected(data)."""
    def probe(module):
        return all(close(values(getattr(module, name)([filing(0, d)])), [expected(d)]) for d in cases())
    return probe


def without(*keys):
    """BASE variants with `keys` left out."""
    return lambda: [{k: v for k, v in d.items() if k not in keys} for d in variants()]


def both(*probes):
    return lambda module: all(p(module) for p in probes)


def price_bars(filed, close_at, before=999.0):
    """A bar a day before the filing (close `before`) and one two days after
    it (close `close_at`)."""
    return [{"time": t, "open": c, "high": c, "low": c, "close": c, "volume": 1.0}
            for t, c in ((filed - DAY, before), (filed + 2 * DAY, close_at))]


def priced(name, expected):
    """A probe: priced at the close of the first bar at or after the filing
    date (not the bar before it), the point is expected(data, price)."""
    def probe(module):
        for d in variants():
            f = filing(0, d)
            for price in (12.5, 40.0):
                if not close(values(getattr(module, name)([f], price_bars(f["filing_date"], price))),
                             [expected(d, price)]):
                    return False
        return True
    return probe


def series(name, datas, want, *args, days=91.0):
    """A probe: the factor over filings i = 0, 1, ... with figures datas[i]
    gives the values `want`, in order."""
    def probe(module):
        filings = [filing(i, d, days=days) for i, d in enumerate(datas)]
        return close(values(getattr(module, name)(filings, *args)), want)
    return probe


def growth(a, b):
    return (b - a) / abs(a)


EPS = [1.0, 1.5, -0.5, 2.0, 2.5, 0.8, 3.0]
REVENUE = [100.0, 120.0, 90.0, 130.0, 160.0, 150.0, 170.0]


def year_over_year(name, key):
    """Filings every 91 days: each compares with the filing four before (the
    same label, 364 days earlier), not with the one before it; with filing 2
    left out, filing 6 (its label's previous filing 728 days back) gives no
    point; a filing of the same label 335 or 396 days before gives none,
    336 or 395 days one."""
    figures = [*REVENUE, 200.0]
    datas = [{key: v} for v in figures]
    want = [growth(figures[i - 4], figures[i]) for i in range(4, 8)]

    def apart(module, days):
        first, second = filing(0, {key: 100.0}), filing(0, {key: 110.0})
        second["date"] += days * DAY
        second["filing_date"] += days * DAY
        return values(getattr(module, name)([first, second]))

    def probe(module):
        gap = [filing(i, d) for i, d in enumerate(datas) if i != 2]
        return (series(name, datas, want)(module)
                and close(values(getattr(module, name)(gap)), [want[0], want[1], want[3]])
                and [len(apart(module, d)) for d in (335.0, 336.0, 395.0, 396.0)] == [0, 1, 1, 0]
                and close(apart(module, 336.0), [0.1]))
    return probe


def chain(name, samples, want, *args):
    """A probe over on-chain samples [(time in days, metric, value)]."""
    def probe(module):
        data = [{"metric": m, "time": t * DAY, "value": v} for t, m, v in samples]
        return close(values(getattr(module, name)(data, *args)), want)
    return probe


def piotroski(module):
    """An improving company scores 6, a worsening one 0."""
    up = [{"net_income": 10.0 + 5 * i, "operating_cash_flow": 20.0 + 6 * i, "total_assets": 100.0,
           "total_liabilities": 60.0 - 5 * i, "revenue": 100.0} for i in range(3)]
    down = [{"net_income": -(1.0 + i), "operating_cash_flow": -(5.0 + i), "total_assets": 100.0,
             "total_liabilities": 40.0 + 5 * i, "revenue": 100.0} for i in range(3)]
    score = lambda datas: values(module.piotroski_f_score([filing(i, d) for i, d in enumerate(datas)]))
    return score(up) == [6.0, 6.0] and score(down) == [0.0, 0.0]


def quality_index(module):
    """Values stay within 0..1 over random filings, and BASE gives the
    weighted mean of its four parts."""
    rng = np.random.default_rng(5)
    datas = [{k: v * rng.uniform(-1.0, 3.0) for k, v in BASE.items()} for _ in range(200)]
    got = values(module.quality_of_earnings_index([filing(i, d) for i, d in enumerate(datas)]))
    d = BASE
    parts = [0.4 * max(1 - abs(d["net_income"] - d["operating_cash_flow"]) / d["total_assets"], 0),
             0.3 * min(1.0, d["operating_cash_flow"] / d["net_income"]), 0.2 * d["gross_profit"] / d["revenue"],
             0.1 * min(1.0, (d["current_assets"] / d["current_liabilities"] - 1) / 2)]
    base = values(module.quality_of_earnings_index([filing(0, d)]))
    return len(got) == 200 and all(0.0 <= v <= 1.0 for v in got) and close(base, [sum(parts)])


def dividend_history(module):
    """Six paying filings give 1; a gap among the last 40 gives 0, one
    before them does not count."""
    paid = [filing(i, {"dividends_per_share": 0.5}) for i in range(6)]
    gap = [filing(0, {"dividends_per_share": 0.0})] + [filing(i, {"dividends_per_share": 0.5}) for i in range(1, 41)]
    return (values(module.dividend_positive_10_years(paid)) == [1.0]
            and values(module.dividend_positive_10_years(gap)) == [1.0]
            and values(module.dividend_positive_10_years(gap[:40])) == [0.0])


def seasonality(module):
    """Eight filings Q1..Q4 twice: (largest - smallest label mean) / their mean."""
    revenue = [100.0, 140.0, 90.0, 170.0, 110.0, 150.0, 70.0, 190.0]
    means = [(revenue[q] + revenue[q + 4]) / 2 for q in range(4)]
    got = values(module.revenue_seasonality([filing(i, {"revenue": r}) for i, r in enumerate(revenue)]))
    return close(got, [(max(means) - min(means)) / (sum(means) / 4)])


def over_years(name, key):
    """(last / first)^(1 / years) - 1 between the first and last filing,
    years by filing date."""
    def probe(module):
        datas = [{key: v} for v in (2.0, 2.4, 2.1, 3.0, 3.6)]
        filings = [filing(i, d) for i, d in enumerate(datas)]
        years = (filings[-1]["filing_date"] - filings[0]["filing_date"]) / (365.25 * DAY)
        return close(values(getattr(module, name)(filings)), [(3.6 / 2.0) ** (1 / years) - 1])
    return probe


ODDS = (0.2, 0.25, 0.4, 0.3, 0.5)


def markets(module, name, *args):
    """The factor over five samples of one market, given out of time order."""
    samples = [{"market_id": "m", "time": t * DAY, "price": p, "volume": 1.0} for t, p in enumerate(ODDS)]
    return values(getattr(module, name)(samples[::-1], *args))


def surprise(module):
    reports = [{"symbol": "AAA", "date": 0.0, "eps_actual": a, "eps_estimated": e}
               for a, e in ((1.2, 1.0), (-0.5, -0.4), (0.3, 0.6))]
    return close(values(module.earnings_surprise(reports)), [0.2, -0.25, -0.5])


def rating_momentum(module):
    ratings = [3.0, 4.0, 2.0, 5.0, 3.5]
    got = values(module.analyst_rating_momentum([filing(i, {"rating": r}) for i, r in enumerate(ratings)], 3))
    return close(got, [5.0 - 3.0, 3.5 - 11.0 / 3])


def placeholder(module):
    return len(module.historical_volatility_vs_beta([filing(i, d) for i, d in enumerate(variants())])) == 0


def ratio(a, b):
    return lambda d: d[a] / d[b]


def fcf(d):
    return d["operating_cash_flow"] - d["capital_expenditure"]


def per_share_price(d):
    return d["market_cap"] / d["shares_outstanding"]


CAGR_EPS = [1.0, 1.2, 1.1, 1.5, 1.8]
CAGR_REV = [100.0, 110.0, 125.0, 121.0, 150.0, 160.0, 175.0]

def camel(key):
    return re.sub(r"_(\w)", lambda m: m.group(1).upper(), key)


# Factors whose description is numerator / denominator, by figure.
RATIOS = {
    "asset_turnover": ("revenue", "total_assets"),
    "book_value_per_share": ("shareholders_equity", "shares_outstanding"),
    "cash_to_market_cap": ("cash_and_equivalents", "market_cap"),
    "current_ratio": ("current_assets", "current_liabilities"),
    "debt_service_coverage_ratio": ("operating_income", "interest_expense"),
    "debt_to_assets": ("total_liabilities", "total_assets"),
    "debt_to_equity": ("total_liabilities", "shareholders_equity"),
    "dividend_payout_ratio": ("dividends_per_share", "eps"),
    "enterprise_value_to_ebitda": ("enterprise_value", "ebitda"),
    "net_margin": ("net_income", "revenue"),
    "operating_profit_margin": ("operating_income", "revenue"),
    "price_to_book": ("market_cap", "shareholders_equity"),
    "price_to_book_ratio": ("market_cap", "shareholders_equity"),
    "price_to_sales": ("market_cap", "revenue"),
    "r_and_d_to_revenue": ("research_and_development_expenses", "revenue"),
    "retained_earnings": ("retained_earnings", "shares_outstanding"),
    "return_on_assets": ("net_income", "total_assets"),
    "return_on_equity": ("net_income", "shareholders_equity"),
    "tangible_asset_ratio": ("property_plant_equipment", "total_assets"),
}

PROBES = {
    **{name: (f"{camel(a)} / {camel(b)} on four filings", per_filing(name, ratio(a, b)))
       for name, (a, b) in RATIOS.items()},
    "dividend_coverage_ratio": ("netIncome / (dividendsPerShare x sharesOutstanding) on four filings",
                                per_filing("dividend_coverage_ratio", lambda d: d["net_income"] / (
                                    d["dividends_per_share"] * d["shares_outstanding"]))),
    "earnings_yield": ("eps / (marketCap / sharesOutstanding) on four filings",
                       per_filing("earnings_yield", lambda d: d["eps"] / per_share_price(d))),
    "ebitda_margin": ("ebitda / revenue on four filings, and operatingIncome / revenue without ebitda",
                      both(per_filing("ebitda_margin", ratio("ebitda", "revenue")),
                           per_filing("ebitda_margin", ratio("operating_income", "revenue"), without("ebitda")))),
    "free_cash_flow_margin": ("(operatingCashFlow - capitalExpenditure) / revenue on four filings",
                              per_filing("free_cash_flow_margin", lambda d: fcf(d) / d["revenue"])),
    "gross_margin": ("(revenue - costOfRevenue) / revenue on four filings",
                     per_filing("gross_margin", lambda d: (d["revenue"] - d["cost_of_revenue"]) / d["revenue"])),
    "interest_coverage": ("operatingIncome / interestExpense on four filings, and netIncome / interestExpense "
                          "without operatingIncome",
                          both(per_filing("interest_coverage", ratio("operating_income", "interest_expense")),
                               per_filing("interest_coverage", ratio("net_income", "interest_expense"),
                                          without("operating_income")))),
    "market_cap_value": ("the filing's marketCap on four filings",
                         per_filing("market_cap_value", lambda d: d["market_cap"])),
    "net_debt_to_ebitda": ("(totalDebt - cashAndEquivalents) / ebitda on four filings",
                           per_filing("net_debt_to_ebitda",
                                      lambda d: (d["total_debt"] - d["cash_and_equivalents"]) / d["ebitda"])),
    "owner_earnings": ("operatingCashFlow - capitalExpenditure on four filings", per_filing("owner_earnings", fcf)),
    "price_to_earnings_ratio": ("(marketCap / sharesOutstanding) / eps on four filings",
                                per_filing("price_to_earnings_ratio", lambda d: per_share_price(d) / d["eps"])),
    "price_to_free_cash_flow": ("marketCap / (operatingCashFlow - capitalExpenditure) on four filings",
                                per_filing("price_to_free_cash_flow", lambda d: d["market_cap"] / fcf(d))),
    "reit_dividend_safety": ("forwardAnnualDividendRate / (affoPerShare x 4) on four filings",
                             per_filing("reit_dividend_safety",
                                        lambda d: d["forward_annual_dividend_rate"] / (4 * d["affo_per_share"]))),
    "return_on_invested_capital": ("(netIncome - dividendsPerShare x sharesOutstanding) / (totalLiabilities + "
                                   "shareholdersEquity) on four filings",
                                   per_filing("return_on_invested_capital", lambda d: (
                                       d["net_income"] - d["dividends_per_share"] * d["shares_outstanding"]) / (
                                       d["total_liabilities"] + d["shareholders_equity"]))),
    "shareholder_yield": ("dividendsPerShare x sharesOutstanding / marketCap on four filings",
                          per_filing("shareholder_yield", lambda d: d["dividends_per_share"] * d["shares_outstanding"]
                                     / d["market_cap"])),
    "wacc": ("E/V x 0.08 + D/V x 0.04 x 0.79 with E the marketCap and D the totalDebt, on four filings",
             per_filing("wacc", lambda d: d["market_cap"] / (d["market_cap"] + d["total_debt"]) * 0.08
                        + d["total_debt"] / (d["market_cap"] + d["total_debt"]) * 0.04 * (1 - 0.21))),
    "working_capital": ("currentAssets - currentLiabilities on four filings",
                        per_filing("working_capital", lambda d: d["current_assets"] - d["current_liabilities"])),
    "working_capital_turnover": ("revenue / (currentAssets - currentLiabilities) on the filings of positive "
                                 "working capital among eight",
                                 per_filing("working_capital_turnover", lambda d: d["revenue"] / (
                                     d["current_assets"] - d["current_liabilities"]),
                                     lambda: [d for d in variants(8)
                                              if d["current_assets"] > d["current_liabilities"]])),
    "free_cash_flow_yield": ("(operatingCashFlow - capitalExpenditure) / marketCap on four filings",
                             per_filing("free_cash_flow_yield", lambda d: fcf(d) / d["market_cap"])),
    "net_debt_to_ebitdar": ("the rule under Computed, on four filings (ebitda above operatingIncome)",
                            per_filing("net_debt_to_ebitdar", lambda d: (d["total_debt"] - d["cash_and_equivalents"])
                                       / max(d["ebitda"], d["operating_income"]))),
    "ebitdar": ("the rule under Computed, on four filings, and operatingIncome alone without ebitda",
                both(per_filing("ebitdar", lambda d: max(d["ebitda"], d["operating_income"])),
                     per_filing("ebitdar", lambda d: d["operating_income"], without("ebitda")))),
    "altman_z_score": ("the rule under Computed, on four filings",
                       per_filing("altman_z_score", lambda d: 3.3 * d["net_income"] / d["total_assets"]
                                  + 0.999 * d["revenue"] / d["total_assets"]
                                  + 0.6 * d["market_cap"] / d["total_liabilities"] + 0.4)),
    "magic_formula": ("the rule under Computed, on four filings",
                      per_filing("magic_formula", lambda d: d["eps"] / per_share_price(d) + d["net_income"] / (
                          d["total_assets"] - 0.5 * d["total_liabilities"]))),
    "piotroski_f_score": ("an improving company scores 6 and a worsening one 0, the ends of 0-6", piotroski),
    "quality_of_earnings_index": ("200 random filings stay within 0 to 1, and one filing gives the computed "
                                  "weighted mean", quality_index),
    "dividend_positive_10_years": ("six paying filings give 1; a gap among the last 40 gives 0, an older one does "
                                   "not count", dividend_history),
    "historical_volatility_vs_beta": ("four filings with every figure give no point", placeholder),
    "price_to_earnings": ("the rule under Computed at two closes, the bar before the filing not read",
                          priced("price_to_earnings", lambda d, p: p / d["eps"])),
    "dividend_yield": ("dividendsPerShare / price at two closes, the bar before the filing not read",
                       priced("dividend_yield", lambda d, p: d["dividends_per_share"] / p)),
    "margin_of_safety": ("dcf / price - 1 at two closes, positive where dcf (44) exceeds the price",
                         both(priced("margin_of_safety", lambda d, p: d["dcf"] / p - 1),
                              lambda m: values(m.margin_of_safety([filing(0, BASE)], price_bars(
                                  filing(0, BASE)["filing_date"], 40.0)))[0] > 0)),
    "price_to_affo": ("price / affoPerShare at two closes",
                      priced("price_to_affo", lambda d, p: p / d["affo_per_share"])),
    "analyst_target_upside": ("(analystTargetPrice - price) / price at two closes",
                              priced("analyst_target_upside", lambda d, p: (d["analyst_target_price"] - p) / p)),
    "analyst_rating_momentum": ("with `period` 3, the rating minus the mean of the 3 filings' ratings before it, on "
                                "five filings",
                                rating_momentum),
    "earnings_surprise": ("(actual - estimate) / |estimate| on three reports, one with negative estimates",
                          surprise),
    "prediction_market_odds": ("each sample's price, in time order",
                               lambda m: close(markets(m, "prediction_market_odds"), list(ODDS))),
    "odds_momentum": ("with `period` 2, (price - price 2 samples before) / that price on five samples",
                      lambda m: close(markets(m, "odds_momentum", 2), [growth(a, b) for a, b in zip(ODDS, ODDS[2:])])),
    "nvt_ratio": ("marketCap / transactionVolume of samples at the same time",
                  chain("nvt_ratio", [(0, "marketCap", 500.0), (0, "transactionVolume", 20.0),
                                            (1, "marketCap", 600.0), (1, "transactionVolume", 40.0)], [25.0, 15.0])),
    "staking_ratio": ("stakedSupply / totalSupply of samples at the same time",
                      chain("staking_ratio", [(0, "stakedSupply", 30.0), (0, "totalSupply", 120.0),
                                                    (1, "stakedSupply", 45.0), (1, "totalSupply", 150.0)],
                            [0.25, 0.3])),
    "active_address_growth": ("with `period` 7, the change of the `activeAddresses` samples against the previous "
                              "one at most `period` days back (here 1 and 2 days)",
                              chain("active_address_growth", [(0, "activeAddresses", 100.0),
                                                                    (1, "activeAddresses", 120.0),
                                                                    (3, "activeAddresses", 90.0)],
                                    [0.2, -0.25], 7.0)),
    "exchange_flow_momentum": ("with `period` 7, the rule under Computed on netflows rising from -10 to -5 and "
                               "falling from -5 to -8: +0.5 for the shrinking outflow",
                               chain("exchange_flow_momentum", [(0, "exchangeNetflow", -10.0),
                                                                      (1, "exchangeNetflow", -5.0),
                                                                      (2, "exchangeNetflow", -8.0)],
                                     [0.5, -0.6], 7.0)),
    "epsgrowth": ("as Computed: of filings 91 days apart, with the one four before; none where that one is "
                "missing, nor with a filing of its label 335 or 396 days before",
                  year_over_year("epsgrowth", "eps")),
    "revenue_growth_yo_y": ("as Computed: of filings 91 days apart, with the one four before; none where that one is "
                          "missing, nor with a filing of its label 335 or 396 days before",
                            year_over_year("revenue_growth_yo_y", "revenue")),
    "cost_growth_yo_y": ("as Computed: of filings 91 days apart, with the one four before; none where that one is "
                       "missing, nor with a filing of its label 335 or 396 days before",
                         year_over_year("cost_growth_yo_y", "cost_and_expenses")),
    "eps_growth_qo_q": ("(eps - previous eps) / |previous eps| over seven filings, a negative one among them",
                        series("eps_growth_qo_q", [{"eps": e} for e in EPS],
                               [growth(a, b) for a, b in zip(EPS, EPS[1:])])),
    "growth_eps": ("(eps - previous eps) / |previous eps| over seven filings, a negative one among them",
                   series("growth_eps", [{"eps": e} for e in EPS], [growth(a, b) for a, b in zip(EPS, EPS[1:])])),
    "free_cash_flow_growth": ("the change of operatingCashFlow - capitalExpenditure against the previous filing",
                              series("free_cash_flow_growth",
                                     [{"operating_cash_flow": o, "capital_expenditure": c}
                                      for o, c in ((50.0, 10.0), (60.0, 30.0), (20.0, 40.0), (70.0, 20.0))],
                                     [growth(40, 30), growth(30, -20), growth(-20, 50)])),
    "eps_avg": ("with `periods` 3, the mean eps of each 3 consecutive filings", series("eps_avg", [{"eps": e} for e in EPS],
                                                                      [sum(EPS[i:i + 3]) / 3 for i in range(5)], 3)),
    "eps_positive_count": ("with `periods` 3, the count of eps above 0 in each 3 consecutive filings",
                           series("eps_positive_count", [{"eps": e} for e in EPS],
                                  [float(sum(e > 0 for e in EPS[i:i + 3])) for i in range(5)], 3)),
    "eps_growth_cagr": ("with `period` 2, (eps / eps 2 filings before)^(1/2) - 1 over five filings",
                        series("eps_growth_cagr", [{"eps": e} for e in CAGR_EPS],
                               [(CAGR_EPS[i] / CAGR_EPS[i - 2]) ** 0.5 - 1 for i in range(2, 5)], 2)),
    "revenue_growth_cagr": ("with `period` 2, (revenue / revenue 2 filings before)^(1/2) - 1 over seven filings",
                            series("revenue_growth_cagr", [{"revenue": r} for r in CAGR_REV],
                                   [(CAGR_REV[i] / CAGR_REV[i - 2]) ** 0.5 - 1 for i in range(2, 7)], 2)),
    "five_y_revenue_growth_per_share": ("(rps / rps 5 filings before)^(1/5) - 1 over seven filings",
                                        series("five_y_revenue_growth_per_share",
                                               [{"revenue": r, "shares_outstanding": 10.0 + i}
                                                for i, r in enumerate(CAGR_REV)],
                                               [((CAGR_REV[i] / (10.0 + i)) / (CAGR_REV[i - 5] / (5.0 + i))) ** 0.2 - 1
                                                for i in (5, 6)])),
    "eps_growth_10_year": ("(last eps / first eps)^(1/years) - 1 over five filings about a year apart in all",
                           over_years("eps_growth_10_year", "eps")),
    "share_count_growth": ("(last shares / first shares)^(1/years) - 1 over five filings, years by filing date",
                           over_years("share_count_growth", "shares_outstanding")),
    "revenue_seasonality": ("eight filings Q1..Q4 twice: (largest - smallest label mean) / their mean",
                            seasonality),
}
