"""What each fundamental, blended and portfolio strategy that is not a
checklist computes, and what a strategy's published description says other
than what it does (used by ref_fundamental.criteria_lines).

    computation_lines(name) -> [markdown line]
    description_lines(name) -> [markdown line]

Each paragraph opens with "Gives": the figures (keys of a filing's `data`)
or records it reads, how it combines them, what an absent figure does and
the cases a reader would not expect. tests/python/test_reference_computation.py
holds each statement against the module.
"""

FACTOR_VALUES = ("one signal per factor value, in input order (the `value` of each record; its `symbol` and `date` "
                 "must be given, a record without one is refused, but they change no signal)")
PER_FILING = "one signal per filing, in input order, each judged on its own figures (keys of its `data`)"

# The as-of rule of the blended strategies over filings and bars.
AS_OF = ("Each ratio is the value of the latest point (by `filing_date`) at or before the bar's `time` of the "
         "module's function of that name over `points`; a filing that gives no point (its divisor 0, say) leaves "
         "the earlier one standing.")

ROE = "return on equity (`net_income` / `shareholders_equity`, as `return_on_equity` gives it)"
DE = "debt to equity (`total_liabilities` / `shareholders_equity`, as `debt_to_equity` gives it)"
PE = ("P/E (the close of the first bar at or after the filing date / `eps`, for `eps` above 0, as "
      "`price_to_earnings` gives it)")
NEGATIVE_EQUITY = ("Neither ratio tests the sign of `shareholders_equity`: a loss over negative equity is a "
                   "positive return on equity, and negative equity a negative debt to equity, both passing.")

COMPUTATIONS = {
    "value_strategy": [
        f"Gives {FACTOR_VALUES}: 1 where the value (a P/E) is above 0 and below `peThreshold`, else 0."],
    "classic_value_strategy": [
        f"Gives {FACTOR_VALUES}: 1 where the value is above 0 and at most a cutoff taken from the positive values "
        "of the whole list in ascending order, else 0. With n positive values the cutoff is the value at index "
        "floor(n / 4) at `quartile` 0 or 1 (for 2 or 3 values, the second; for 1, that one), at index "
        "floor(`quartile` x n / 4) at 2 or 3 (the last beyond the end); from `quartile` 4 on every positive value "
        "gives 1. Values equal to the cutoff all give 1."],
    "quality_strategy": [
        f"Gives {FACTOR_VALUES}: 1 where the value (a return on equity) is above `roeThreshold`, else 0."],
    "peg_strategy": [
        f"Gives {FACTOR_VALUES}: 1 where the value (a PEG ratio) is above 0 and below `maxPegRatio`, else 0."],
    "altman_z_score_strategy": [
        f"Gives {FACTOR_VALUES}: 1 where the value (a Z-score) is above `zScoreThreshold`, else 0."],
    "high_yield_reit_strategy": [
        f"Gives {PER_FILING}: 1 where all four hold, else 0: (`market_cap` / `shares_outstanding`) / "
        "`affo_per_share` below `priceToAffoThreshold` (`affo_per_share` not 0); `dividend_yield` above "
        "`minDividendYield`; `payout_ratio_ffo` below `maxAffoPayoutRatio`; `dividend_growth_3y` at or above 0. "
        "Absent any of the six fails. The growth floor is 0 whatever `minDividendGrowth` is. The share count is "
        "not tested: a negative `shares_outstanding` or `affo_per_share` gives a negative P/AFFO, which passes."],
    "dividend_strategy": [
        f"Gives {PER_FILING}: 1 where both hold, else 0: the payout `dividends_per_share` / `eps` below "
        "`payoutRatioMax` (`eps` above 0), and the yield `dividends_per_share` x `shares_outstanding` / "
        "`market_cap` above `minShareholderYield` (`market_cap` and `shares_outstanding` above 0). Absent any of "
        "the four fails."],
    "solvency_strategy": [
        f"Gives {PER_FILING}: 1 where both hold, else 0: `total_liabilities` / `total_assets` below "
        "`maxDebtToAssets` (`total_assets` not 0), and `operating_income` / `interest_expense` above "
        "`minInterestCoverage` (`interest_expense` not 0). Absent any of the four fails. Both ratios keep the "
        "signs of their figures: an operating loss over a negative `interest_expense` passes the coverage, and "
        "negative `total_assets` pass the first test."],
    "magic_formula_strategy": [
        f"Gives {PER_FILING}: 1 where both hold, else 0: the earnings yield `eps` / (`market_cap` / "
        "`shares_outstanding`) above `earningsYieldThreshold` (`shares_outstanding` and that price above 0), and "
        "the return on capital `operating_income` / (`total_assets` - `cash_and_equivalents` - "
        "`current_liabilities`) above `returnOnCapitalThreshold` (that capital not 0). Absent "
        "`cash_and_equivalents` counts as 0; absent any other of the six fails. The capital keeps its sign: an "
        "operating loss over a negative capital passes."],
    "joel_greenblatt_strategy": [
        "Gives what `magic_formula_strategy` gives for the same keys (the same two tests of the same seven "
        "figures); only the default `earningsYieldThreshold` differs (0.06 against 0.1)."],
    "multi_factor_suite_strategy": [
        f"Gives {PER_FILING}: 1 where `valueWeight` x V + `growthWeight` x G + `qualityWeight` x Q is above "
        "`threshold`, else 0, with V = `net_income` / `market_cap`, G = `operating_income` / `revenue` and Q = "
        "`net_income` / `shareholders_equity`. Each score is capped at 1 from above only (a loss counts in full), "
        "and is 0 where a figure is absent or its divisor is 0."],
    "qarp_strategy": [
        "Gives one signal per bar of `prices`: 1 at a bar from `donchianPeriod` on whose close is above the highest "
        f"close of the `donchianPeriod` bars before it, where {ROE} is above `roeThreshold`, {DE} below "
        f"`deThreshold` and {PE} below `peThreshold`; else 0. {AS_OF} Before the first point the return on equity "
        f"counts as 0 and the other two fail. {NEGATIVE_EQUITY}"],
    "composite_value_momentum_strategy": [
        "Gives one signal per bar of `prices`: 1 at a bar from `maSlowPeriod` on where RSI(`rsiPeriod`) of the "
        "closes is above `rsiThreshold`, SMA(`maFastPeriod`) is above SMA(`maSlowPeriod`) after being at or below "
        f"it on the bar before (a crossing, not a state), and {PE} is below `peThreshold`; else 0. {AS_OF} Before "
        "the first point the P/E fails."],
    "velmora_value_momentum_strategy": [
        "Gives one signal per bar of `prices`: 1 at every bar from `smaPeriod` on whose close is above "
        f"SMA(`smaPeriod`) of the closes, where {PE} is below `peThreshold`; else 0 (a state: each bar above the "
        f"average signals, not only the crossing). {AS_OF} Before the first point the P/E fails."],
    "growth_quality_strategy": [
        "Gives one signal per bar of `prices`: 1 where the EPS growth ((`eps` - the previous filing's `eps`) / "
        "|previous `eps`|, as `eps_growth_qo_q` gives it) is above `minEpsGrowth`, "
        f"{ROE} above `minRoe` and RSI(`rsiPeriod`) of the closes above `minRsi`; else 0. {AS_OF} Before the first "
        "point the growth and the return on equity count as 0, so a negative threshold passes them; the RSI has "
        "no value (and no bar signals) before bar `rsiPeriod` - 1. The return on equity does not test the sign of "
        "`shareholders_equity`: a loss over negative equity passes `minRoe`."],
    "value_momentum_pattern_strategy": [
        "Gives one signal per bar of `prices`: 1 at a bar where an inverse head and shoulders breaks out (a 1 of "
        "`head_and_shoulders(opens, highs, lows, closes, patternMinDistance, patternTolerance, 0.005)`, taken "
        "only from the bar at which its swing points are known, so that it may come some bars after that "
        "function marks it) and P/FCF (`market_cap` / (`operating_cash_flow` - `capital_expenditure`), that free "
        "cash flow above 0, absent `capital_expenditure` counting as 0, as `price_to_free_cash_flow` gives it) is "
        f"below `pfcfThreshold`; else 0. {AS_OF} Before the first point the P/FCF fails."],
    "alternative_data_strategy": [
        "Gives one signal per position of the longer of the two series `exchange_flow_momentum(on_chain_data, "
        "exchangePeriod)` and `odds_momentum(prediction_data, oddsPeriod)`: 1 at position i where the i-th flow "
        "value is above `exchangeThreshold` and the i-th odds value above `oddsThreshold`, else 0. The two are "
        "paired by position, not by date; positions beyond the shorter series give 0."],
    "event_driven_strategy": [
        "Gives one signal per bar of `prices`: 1 at a bar from `smaPeriod` on whose close is above "
        "SMA(`smaPeriod`) of the closes, where the highest `price` of the records of `prediction_data` (of every "
        "market) at or before the bar's `time` is above `oddsThreshold`; else 0. Odds that have fallen since "
        "their high still pass; before the first record the odds count as 0."],
    "on_chain_confirmation_strategy": [
        "Gives one signal per bar of `prices`: 1 at a bar from `slowEma` on where EMA(`fastEma`) of the closes is "
        "above EMA(`slowEma`) after being at or below it on the bar before (a crossing), and the `value` of the "
        "latest record of `on_chain_data` with `metric` \"exchangeNetflow\" at or before the bar's `time` is below "
        "-`netflowThreshold` (coins leaving exchanges); else 0. Records of other metrics are not read; before the "
        "first the net flow counts as 0, so a negative `netflowThreshold` passes it."],
    "multi_factor_strategy": [
        "Gives a weight per position of the four lists (of one length; of `prices` only the length is read): the "
        "score `valueWeight` x z(value) + `qualityWeight` x z(quality) + `momentumWeight` x z(momentum), z the "
        "z-score of each list's `value`s (sample standard deviation; every z is 0 in a list of one value or "
        "without spread). The k = floor(`topPercentile` x n) highest scores (at least 1; equal "
        "scores in input order) get 1 / k each, the others 0; with `topPercentile` above 1 the weights sum to "
        "n / k, less than 1. `rebalanceInterval` is not read."],
    "risk_parity_strategy": [
        "Gives a weight per row of `closes`, (1 / v) / (the sum of 1 / v over the rows), v the population "
        "standard deviation of the row's last `volatilityPeriod` simple returns (a return over a previous close "
        "of 0 is skipped). A row whose v is 0 gets 0; when no row has a v above 0, as when the rows hold no "
        "more than `volatilityPeriod` closes, every weight is 0. `riskTarget` is not read."],
    "dual_momentum_strategy": [
        "Gives a weight per row of `closes`: 1 for the row with the greatest return over its last "
        "`momentumPeriod` closes ((last close - the close `momentumPeriod` before it) / that close; the first "
        "such row among equal returns; a row whose close `momentumPeriod` before the last is 0 takes no part), when "
        "that return is above 0; every other row 0, and every row 0 when no "
        "return is above 0, as when the rows hold no more than `momentumPeriod` closes. The hurdle is 0 whatever "
        "`riskFreeRate` is."],
}

# Claims of a checklist's description that its judgement of one filing on
# its own figures cannot make: growth, trends, peers, consistency.
NOT_MEASURED = {
    "free_cash_flow_analysis_strategy": "consistent positive FCF",
    "ev_revenue_multiples_strategy": "with growth support",
    "ev_sales_fair_value_strategy": "with growing sales",
    "price_sales_fair_value_strategy": "with growing sales",
    "normal_pe_future_fair_value_strategy": "forward P/E below threshold, with earnings growth support",
    "operating_margin_strategy": "Operating margin quality and trend",
    "gross_profit_analysis_strategy": "Gross margin threshold and stability",
    "operating_cashflow_analysis_strategy": "OCF margin, growth, positivity",
    "five_year_margin_expansion_strategy": "Net margin expansion over 5 years",
    "ebitda_growth_vs_competition_strategy": "EBITDA growth exceeds peers",
    "earnings_growth_vs_competition_strategy": "EPS growth exceeds peers",
    "revenue_growth_analysis_strategy": "YoY growth, CAGR, accelerating momentum",
    "qoq_revenue_momentum_strategy": "Positive QoQ growth, accelerating trend",
    "revenue_growth_vs_competitors_strategy": "YoY revenue exceeds peer average",
    "revenue_growth_vs_competition_strategy": "Revenue CAGR exceeds industry peers",
    "revenue_volatility_score_strategy": "Low volatility in revenue growth",
    "seasonality_index_revenue_strategy": "Low seasonality, stable quarterly revenue",
    "roic_durability_sweep_strategy": "ROIC consistency and trend",
    "management_earnings_call_tone_analysis_strategy": "Sentiment analysis from earnings calls",
    "earnings_call_revenue_analysis_strategy": "Revenue guidance, sentiment, earnings beat",
    "expense_surprise_detector_strategy": "Expense beat expectations",
    "top_quartile_strategy": "Growth metrics in top quartile",
}

# Where a description says other than what the function does: the function's
# own rule beside the published text (which is kept as published).
DESCRIPTION_NOTES = {
    "value_strategy": "The description's \"P/E ratio is below a threshold\" leaves out the floor: a P/E of 0 or "
                      "below is below every positive threshold and gives 0.",
    "peg_strategy": "The description's \"PEG ratio below threshold\" leaves out the floor: a PEG of 0 or below "
                    "gives 0.",
    "classic_value_strategy": "The description's \"cheapest quartile\" is wider: at `quartile` 1, floor(n / 4) + 1 "
                              "of n positive values give 1 (2 of 4, 26 of 100).",
    "solvency_strategy": "The description's \"debt-to-assets\" is `total_liabilities` / `total_assets`: "
                         "`total_debt` is not read.",
    "dividend_strategy": "The description's \"shareholder yields\" are dividend yields: `share_repurchases` is not "
                         "read.",
    "multi_factor_suite_strategy": "The description's \"growth\" factor is the operating margin G of one filing: "
                                   "no growth is measured.",
    "multi_factor_value_strategy": "The description's \"requiredFactors:1-3\" is not a bound the call keeps: at 0 "
                                   "every bar from `superTrendPeriod` on where the SuperTrend direction is up gives "
                                   "1, and from 4 on no bar does.",
    "event_driven_strategy": "The description's \"prediction market odds>0.7\" are the highest odds recorded so "
                             "far, not the latest.",
    **{name: f"The description's \"{claim}\" is not measured: each filing is judged on its own figures, with no "
             "earlier filing and no other company read." for name, claim in NOT_MEASURED.items()},
    "margin_of_safety_target_price_strategy": "The description's \"positive rating momentum\" is not measured: "
                                              "each filing is judged on its own figures and its bar's close, with no "
                                              "earlier filing read.",
}


def computation_lines(name):
    """The computation paragraph of a strategy that lists no criteria ([]
    for the others)."""
    return [*COMPUTATIONS[name], ""] if name in COMPUTATIONS else []


def description_lines(name):
    """What the strategy does where its description says otherwise ([] where
    nothing is to be said)."""
    return [DESCRIPTION_NOTES[name], ""] if name in DESCRIPTION_NOTES else []
