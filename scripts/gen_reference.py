"""Writes docs/reference.md, the reference of every velmora module function.

Two sources, nothing else: the importable module and the declarations
program built beside it. The module gives the functions and their order
(`velmora.__all__`), each signature (`__text_signature__`), each function's
family and description (indicator registry, factor registry,
`strategy_metadata`) and the technical strategies (strategy registry). The
program `velmora_declarations` (tests/reference/declarations.cpp, built with
the C++ tests into the module's build tree) prints the field tables the
functions read: each configuration key and positional parameter with its
kind, default, zero check and description, and the series each technical
strategy reads. What neither states is kept here, beside what it
supplements: the warm-up formulas, the factors' point dates, a few notes,
and the meaning of keys whose rows carry no description; the tests check
each such statement against the module. The output depends on nothing else
(no date, no path, no version of the machine), so the same build always
gives the same text; tests/python/test_reference.py checks that the
committed file matches.

    PYTHONPATH=build/release python3 scripts/gen_reference.py            # write
    PYTHONPATH=build/release python3 scripts/gen_reference.py --check    # compare only

The program is looked for next to the imported module (`--declarations`
names another).
"""
import argparse
import json
import math
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import causality  # noqa: E402  (the cut test, shared with tests/python/test_causality.py)

REFERENCE = Path(__file__).resolve().parent.parent / "docs" / "reference.md"
REGENERATE = "PYTHONPATH=<build dir> python3 scripts/gen_reference.py"
PROGRAM = "velmora_declarations"

# What the functions that no registry describes do: the strategy run, the
# registry queries and the strategy metadata lookups.
FRAME_NOTES = {
    "strategy_metadata": "Metadata record (id, name, category, description, default timeframes) of a "
                         "fundamental, blended or portfolio strategy, by its Python function name.",
    "strategy_defaults": "Default parameters (`params`) and optimisation bounds (`optimization_bounds`) "
                         "of a fundamental, blended or portfolio strategy, by its Python function name.",
    "run_strategy": "Runs a technical strategy, chosen by id, on a dict of bar series; returns int8 "
                    "signals, one per bar (1 buy, -1 sell, 0 none).",
    "get_strategy_registry": "Every technical strategy's descriptor, as `{\"strategies\": {id: descriptor}}`.",
    "get_strategy_by_id": "One technical strategy's descriptor.",
    "get_strategies_by_category": "The descriptors of the technical strategies of one category, as a list.",
    "get_all_categories": "The categories of the technical strategies, sorted.",
    "get_strategy_defaults": "Default parameters and optimisation bounds of every technical strategy, "
                             "keyed by id.",
    "get_factor_registry": "Every factor's descriptor, as `{\"factors\": {id: descriptor}}`.",
    "get_factor_by_id": "One factor's descriptor.",
    "get_factors_by_category": "The descriptors of the factors of one category, as a list.",
    "get_all_factor_categories": "The factor categories, sorted.",
    "get_indicator_registry": "Every indicator's descriptor, as `{\"indicators\": {id: descriptor}}`.",
    "get_indicator_by_id": "One indicator's descriptor.",
    "get_indicators_by_category": "The descriptors of the indicators of one category, as a list.",
    "get_all_indicator_categories": "The indicator categories, sorted.",
}


# What stands beside a function's description where the registries say
# less than a reader needs; each statement is checked against the module by
# tests/python/test_reference.py.
NOTES = {
    "piotroski_f_score": "The score counts six tests, so it runs from 0 to 6, while `piotroski_strategy` "
                         "buys at `fScoreThreshold` or more ({piotroski_threshold} by default): fed these "
                         "scores, it never buys at its default.",
    "piotroski_strategy": "Gives 1 for each factor point whose value is at least `fScoreThreshold` "
                          "({piotroski_threshold} by default), else 0. `piotroski_f_score` scores 0 to 6, so "
                          "its points never reach the default.",
    "historical_volatility_vs_beta": "A placeholder: it reads and checks the filings (an empty list is "
                                     "refused) and returns no points (an empty float64 array).",
    "run_strategy": "`config` takes the keys of the chosen strategy (see the technical strategies below); "
                    "unset keys take their defaults.",
    "calculate_indicator_warmup": "Answers `{{\"warmup_period\": n}}`. The name is matched after lower-casing; "
                                  "`params` holds the indicator's parameters under camelCase keys, and a "
                                  "parameter that is not a non-negative integer, or is absent, takes its default. "
                                  "An unknown indicator gives 2 x `period` (14 when absent).",
}

# The factors whose points carry the period `date` of their filing; every
# other factor over filings dates its points by the `filing_date`.
PERIOD_DATED_FACTORS = ("altman_z_score", "magic_formula", "piotroski_f_score", "revenue_seasonality")
NO_POINTS = ("historical_volatility_vs_beta",)

# What each warm-up calculator's number is: the bars an indicator's value
# needs to settle (not the index of its first value), by this formula of the
# arguments (its text, and the same as a function the tests check the module
# against). Every result is capped at 4294967295.
WARMUP_FORMULAS = {
    "calculate_rsi_warmup": ("3 x period", lambda p: 3 * p),
    "calculate_ema_warmup": ("2 x period", lambda p: 2 * p),
    "calculate_macd_warmup": ("max(2 x slow_period, fast_period + 2 x signal_period)",
                              lambda f, s, g: max(2 * s, f + 2 * g)),
    "calculate_stochastic_warmup": ("2 x k_period + d_period", lambda k, d: 2 * k + d),
    "calculate_williams_rwarmup": ("2 x period + 1", lambda p: 2 * p + 1),
    "calculate_ichimoku_warmup": ("2 x max(short, medium, long)", lambda a, b, c: 2 * max(a, b, c)),
    "calculate_adx_warmup": ("3 x period", lambda p: 3 * p),
    "calculate_supertrend_warmup": ("ceil(2.5 x period)", lambda p: math.ceil(2.5 * p)),
    "calculate_chaikin_oscillator_warmup": ("max(fast_period + 2, 2 x slow_period) + 5",
                                            lambda f, s: max(f + 2, 2 * s) + 5),
    "calculate_vwap_warmup": ("ceil(1.5 x period)", lambda p: math.ceil(1.5 * p)),
    "calculate_obv_warmup": ("ceil(1.5 x period)", lambda p: math.ceil(1.5 * p)),
    "calculate_accumulation_distribution_warmup": ("15", lambda: 15),
    "calculate_kst_warmup": ("max(max(roc1, roc2, roc3, roc4) + max(sma1, sma2, sma3, sma4), signal_period)",
                             lambda r1, r2, r3, r4, s1, s2, s3, s4, g:
                             max(max(r1, r2, r3, r4) + max(s1, s2, s3, s4), g)),
    "calculate_mfi_warmup": ("ceil(1.5 x period)", lambda p: math.ceil(1.5 * p)),
    "calculate_keltner_channel_warmup": ("ceil(2.5 x period)", lambda p: math.ceil(2.5 * p)),
    "calculate_projection_oscillator_warmup": ("ceil(1.5 x (period + smooth))", lambda p, s: math.ceil(1.5 * (p + s))),
    "calculate_chandelier_exit_warmup": ("ceil(2.5 x period)", lambda p: math.ceil(2.5 * p)),
    "calculate_parabolic_sar_warmup": ("50", lambda: 50),
    "calculate_bollinger_bands_warmup": ("ceil(1.5 x period)", lambda p: math.ceil(1.5 * p)),
    "calculate_atr_warmup": ("ceil(2.5 x period)", lambda p: math.ceil(2.5 * p)),
    "calculate_alma_warmup": ("period", lambda p: p),
    "calculate_hma_warmup": ("period", lambda p: p),
    "calculate_wma_warmup": ("period", lambda p: p),
    "calculate_linreg_warmup": ("period", lambda p: p),
    "calculate_mad_warmup": ("period", lambda p: p),
    "calculate_variance_warmup": ("period", lambda p: p),
    "calculate_correlation_warmup": ("period", lambda p: p),
    "calculate_percent_rank_warmup": ("period", lambda p: p),
    "calculate_break_of_structure_warmup": ("2 x lookaround + 5", lambda n: 2 * n + 5),
    "calculate_power_of_three_warmup": ("accumulation_period + manipulation_bars + 5", lambda a, m: a + m + 5),
}

# Defaults that depend on the input, where the parameter table states a
# single value: the default the computation takes, as a rule.
DEFAULT_RULES = {
    ("classify_market_trend", "trailing_period_length"):
        "floor(n / 4) for n bars when that is 11 or more, else 10",
}

# The meaning of keys whose field rows carry no description, where the key
# means the same in every function of a kind: "series" for the indicators
# and technical strategies, "filings" for the fundamental strategies. A row's
# own description comes first.
GLOSSARY = {
    "series": {
        "period": "Lookback length in bars",
        "fastPeriod": "Length of the fast line in bars",
        "slowPeriod": "Length of the slow line in bars",
        "signalPeriod": "Length of the signal line in bars",
        "rsiPeriod": "Lookback of the RSI in bars",
        "kPeriod": "Lookback of %K in bars",
        "dPeriod": "Smoothing of %D in bars",
        "stdDev": "Band distance in standard deviations",
        "overbought": "Overbought level",
        "oversold": "Oversold level",
        "lookaround": "Bars on each side a swing high or low must stand out from",
        "rsiOverbought": "RSI level above which the market counts as overbought",
        "rsiOversold": "RSI level below which the market counts as oversold",
        "macdFastPeriod": "Length of the MACD's fast average in bars",
        "macdSlowPeriod": "Length of the MACD's slow average in bars",
        "macdSignalPeriod": "Length of the MACD's signal line in bars",
        "emaFastPeriod": "Length of the fast EMA in bars",
        "emaSlowPeriod": "Length of the slow EMA in bars",
        "vwapPeriod": "Lookback of the VWAP in bars",
        "bbPeriod": "Lookback of the Bollinger bands in bars",
        "bbStdDev": "Distance of the Bollinger bands in standard deviations",
        "adxPeriod": "Lookback of the ADX in bars",
        "periodAdx": "Lookback of the ADX in bars",
        "mfiPeriod": "Lookback of the MFI in bars",
        "maPeriod": "Length of the moving average in bars",
        "secondCloses": "Closes of the pair's second series, as many as the closes",
    },
    "filings": {
        "minCriteriaMet": "Criteria that must hold for a filing to give 1 (0: every filing gives 1)",
    },
}

# The meaning of keys whose rows carry no description, by indicator id (its
# aliases share it) or by the function name of a positional parameter no
# table holds.
OWN_MEANINGS = {
    "acceleration_bands": {"multiplier": "Widening of the bands: each high and low is scaled by "
                                         "1 +/- multiplier x (high - low) / (high + low)"},
    "money_flow_index": {"priceSource": "Read and checked; the typical price is always used"},
    "revenue_growth_cagr": {"period": "Filings back the growth is measured from"},
    "eps_growth_cagr": {"period": "Filings back the growth is measured from"},
    "eps_avg": {"periods": "Consecutive filings per window"},
    "eps_positive_count": {"periods": "Consecutive filings per window"},
    "analyst_rating_momentum": {"period": "Earlier filings whose mean rating is subtracted"},
    "active_address_growth": {"period": "Days the previous sample may lie back at most"},
    "exchange_flow_momentum": {"period": "Days the previous sample may lie back at most"},
    "odds_momentum": {"period": "Samples back the change is measured from"},
    "ultimate_oscillator": {"period1": "First window in bars (weight 4)", "period2": "Second window in bars (weight 2)",
                            "period3": "Third window in bars (weight 1)"},
    "alma": {"offset": "Centre of the Gaussian weights as a fraction of the window (0: oldest bar, 1: newest)",
             "sigma": "Sharpness of the weights: their spread is period / sigma"},
    "kama": {"fast": "Period of the fastest smoothing constant, 2 / (fast + 1)",
             "slow": "Period of the slowest smoothing constant, 2 / (slow + 1)"},
    "linreg": {"offset": "Bar of the window the fitted line is read at, counted from its oldest bar"},
    "mass_index": {"emaPeriod": "Length of the single and the double EMA of the high-low range",
                   "miPeriod": "Bars of the moving sum of the EMA ratio"},
    "random_index": {"rPeriod": "Bars of the high-low range the close is placed in"},
    "super_trend": {"multiplier": "Band distance from the mid-price in average true ranges"},
    "annualized_volatility": {"periods": "Periods per year: the deviation is scaled by its square root"},
    "projection_oscillator": {"smooth": "Length of the EMA of the oscillator"},
    "ttm_squeeze": {"kcPeriod": "Length of the Keltner channel's EMA and true-range average"},
    "anchored_vwap": {"anchorIndex": "Bar the cumulative sums start at"},
    "negative_volume_index": {"start": "Value of the index at the first bar"},
    "volume_profile": {"bins": "Equal-width price bins between the lowest low and the highest high"},
    "volume_surge": {"multiplier": "Multiple of the volume's SMA a volume must exceed"},
    "percentile_linear_interpolation": {"percentage": "Wanted percentile in percent (outside 0 to 100: the extremes)"},
    "percentile_nearest_rank": {"percentage": "Wanted percentile in percent (outside 0 to 100: the extremes)"},
    "value_when": {"occurrence": "Which true bar to take, counting back from the current one (1: the latest)"},
    "cointegration": {"betaPeriod": "Bars of the rolling least-squares hedge ratio"},
    "classify_market_trend": {"trailingPeriodLength": "Bars of the trailing window whose volatility is set "
                                                      "against the whole series'"},
    "cup_and_handle": {"cupDepth": "Least depth of the cup below its rims, as a fraction of the rims' mean",
                       "handleRetracement": "Largest pullback of the handle, as a fraction of the cup's height",
                       "minDuration": "Cup length D in bars: rims within D/2 bars of the bottom, a handle of "
                                      "D/4 + 1 bars; fewer bars give zeros"},
    "double_top": {"tolerance": "Largest difference of the two highs, as a fraction of the first",
                   "minSeparation": "Least bars between the two highs"},
    "double_bottom": {"tolerance": "Largest difference of the two lows, as a fraction of the first",
                      "minSeparation": "Least bars between the two lows"},
    "flags_pennants": {"poleLength": "Bars of the pole", "consolidationBars": "Bars of the pause",
                       "breakoutThreshold": "Fraction by which a close must clear the pause"},
    "head_and_shoulders": {"minDistance": "Least bars between each shoulder and the head",
                           "tolerance": "Largest difference of the shoulders, as a fraction of their mean",
                           "deviation": "Threshold of the zig-zag filter the highs and lows pass first (0: none)"},
    "stars": {"bodyRatioThreshold": "Largest star body, as a fraction of the first candle's body",
              "gapThreshold": "Gap of the star's body beyond the first candle's range, as a fraction of it"},
    "triangles": {"minPoints": "Swing highs and swing lows each line is fitted through",
                  "tolerance": "Largest slope of a flat line",
                  "convergenceTolerance": "Least slope of the sloping line"},
    "wedges": {"minPoints": "Swing highs and swing lows each line is fitted through (below 2: 2)",
               "slopeTolerance": "Least slope of both lines, relative to the mean fitted price",
               "lookback": "Bars of the trailing window the lines are fitted to"},
    "break_of_structure": {"mode": "\"horizontal\", \"trendline\" or \"either\" in any letter case; any other "
                                   "text is horizontal",
                           "trendlinePoints": "Swing points the trendline is fitted through"},
    "power_of_three": {"accumulationPeriod": "Bars of the accumulation range",
                       "accumulationThreshold": "Largest height of the accumulation range, as a fraction of its "
                                                "mid-price",
                       "manipulationThreshold": "Least dip (or rise) beyond the range in the manipulation window, "
                                                "as a fraction of the range's edge",
                       "manipulationBars": "Bars of the manipulation window"},
}

# Keys a strategy reads and checks but whose value its computation never
# looks at (the tests change each and find the same result).
NO_EFFECT = {
    "value_strategy": ("enableTimeBasedExit", "maxHoldBars"),
    "cash_burn_runway_strategy": ("minRunwayMonths", "minCashToBurnRatio"),
    "ev_revenue_multiples_strategy": ("revenueGrowthThreshold",),
    "interest_coverage_buffer_strategy": ("bufferMultiplier",),
    "normal_pe_future_fair_value_strategy": ("earningsGrowthThreshold",),
    "price_to_owner_earnings_strategy": ("ownerEarningsThreshold",),
    "cash_conversion_cycle_analysis_strategy": ("improvingPeriods",),
    "ebitda_growth_vs_competition_strategy": ("period",),
    "ebitda_margin_strategy": ("increasingPeriods",),
    "expense_surprise_detector_strategy": ("expenseBeatThreshold",),
    "five_year_margin_expansion_strategy": ("periods",),
    "gross_profit_analysis_strategy": ("stabilityPeriod", "variance"),
    "operating_cashflow_analysis_strategy": ("growthPeriods",),
    "operating_leverage_trend_strategy": ("improvingPeriods",),
    "operating_margin_strategy": ("increasingPeriods",),
    "quality_strategy": ("periods",),
    "revenue_assets_efficiency_strategy": ("improvingPeriods",),
    "revenue_per_employee_strategy": ("improvingPeriods",),
    "roic_durability_sweep_strategy": ("volatilityThreshold", "trendThreshold"),
    "earnings_growth_vs_competition_strategy": ("period",),
    "revenue_growth_analysis_strategy": ("cagrPeriod",),
    "qoq_revenue_momentum_strategy": ("acceleratingPeriods",),
    "revenue_growth_vs_competition_strategy": ("period",),
    "revenue_volatility_score_strategy": ("maxVolatility", "periods"),
    "seasonality_index_revenue_strategy": ("minQuarters",),
    "management_earnings_call_tone_analysis_strategy": ("confidenceThreshold",),
    "earnings_call_revenue_analysis_strategy": ("revenueGuidanceBeat",),
    "high_yield_reit_strategy": ("minDividendGrowth", "dividendGrowthYears", "exitPriceToAffoThreshold"),
    "dividend_growth_consistency_strategy": ("minYearsConsistent",),
    "multi_factor_strategy": ("rebalanceInterval",),
    "risk_parity_strategy": ("riskTarget",),
    "dual_momentum_strategy": ("riskFreeRate",),
    "margin_of_safety_target_price_strategy": ("momentumPeriod",),
}
NO_EFFECT_TEXT = "Read and checked; its value has no effect on the result"

# The meaning of a fundamental, blended or portfolio strategy's own keys, as
# its computation uses them (a criterion holds when the figure is present
# and the comparison holds).
STRATEGY_MEANINGS = {
    "value_strategy": {"peThreshold": "A factor value (P/E) gives 1 when above 0 and below this"},
    "quality_strategy": {"roeThreshold": "A factor value (ROE) gives 1 when above this"},
    "margin_of_safety_target_price_strategy": {"upsideThreshold": "(analyst target - close) / close must exceed "
                                                                  "this"},
    "top_quartile_strategy": {"metrics": "Names of figures (revenue, net_income, operating_cash_flow, eps); a "
                                         "filing gives 1 when at least half of the names, rounded up, are figures "
                                         "above 0 (other names never hold)"},
    "classic_value_strategy": {"quartile": "Quartile of the positive values whose cut-off a value must not exceed "
                                           "(4 or more: every positive value)"},
    "free_cash_flow_analysis_strategy": {"fcfMarginThreshold": "Least free cash flow / revenue",
                                         "fcfYieldThreshold": "Least free cash flow yield"},
    "wacc_vs_roic_spread_strategy": {"minRoic": "Least return on invested capital",
                                     "minSpread": "Least return on invested capital minus the cost of capital"},
    "ev_ebitda_fair_value_strategy": {"evEbitdaThreshold": "EV / EBITDA must stay below this (and above 0)",
                                      "ebitdaMarginThreshold": "Least EBITDA margin"},
    "debt_ebitdar_stress_test_strategy": {"maxDebtEbitdar": "Largest debt / EBITDAR",
                                          "stressEbitdarReduction": "Fraction EBITDAR is cut by in the stress case"},
    "ev_fcf_10yr_band_strategy": {"maxEvFcf": "EV / free cash flow must stay below this (and above 0)",
                                  "fcfThreshold": "Least free cash flow"},
    "ev_revenue_multiples_strategy": {"evRevenueThreshold": "EV / revenue must stay below this (and above 0)"},
    "ev_sales_fair_value_strategy": {"evSalesThreshold": "EV / sales must stay below this (and above 0)",
                                     "salesGrowthThreshold": "Revenue must exceed costs times 1 + this"},
    "price_sales_fair_value_strategy": {"psThreshold": "Price / sales must stay below this (and above 0)",
                                        "salesGrowthThreshold": "Revenue must exceed costs times 1 + this"},
    "interest_coverage_buffer_strategy": {"minInterestCoverage": "Least interest coverage"},
    "net_cash_position_toggle_strategy": {"minNetCash": "Least cash minus total debt",
                                          "maxDebtToEquity": "Largest total liabilities / equity (the other way "
                                                             "to pass the first criterion)"},
    "normal_pe_future_fair_value_strategy": {"maxForwardPe": "P/E must stay below this (and above 0)"},
    "ocf_coverage_dividends_strategy": {"minCoverageRatio": "Least operating cash flow / dividends paid",
                                        "dividendYieldThreshold": "Least dividend yield"},
    "price_to_owner_earnings_strategy": {"maxPriceToOwnerEarnings": "Price / owner earnings must stay below this"},
    "quick_ratio_stress_test_strategy": {"minQuickRatio": "Least quick ratio",
                                         "stressReduction": "Fraction the quick assets are cut by in the stress case"},
    "return_of_capital_vs_growth_strategy": {"maxPayoutRatio": "Largest dividends paid / net income",
                                             "minDividendYield": "Least dividend yield"},
    "working_capital_health_strategy": {"minCurrentRatio": "Least current assets / current liabilities",
                                        "minWorkingCapitalToAssets": "Least working capital / total assets"},
    "intrinsic_value_multi_metric_strategy": {"marginOfSafety": "The close must be below the DCF value times "
                                                                "1 - this",
                                              "minIntrinsicValue": "Least DCF value"},
    "capex_discipline_strategy": {"maxCapexToRevenue": "Largest capital expenditure / revenue",
                                  "capexEfficiencyThreshold": "Least net income / capital expenditure"},
    "cash_conversion_cycle_analysis_strategy": {"cccThreshold": "Cash conversion cycle must be below this"},
    "cash_conversion_cycle_check_strategy": {"maxCashConversionCycle": "Cash conversion cycle must be below this",
                                             "minImprovement": "Least fall of the cycle since the previous filing"},
    "dupont_roe_strategy": {"minRoe": "Least return on equity", "minNetMargin": "Least net margin",
                            "minAssetTurnover": "Least asset turnover",
                            "maxEquityMultiplier": "Equity multiplier (1 + leverage) must be below this"},
    "earnings_quality_analysis_strategy": {"sloanMaxRatio": "Largest accruals / total assets",
                                           "cashFlowCoverage": "Least operating cash flow / net income"},
    "ebitda_growth_vs_competition_strategy": {"growthPremium": "Least EBITDA margin (else operating margin)"},
    "ebitda_margin_strategy": {"marginThreshold": "Least EBITDA margin (else operating margin)"},
    "eps_vs_fcf_divergence_strategy": {"maxDivergence": "Largest |EPS - free cash flow per share| / EPS",
                                       "fcfThreshold": "Least free cash flow per share"},
    "expense_surprise_detector_strategy": {"marginExpansionThreshold": "Least operating margin and least net margin"},
    "five_year_margin_expansion_strategy": {"marginExpansionThreshold": "Net margin must exceed this"},
    "gross_profit_analysis_strategy": {"marginThreshold": "Least gross margin"},
    "operating_cashflow_analysis_strategy": {"ocfMarginThreshold": "Least operating cash flow / revenue"},
    "operating_leverage_trend_strategy": {"minOperatingLeverage": "Least costs and expenses / revenue"},
    "operating_margin_strategy": {"marginThreshold": "Least operating margin"},
    "return_on_capital_strategy": {"roeThreshold": "Least return on equity", "roaThreshold": "Least return on assets",
                                   "roicThreshold": "Least operating income / invested capital"},
    "revenue_assets_efficiency_strategy": {"revenueToAssetsThreshold": "Least revenue / total assets"},
    "revenue_diversification_proxy_strategy": {"maxRevenueConcentration": "Market cap must exceed this",
                                               "minCustomerCount": "Total assets must exceed this"},
    "revenue_per_employee_strategy": {"revenuePerEmployeeThreshold": "Revenue must exceed this"},
    "rnd_intensity_tracker_strategy": {"minRndIntensity": "Lower end of the band R&D / revenue must lie in",
                                       "maxRndIntensity": "Upper end of the band R&D / revenue must lie in"},
    "roic_durability_sweep_strategy": {"minRoicThreshold": "Least operating income / invested capital"},
    "working_capital_efficiency_strategy": {"currentRatioThreshold": "Least current ratio",
                                            "workingCapitalThreshold": "Least working capital",
                                            "turnoverThreshold": "Least revenue / working capital"},
    "peg_strategy": {"maxPegRatio": "A factor value (PEG) gives 1 when above 0 and below this"},
    "altman_z_score_strategy": {"zScoreThreshold": "A factor value (Z-score) gives 1 when above this"},
    "piotroski_strategy": {"fScoreThreshold": "A factor value (F-score) gives 1 when at least this"},
    "earnings_growth_vs_competition_strategy": {"growthPremium": "EPS must exceed this"},
    "revenue_growth_analysis_strategy": {"yoyThreshold": "Revenue must exceed this many millions",
                                         "cagrThreshold": "Operating income must exceed this many millions"},
    "sustainable_growth_rate_strategy": {"minSgr": "Return on equity times the retained share of earnings must "
                                                   "exceed this",
                                         "actualGrowthThreshold": "EPS must exceed this"},
    "earnings_reinvestment_rate_strategy": {"minReinvestmentRate": "Retained share of earnings must exceed this",
                                            "roeThreshold": "Least return on equity"},
    "qoq_revenue_momentum_strategy": {"minQtrGrowth": "Revenue must exceed this many millions"},
    "revenue_growth_vs_competitors_strategy": {"growthPremium": "Revenue must exceed this many millions"},
    "revenue_growth_vs_competition_strategy": {"growthPremium": "Revenue must exceed this many millions"},
    "seasonality_index_revenue_strategy": {"maxSeasonalityIndex": "Revenue must exceed this many millions"},
    "management_earnings_call_tone_analysis_strategy": {"toneThreshold": "Operating cash flow must exceed this "
                                                                         "many millions"},
    "earnings_call_revenue_analysis_strategy": {"revenueSentimentThreshold": "Net income must exceed this many "
                                                                             "millions"},
    "high_yield_reit_strategy": {"priceToAffoThreshold": "Price per share / AFFO per share must be below this",
                                 "minDividendYield": "Least dividend yield",
                                 "maxAffoPayoutRatio": "FFO payout ratio must be below this"},
    "dividend_strategy": {"payoutRatioMax": "Largest payout ratio", "minShareholderYield": "Least shareholder yield"},
    "dividend_growth_consistency_strategy": {"minAvgGrowthRate": "Least dividend growth rate"},
    "solvency_strategy": {"maxDebtToAssets": "Total liabilities / total assets must be below this",
                          "minInterestCoverage": "Least interest coverage"},
    "magic_formula_strategy": {"earningsYieldThreshold": "Least earnings yield",
                               "returnOnCapitalThreshold": "Least return on capital"},
    "joel_greenblatt_strategy": {"earningsYieldThreshold": "Least earnings yield",
                                 "returnOnCapitalThreshold": "Least return on capital"},
    "growth_investing_suite_strategy": {"threshold": "Least share of the five growth tests that hold"},
    "quality_investing_suite_strategy": {"threshold": "Least share of the three quality tests that hold"},
    "value_investing_suite_strategy": {"threshold": "Least share of the four value tests that hold"},
    "multi_factor_suite_strategy": {"valueWeight": "Weight of the value score", "growthWeight": "Weight of the "
                                    "growth score", "qualityWeight": "Weight of the quality score",
                                    "threshold": "The weighted score must exceed this"},
    "qarp_strategy": {"roeThreshold": "Return on equity as of the bar must exceed this",
                      "deThreshold": "Debt / equity as of the bar must be below this",
                      "peThreshold": "P/E as of the bar must be below this",
                      "donchianPeriod": "Bars of the Donchian channel the entry breaks out of"},
    "composite_value_momentum_strategy": {"peThreshold": "P/E as of the bar must be below this",
                                          "rsiThreshold": "RSI must be above this", "rsiPeriod": "Bars of the RSI",
                                          "maFastPeriod": "Bars of the fast SMA",
                                          "maSlowPeriod": "Bars of the slow SMA"},
    "velmora_value_momentum_strategy": {"peThreshold": "P/E as of the bar must be below this",
                                        "smaPeriod": "Bars of the SMA"},
    "growth_quality_strategy": {"minEpsGrowth": "EPS growth as of the bar must exceed this",
                                "minRoe": "Return on equity as of the bar must exceed this",
                                "minRsi": "RSI must be above this", "rsiPeriod": "Bars of the RSI"},
    "value_momentum_pattern_strategy": {"pfcfThreshold": "Price / free cash flow as of the bar must be below this",
                                        "patternMinDistance": "Least bars between each shoulder and the head",
                                        "patternTolerance": "Largest difference of the shoulders, as a fraction "
                                                            "of their mean"},
    "multi_factor_value_strategy": {"pfcfThreshold": "Price / free cash flow below this counts one factor",
                                    "peThreshold": "P/E below this counts one factor",
                                    "pbThreshold": "Price / book below this counts one factor",
                                    "superTrendPeriod": "Bars of the SuperTrend's true-range average",
                                    "superTrendMultiplier": "SuperTrend band distance in average true ranges",
                                    "requiredFactors": "Factors that must count for a 1"},
    "alternative_data_strategy": {"exchangeThreshold": "Exchange flow momentum must exceed this",
                                  "exchangePeriod": "Days of the exchange flow momentum",
                                  "oddsThreshold": "Odds momentum must exceed this",
                                  "oddsPeriod": "Samples of the odds momentum"},
    "event_driven_strategy": {"oddsThreshold": "Odds as of the bar must exceed this",
                              "smaPeriod": "Bars of the SMA the close must be above"},
    "on_chain_confirmation_strategy": {"fastEma": "Bars of the fast EMA", "slowEma": "Bars of the slow EMA",
                                       "netflowThreshold": "Exchange net flow as of the bar must be below minus this"},
    "multi_factor_strategy": {"topPercentile": "Share of the rows, best scores first, that get equal weights "
                                               "(at least one row)",
                              "valueWeight": "Weight of the value z-score", "qualityWeight": "Weight of the quality "
                              "z-score", "momentumWeight": "Weight of the momentum z-score"},
    "risk_parity_strategy": {"volatilityPeriod": "Latest prices of each row its volatility is measured over"},
    "dual_momentum_strategy": {"momentumPeriod": "Prices back each row's momentum is measured from"},
}

# The meaning of a technical strategy's own keys, as its run uses them.
TECHNICAL_MEANINGS = {
    "z_score_breakout": {"meanPeriod": "Bars of the SMA the z-score is taken from",
                         "stdPeriod": "Bars of the deviation the z-score is scaled by",
                         "threshold": "Z-score crossed upwards (buy) or its negative crossed downwards (sell)"},
    "z_score_reversion": {"threshold": "Z-score below minus this buys, above this sells"},
    "parabolic_sar": {"step": "Acceleration factor increment", "maxStep": "Maximum acceleration factor"},
    "standard_deviation": {"threshold": "Standard deviation below this buys, above it sells"},
    "variance_stop": {"multiplier": "Variance below this buys, above it sells"},
    "volatility_adjusted": {"targetVolatility": "Annualized volatility below this buys, above it sells"},
    "atr_threshold": {"multiplier": "A bar range below this many ATRs buys, above it sells"},
    "atr_volatility_threshold": {"volatilityThreshold": "ATR below this buys, above it sells"},
    "mad_reversion": {"deviationMultiplier": "Deviations from the SMA beyond which a close buys (below) or sells "
                                             "(above)"},
    "vwap_breakout": {"breakoutThreshold": "Fraction above the VWAP a close must cross to buy"},
    "vwap_reversion": {"deviationThreshold": "Fraction away from the VWAP a close must cross"},
    "percent_rank_ranking": {"entryPercentile": "Percent rank crossed upwards to buy",
                             "exitPercentile": "Percent rank crossed downwards to sell"},
    "cointegration_pair_trading": {"betaPeriod": "Bars of the rolling least-squares hedge ratio",
                                   "entryThreshold": "Spread z-score falling through minus this buys, rising "
                                                     "through this sells"},
    "wma_confirmation": {"threshold": "Change of the WMA per bar, in price units, above which it buys (below "
                                      "its negative, sells)"},
    # Trend.
    "adx": {"trendThreshold": "ADX level: rising through it buys when +DI is above -DI and sells when below; "
                              "falling back through it sells"},
    "dmi": {"adxThreshold": "ADX level: rising through it buys when +DI is above -DI, sells when below",
            "periodDi": NO_EFFECT_TEXT + " beyond its range check: the directional indicators take periodAdx"},
    "alma_crossover": {"offset": "Centre of both ALMAs' Gaussian weights as a fraction of the window (0: oldest bar, "
                                 "1: newest); their sigma is 6"},
    "alma_hma_divergence": {"offset": "Centre of the ALMA's Gaussian weights as a fraction of the window (0: oldest "
                                      "bar, 1: newest); its sigma is 6",
                            "divergenceThreshold": "ALMA minus HMA, in price units, above which a bar buys (below "
                                                   "its negative, sells)"},
    "fibonacci_retracement": {"fibLevel": "Level the close is compared with as a price, not scaled to the price "
                                          "range: a close above it buys, below it sells"},
    "kdj": {"period1": "Bars of %D, the SMA of %K (J = 3K - 2D); also lengthens the warm-up",
            "period2": NO_EFFECT_TEXT + " beyond its range check"},
    "larsson": {"useConsolidatingFilter": "Above 0: bars in a narrow range give no signal; 0 or below: no filter",
                "consolidatingLookback": "Bars, ending at the current one, whose high-low range the filter measures "
                                         "(negative: no filter; 0: every bar is silenced)",
                "consolidatingThresholdPct": "Largest (highest high - lowest low) / close of that window at which "
                                             "a bar counts as consolidating; a fraction (0.02: 2%)",
                "signalOffset": "Bars from the current one to the bar whose Larsson state it takes (negative: an "
                                "earlier bar, held within the series; a later bar is refused)"},
    "lin_reg_channel": {"offset": "Bar of the window the fitted line is read at, counted from its oldest bar (period "
                                  "- 1: the current bar); negative reads at 0, fractions are cut toward zero"},
    "lin_reg_slope": {"adxThreshold": "ADX level the trend must exceed for any signal",
                      "slopePeriod": "Bars back the regression value's change is measured over: a rise buys, a "
                                     "fall sells"},
    "pivot_points": {"periodHigh": NO_EFFECT_TEXT, "periodLow": NO_EFFECT_TEXT},
    "sma_vwap_crossover": {"smaPeriod": "Bars of the SMA of the closes that crosses the VWAP",
                           "anchored": "true: the VWAP restarts every sessionLength bars; false: it runs over the "
                                       "trailing vwapPeriod bars",
                           "priceSource": "\"hlc3\": the VWAP averages (high + low + close) / 3; any other text: "
                                          "the closes",
                           "sessionLength": "Bars per VWAP session when anchored (0: one session over the whole "
                                            "input)"},
    "super_trend": {"multiplier": "Band distance from the mid-price in average true ranges"},
    # Momentum.
    "stochastic": {"dPeriod": "Only adds to the bars required (kPeriod + dPeriod + 1; fewer are refused); %D is "
                              "not read"},
    # Volatility.
    "acceleration_bands": {"multiplier": "Widening of the bands: each high and low is scaled by "
                                         "1 +/- multiplier x (high - low) / (high + low)"},
    "opening_range_breakout": {"lookback": "Bars, ending at the current one, whose highest high minus lowest low "
                                           "is measured (earlier bars buy)",
                               "thresholdPct": "Largest range / close, a fraction, at which a bar sells; any wider "
                                               "range buys"},
    "pairs_trading": {"entryThreshold": "When flat, a z-score of the closes below minus this buys (long), above "
                                        "this sells (short)",
                      "exitThreshold": "A long is closed (sell) once the z-score rises above minus this, a short "
                                       "(buy) once it falls below this"},
    # Volume.
    "obv": {"lookbackPeriod": "Bars of each of the two windows compared, the latest and the one before it (lows "
                              "and highs of the closes and of the OBV)"},
    "obv_confirmation": {"obvPeriod": "Bars of the SMA of the on-balance volume that the OBV crosses",
                         "pricePeriod": "Only lengthens the warm-up: no signal before bar max(obvPeriod, "
                                        "pricePeriod)"},
    "volume_price_trend": {"minCriteriaMet": "Criteria a crossing must meet: 1, the crossing alone; 2, also a "
                                             "volume above the mean of the 49 bars before",
                           "vptThreshold": "VPT level, in VPT units: crossing above it buys, crossing below its "
                                           "negative sells"},
    # Statistics.
    "correlation_mean_reversion": {"reversionThreshold": "Rolling correlation below this buys, above 1.5 times "
                                                         "this sells",
                                   "holdingPeriod": NO_EFFECT_TEXT},
    "correlation_pair_trading": {"entryThreshold": "Rolling correlation rising through this buys",
                                 "exitThreshold": "Rolling correlation falling through this sells",
                                 "spreadMethod": NO_EFFECT_TEXT},
    # Composite.
    "adx_rsi_trend_momentum": {"trendThreshold": "ADX level the trend must exceed before the RSI levels signal"},
    "double_top_stochastic_reversal": {"minDistance": "Least bars between the two swing highs (or lows)",
                                       "tolerance": "Largest difference of the two highs (or lows), as a fraction "
                                                    "of the first",
                                       "oversold": NO_EFFECT_TEXT, "overbought": NO_EFFECT_TEXT},
    "macd_stochastic_confirmation": {"dPeriod": "Only adds to the bars required (at least kPeriod + dPeriod + 1; "
                                                "fewer are refused); %D is not read"},
    "flag_pennant_macd_continuation": {"poleLength": "Bars of the pole", "consolidationBars": "Bars of the pause",
                                       "breakoutThreshold": "Fraction by which a close must clear the pause",
                                       "additionalBuffer": NO_EFFECT_TEXT},
    "roc_obv_rsi_momentum": {"obvRocPeriod": "Bars of the rate of change of the on-balance volume: rising with the "
                                             "RSI at or below rsiOversold buys, falling with it at or above "
                                             "rsiOverbought sells"},
    "triangle_rsi_breakout": {"minPoints": "Swing highs and swing lows each line is fitted through",
                              "slopeTolerance": "Largest slope of a flat line, in price per bar (a sloping line "
                                                "needs more than 0.001)"},
    "volume_profile_rsi": {"volumeProfileBins": "Equal-width price bins of the one volume profile over the whole "
                                                "input"},
    "vwap_ema_rsi_trend": {"rsiOversold": NO_EFFECT_TEXT + ": the RSI is compared with 50",
                           "rsiOverbought": NO_EFFECT_TEXT + ": the RSI is compared with 50"},
    "vwap_stochastic_confirmation": {"dPeriod": "Only adds to the bars required (kPeriod + dPeriod): fewer are "
                                                "refused, and no signal comes earlier; %D is not read"},
    # Patterns.
    "broadening_breakout": {"lookback": "Bars of the trailing window whose swing highs and lows the lines are "
                                        "fitted through (fewer than lookback + 5 bars give zeros)",
                            "minPoints": "Least swing highs and least swing lows the window must hold; each line "
                                         "is fitted through all of them",
                            "tolerance": "Least slope of each line, relative to its mean fitted price: the upper "
                                         "rising and the lower falling by more than this"},
    "bump_and_run_reversal": {"lookback": "Bars of the window before a bar, lead-in then bump (fewer than lookback "
                                          "+ 5 bars, or leadInBars + 5 not below lookback, give zeros)",
                              "leadInBars": "First bars of the window, whose closes the lead-in line is fitted to",
                              "minSlope": "Least slope of the lead-in line, either sign, relative to the lead-in's "
                                          "mean close",
                              "bumpThreshold": "Least largest distance of a close after the lead-in from the "
                                               "lead-in line, as a fraction of the lead-in's mean close"},
    "candlestick_reversal": {"pattern": "Pattern to detect: hammer, inverted_hammer, hanging_man, shooting_star, "
                                        "spinning_top, long_legged_doji, dragonfly_doji, gravestone_doji, "
                                        "bullish_harami, bearish_harami, piercing_line, dark_cloud_cover, "
                                        "tweezer_bottom, tweezer_top, three_white_soldiers, three_black_crows, "
                                        "three_inside_up, three_inside_down, three_outside_up, three_outside_down "
                                        "or abandoned_baby; any other text is refused",
                             "bodyRatio": "Largest body / range of the small candle (hammer shapes, dojis, the "
                                          "abandoned baby's middle candle); for the haramis, largest second body "
                                          "as a fraction of the first",
                             "shadowMultiplier": "Least long shadow in bodies (hammer shapes and the long-legged, "
                                                 "dragonfly and gravestone dojis)",
                             "trendBars": "Bars back the prior move of the closes is measured over (hammer shapes "
                                          "and dojis)",
                             "minBodyRatio": "Least body / range of the strong candles (three soldiers or crows, "
                                             "three inside or outside, the abandoned baby's outer candles)",
                             "shadowTolerance": "Largest difference of the two lows (tweezer bottom) or highs "
                                                "(tweezer top), as a fraction of the later one"},
    "channels_breakout": {"lookback": "Bars of the trailing window whose swing highs and lows the lines are fitted "
                                      "through (fewer than lookback + 5 bars give zeros)",
                          "minPoints": "Least swing highs and least swing lows the window must hold; each line is "
                                       "fitted through all of them",
                          "minSlope": "Least slope of both lines in one direction, relative to each line's mean "
                                      "fitted price (rising: a breakout up buys; falling: a breakdown sells)",
                          "parallelismTolerance": "Largest difference of the two relative slopes, as a fraction "
                                                  "of the steeper one"},
    "diamond_reversal": {"lookback": "Bars of the trailing window whose swing highs and lows are split into a "
                                     "widening first half and a narrowing second half (fewer than lookback + 10 "
                                     "bars give zeros)",
                         "minPoints": "Least swing highs and least swing lows in each half of the window",
                         "tolerance": "Least slope of each of the four lines in its direction, relative to its "
                                      "mean fitted price",
                         "breakoutThreshold": "Fraction by which a close must clear the narrowing half's upper "
                                              "line (buy) or lower line (sell)"},
    "double_top_bottom_reversal": {"minDistance": "Least bars between the two swing highs (or lows); fewer than 2 x "
                                                  "minDistance bars give zeros",
                                   "tolerance": "Largest difference of the two highs (or lows), as a fraction of "
                                                "the first"},
    "flags_pennants_continuation": {"additionalBuffer": "Bars the input must hold beyond poleLength + "
                                                        "consolidationBars; shorter inputs give zeros"},
    "head_and_shoulders_reversal": {"minDataLength": "Least bars of the input; shorter inputs give zeros"},
    "island_reversal": {"minIslandBars": "Least bars between the two gaps (the island)",
                        "maxIslandBars": "Most bars between the two gaps (the island)"},
    "rectangle_breakout": {"lookback": "Bars of the trailing window whose swing highs and lows the lines are "
                                       "fitted through",
                           "minPoints": "Least swing highs and least swing lows the window must hold; each line is "
                                        "fitted through all of them",
                           "slopeTolerance": "Largest slope of either line, relative to its mean fitted price",
                           "minSpread": "Least (upper line - lower line) / lower line at the bar",
                           "trendBars": "Bars of the prior trend, ending where the window starts (fewer than "
                                        "lookback + trendBars + 5 bars give zeros)",
                           "minTrend": "Least change of the close over the prior trend, as a fraction: a rise "
                                       "allows the breakout up, a fall the breakdown"},
    "rounding_reversal": {"lookback": "Bars of the window a parabola is fitted to (lookback + 1 closes)",
                          "curvatureTolerance": "Least curvature of the parabola fitted to the window (its square "
                                                "term's coefficient x lookback^2 / mean close): at least this for a "
                                                "bottom, at most minus this for a top"},
    "triangle_breakout": {"minPoints": "Swing highs and swing lows each line is fitted through",
                          "slopeTolerance": "Largest slope of a flat line, in price per bar",
                          "angleTolerance": "Least slope of a sloping line, in price per bar",
                          "minDataLength": "Least bars of the input; shorter inputs give zeros"},
    "triple_top_bottom_reversal": {"minSeparation": "Least bars between consecutive highs (or lows) of the three",
                                   "tolerance": "Largest distance of each of the three highs (or lows) from their "
                                                "mean, as a fraction of it"},
    "wedge_breakout": {"minDataLength": "Least bars of the input; shorter inputs give zeros"},
}

# Technical strategies that hand their keys unchanged to an indicator (by
# its id): a key means what it means there.
TECHNICAL_SAME_AS = {
    "ichimoku": "ichimoku_cloud",
    "kst": "kst",
    "ultimate_oscillator": "ultimate_oscillator",
    "power_of_three": "power_of_three",
    "projection_oscillator": "projection_oscillator",
    "break_of_structure": "break_of_structure",
    "cup_and_handle_breakout": "cup_and_handle",
    "negative_volume_index": "negative_volume_index",
    "head_and_shoulders_reversal": "head_and_shoulders",
    "flags_pennants_continuation": "flags_pennants",
    "elliott_wave_pattern": "elliott_wave",
    "wedge_breakout": "wedges",
}

KIND_TEXT = {
    "u32": "integer",
    "i32": "integer",
    "f64": "number",
    "bool": "boolean",
    "text": "string",
    "f64_list": "list of numbers",
    "text_list": "list of strings",
}
U32_MAX = 4294967295
I32_MIN, I32_MAX = -2147483648, 2147483647


def cell(text):
    """Text made safe for one markdown table cell."""
    return " ".join(str(text).split()).replace("|", "\\|")


def value_text(value):
    """A default parameter value, written the same way on every run."""
    if isinstance(value, bool):
        return "true" if value else "false"
    if value is None:
        return "null"
    if isinstance(value, float):
        return repr(value) if math.isfinite(value) else str(value)
    if isinstance(value, (int, str)):
        return str(value)
    if hasattr(value, "tolist"):  # an empty array stands for an empty list
        return value_text(value.tolist())
    if isinstance(value, (list, tuple)):
        return "[" + ", ".join(value_text(v) for v in value) + "]"
    if isinstance(value, dict):
        return "{" + ", ".join(f"{k}: {value_text(value[k])}" for k in sorted(value)) + "}"
    return str(value)


def snake_key(key):
    """The snake_case name of a camelCase key ("kPeriod" -> "k_period")."""
    return "".join("_" + c.lower() if c.isupper() else c for c in key)


def default_text(row):
    """A row's default as the reference writes it; "none" where it declares none."""
    value = row.get("default")
    if value is None:
        return "none"
    if row["kind"] == "f64" and isinstance(value, int) and not isinstance(value, bool):
        value = float(value)
    return value_text(value)


def range_text(row, name):
    """The values the reader takes for a row, the zero refusal, and what the
    run refuses far out of range."""
    kind = row["kind"]
    text = ""
    if kind == "u32":
        text = f"0 to {U32_MAX}"
        if row.get("positive"):
            text = f"1 to {U32_MAX}; 0 is refused: \"{name} must be greater than zero\""
    elif kind == "i32":
        text = f"{I32_MIN} to {I32_MAX}"
    if row.get("refused"):
        run = "; ".join(f"\"{m}\"" for m in row["refused"])
        text = f"{text}; refused: {run}" if text else f"refused: {run}"
    return text


# ---------------------------------------------------------------------------
# The declarations program.

def program_path(module):
    return Path(module.__file__).resolve().parent / PROGRAM


def load_declarations(module, program=None):
    """The declarations document the program beside `module` prints."""
    program = Path(program) if program else program_path(module)
    if not program.exists():
        raise FileNotFoundError(f"{program} not found: build the module with -DVELMORA_BUILD_TESTS=ON")
    out = subprocess.run([str(program)], check=True, capture_output=True, text=True).stdout
    return json.loads(out)


def parameters_of(module, name):
    """[(parameter name, may be omitted)] from the function's signature text."""
    text = getattr(getattr(module, name), "__text_signature__", None) or "()"
    inner = text.strip()[1:-1].strip()
    out = []
    for part in filter(None, (p.strip() for p in inner.split(","))):
        out.append((part.split("=")[0].strip(), part.endswith("=None")))
    return out


def with_meaning(rows, kind, own=None):
    """The rows, each described by its own text, else by `own` (key: text),
    else by the glossary."""
    own = own or {}
    return [dict(r, description=r.get("description") or own.get(r["key"]) or GLOSSARY[kind].get(r["key"], ""))
            for r in rows]


def indicator_meanings(declarations, indicator_id):
    """{key: meaning} of an indicator's rows (none: {})."""
    for entry in declarations["indicators"]:
        if entry["id"] == indicator_id:
            rows = (entry["config"] or {}).get("fields", []) + (entry["params"] or [])
            own = OWN_MEANINGS.get(indicator_id, {})
            return {**own, **{r["key"]: r["description"] for r in with_meaning(rows, "series", own)}}
    return {}


def function_tables(declarations):
    """{function name: {"config": [row] | None, "positional": {parameter: row}}}."""
    out = {}
    for entry in declarations["indicators"]:
        for name in entry["names"]:
            own = OWN_MEANINGS.get(entry["id"])
            config = with_meaning(entry["config"]["fields"], "series", own) if entry["config"] else None
            positional = {snake_key(r["key"]): r for r in with_meaning(entry["params"] or [], "series", own)}
            out[name] = {"config": config, "positional": positional}
    for entry in declarations["fundamental_strategies"]:
        own = {key: NO_EFFECT_TEXT for key in NO_EFFECT.get(entry["function"], ())}
        own.update(STRATEGY_MEANINGS.get(entry["function"], {}))
        out[entry["function"]] = {"config": with_meaning(entry["fields"], "filings", own), "positional": {}}
    for entry in declarations["positional"]:
        table = out.setdefault(entry["function"], {"config": None, "positional": {}})
        own = OWN_MEANINGS.get(entry["function"])
        table["positional"].update({r["key"]: r for r in with_meaning(entry["params"], "series", own)})
    return out


def piotroski_threshold(declarations):
    for entry in declarations["fundamental_strategies"]:
        if entry["function"] == "piotroski_strategy":
            return next(default_text(r) for r in entry["fields"] if r["key"] == "fScoreThreshold")
    raise KeyError("piotroski_strategy")


# ---------------------------------------------------------------------------
# The text.

def signature(module, name):
    function = getattr(module, name)
    text = getattr(function, "__text_signature__", None)
    if text is None:
        doc = (function.__doc__ or "").strip().splitlines()
        return doc[0] if doc and doc[0].startswith(name + "(") else f"{name}(...)"
    return name + text


def first_paragraph(doc):
    return " ".join((doc or "").strip().split("\n\n")[0].split())


def classify(module):
    """(section title, [(name, description)]) in the order of `__all__`."""
    indicators = module.get_indicator_registry()["indicators"]
    factors = module.get_factor_registry()["factors"]
    sections = {}
    order = []

    def add(title, name, description):
        if title not in sections:
            sections[title] = []
            order.append(title)
        sections[title].append((name, description))

    for name in module.__all__:
        doc = first_paragraph(getattr(module, name).__doc__)
        if name.startswith("calculate_") and name.endswith("warmup"):
            add("Warm-up calculators", name, doc or "Warm-up length of the indicator")
        elif name in indicators:
            entry = indicators[name]
            add(f"Indicators: {entry['category']}", name, f"{entry['name']}. {entry['description']}")
        elif name in factors:
            entry = factors[name]
            prices = " Takes price records too." if entry.get("needs_prices") else ""
            add(f"Factors: {entry['category']}", name, f"{entry['name']}. {entry['description']}{prices}")
        elif name in FRAME_NOTES:
            title = "Technical strategy run and registry queries"
            if name.startswith("strategy_"):
                title = "Strategy metadata"
            add(title, name, FRAME_NOTES[name])
        else:
            try:
                entry = module.strategy_metadata(name)
            except (ValueError, TypeError):
                add("Other functions", name, doc)
                continue
            title = ("Blended and portfolio strategies" if entry["category"] == "velmora"
                     else f"{entry['category'].capitalize()} strategies")
            add(title, name, f"{entry['name']}. {entry['description']}")
    return [(title, sections[title]) for title in order]


def anchor(title):
    kept = "".join(c for c in title.lower() if c.isalnum() or c in " -_")
    return kept.replace(" ", "-")


def key_table(rows, header, name_of):
    lines = [f"| {header} | type | default | accepted | meaning |", "|---|---|---|---|---|"]
    for row in rows:
        name = name_of(row)
        lines.append(f"| `{row['key'] if header == 'config key' else name}` | {KIND_TEXT[row['kind']]} | "
                     f"{cell(default_text(row))} | {cell(range_text(row, snake_key(row['key'])))} | "
                     f"{cell(row.get('description') or '')} |")
    return lines


def function_block(module, name, description, tables, notes):
    lines = [f"### `{signature(module, name)}`", "", description.rstrip(".") + ".", ""]
    extra = []
    if name in WARMUP_FORMULAS:
        extra.append(f"The number is the bars the indicator's value needs to settle: "
                     f"{WARMUP_FORMULAS[name][0]}, capped at {U32_MAX}. It is not the index of the "
                     f"indicator's first value, which may come earlier.")
    if name in notes:
        extra.append(notes[name])
    non_finite = non_finite_text(non_finite_policy(module, name))
    if non_finite:
        extra.append(non_finite)
    if extra:
        lines += [" ".join(extra), ""]
    table = tables.get(name)
    omitted = [p for p, optional in parameters_of(module, name) if optional and p != "config"]
    positional = [dict(table["positional"][p], key=p) for p in omitted if table and p in table["positional"]]
    for row in positional:
        if (name, row["key"]) in DEFAULT_RULES:
            row["default"] = DEFAULT_RULES[(name, row["key"])]
        row["refused"] = refusal_of(lambda v: probe_call(module, name, **{row["key"]: v}), row)
    if positional:
        lines += ["Positional parameters (None or omitted: the default):", ""]
        lines += key_table(positional, "parameter", lambda r: r["key"])
        lines.append("")
    if table and table["config"]:
        config = [dict(r, refused=refusal_of(lambda v: probe_call(module, name, config={r["key"]: v}), r))
                  for r in table["config"]]
        lines += ["Config keys (None or absent: the default):", ""]
        lines += key_table(config, "config key", lambda r: r["key"])
        lines.append("")
    return lines


def factor_dates(module, name):
    factors = module.get_factor_registry()["factors"]
    if name not in factors:
        return None
    if name in NO_POINTS:
        return None
    if name in PERIOD_DATED_FACTORS:
        return "Each point is dated by the filing's period `date`."
    params = [p for p, _ in parameters_of(module, name)]
    if params and params[0] == "fundamentals":
        return "Each point is dated by the filing's `filing_date`."
    return None


# ---------------------------------------------------------------------------
# Probes: module functions called on small fixed inputs (no randomness), one
# valid argument per parameter name.

def probe_filing(i, **data):
    """A filing of company AAA, period `date` i thousand, filed 7 later."""
    base = {"revenue": 100.0 + i, "net_income": 10.0 + i % 3, "total_assets": 500.0, "total_liabilities": 200.0 - i,
            "operating_cash_flow": 12.0 + i % 5, "eps": 1.0 + 0.1 * i, "market_cap": 1000.0 + 10 * i,
            "shares_outstanding": 100.0, "total_equity": 300.0 + i}
    base.update(data)
    return {"symbol": "AAA", "date": 1000.0 * i, "filing_date": 1000.0 * i + 7.0, "period": f"Q{i % 4 + 1}",
            "data": base}


def probe_data():
    """{"series", "bars", "matrix", "arguments": {parameter name: value}}."""
    import numpy as np
    n = 80
    series = np.array([100.0 + 10.0 * math.sin(i / 7.0) + 0.05 * i for i in range(n)])
    bars = [{"time": float(i), "open": v, "high": v + 1.0, "low": v - 1.0, "close": v, "volume": 1000.0}
            for i, v in enumerate(series.tolist())]
    scores = [{"symbol": "AAA", "date": 0.0, "value": 1.0}]
    arguments = {
        **{name: series for name in ("values", "closes", "closings", "opens", "values1", "values2", "source")},
        "highs": series + 1.0,
        "lows": series - 1.0,
        "volumes": np.full(n, 1000.0),
        "condition": (np.arange(n) % 3 == 0).astype(float),
        "returns": np.diff(np.log(series)),
        "bb": {"upper": series + 2.0, "middle": series, "lower": series - 2.0},
        "config": None,
        "market_data": bars,
        "points": [probe_filing(i) for i in range(4)],
        "fundamentals": [probe_filing(i) for i in range(4)],
        "factors": scores,
        "value_factors": scores,
        "quality_factors": scores,
        "momentum_factors": scores,
        "on_chain_data": [{"metric": "activeAddresses", "time": 86400000.0 * i, "value": 100.0 + i}
                          for i in range(40)],
        "prediction_data": [{"market_id": "m", "time": float(i), "price": 0.5 + 0.01 * i, "volume": 1.0}
                            for i in range(10)],
    }
    return {"series": series, "bars": bars, "matrix": [[v, v * 1.01] for v in series.tolist()],
            "arguments": arguments}


_PROBE = {}


def probe_call(module, name, **given):
    """The function called with one valid argument per parameter (`given`
    overriding by name, None for the other optional ones); a list of bars or
    a matrix where a series is not what a parameter takes."""
    if not _PROBE:
        _PROBE.update(probe_data())
    params = parameters_of(module, name)
    series = _PROBE["series"]
    args = {p: given[p] if p in given else None if optional else _PROBE["arguments"].get(p, series)
            for p, optional in params}
    forms = {p: [_PROBE["bars"], _PROBE["matrix"], series, 3, 0.05] for p, _ in params if p not in given}
    culprit = None
    while True:
        try:
            result = getattr(module, name)(*args.values())
            _PROBE["last"] = dict(args)
            return result
        except (TypeError, ValueError) as e:
            # The refusal names the parameter, or is a conversion failure of
            # the form just tried.
            text = " ".join([str(e), *getattr(e, "__notes__", [])])
            named = next((p for p in forms if f"'{p}'" in text or f"invalid {p}" in text), None)
            culprit = named or (culprit if isinstance(e, TypeError) else None)
            if culprit is None or not forms[culprit]:
                raise
            args[culprit] = forms[culprit].pop(0)


def probe_arguments(module, name):
    """A valid call's arguments by parameter name (probe_call's), None when
    there is none."""
    try:
        probe_call(module, name)
    except (TypeError, ValueError):
        return None
    return dict(_PROBE["last"])


# Bars every probe of a technical strategy runs on: long enough for every
# strategy's defaults.
PROBE_BARS = 400


def probe_input(reads):
    closes = [100.0 + 10.0 * math.sin(i / 7.0) + 0.05 * i for i in range(PROBE_BARS)]
    series = {"closes": closes, "opens": [c + 0.3 for c in closes], "highs": [c + 1.5 for c in closes],
              "lows": [c - 1.5 for c in closes], "volumes": [1000.0 + (i * 37) % 101 for i in range(PROBE_BARS)],
              "timestamps": [60000.0 * i for i in range(PROBE_BARS)]}
    import numpy
    return {name: numpy.array(series[name]) for name in reads}


EXTREMES = {"u32": (U32_MAX, 0), "i32": (I32_MAX, I32_MIN), "f64": (1e12, -1e12)}


def refusal_of(call, row):
    """The refusals `call(value)` answers for the extremes of the row's kind
    that are refusals of the value (not of the input's length, say), in
    order, without the zero refusal the row declares."""
    declared = f"{snake_key(row['key'])} must be greater than zero" if row.get("positive") else None
    messages = []
    for value in EXTREMES.get(row["kind"], ()):
        try:
            call(value)
        except ValueError as e:
            text = str(e)
            if (("must be" in text or "out of range" in text) and "secondCloses" not in text
                    and "data points" not in text and text != declared and text not in messages):
                messages.append(text)
        except (TypeError, OverflowError, MemoryError):
            pass
    return messages


NON_FINITE = "Input contains a non-finite value (NaN or Infinity)"


def non_finite_policy(module, name):
    """{"nan": refused, "inf": refused} for an indicator function: whether a
    call refuses the value at the middle of any one of its input series (the
    array parameters of a valid call), with the module's non-finite
    message; None for a function that takes no such series."""
    import numpy as np
    if name not in module.get_indicator_registry()["indicators"]:
        return None
    try:
        probe_call(module, name)
    except (TypeError, ValueError):
        return None  # no valid call to compare with
    def spoiled(value, bad):
        values = np.array(value, dtype=float)
        values[len(values) // 2] = bad
        return values

    # Each series as (parameter, key of a dict of series or None).
    used = _PROBE["last"]
    series = [(p, None) for p, v in used.items() if isinstance(v, np.ndarray) and v.ndim == 1 and p != "condition"]
    series += [(p, k) for p, v in used.items() if isinstance(v, dict)
               for k, line in v.items() if isinstance(line, np.ndarray) and line.ndim == 1]
    if not series:
        return None
    policy = {}
    for label, bad in (("nan", math.nan), ("inf", math.inf)):
        refused = False
        for p, key in series:
            value = spoiled(used[p], bad) if key is None else {**used[p], key: spoiled(used[p][key], bad)}
            try:
                probe_call(module, name, **{p: value})
            except (TypeError, ValueError) as e:
                refused = refused or str(e) == NON_FINITE
        policy[label] = refused
    return policy


def non_finite_text(policy):
    if policy is None:
        return None
    if policy["nan"] and policy["inf"]:
        return f"NaN or infinity in an input series is refused: ValueError \"{NON_FINITE}\"."
    if not policy["nan"] and not policy["inf"]:
        return "NaN and infinity in an input series are accepted and carried as the formula carries them."
    taken, refused = ("NaN", "infinity") if policy["inf"] else ("infinity", "NaN")
    return f"{taken} in an input series is accepted; {refused} is refused: ValueError \"{NON_FINITE}\"."


def runtime_refusals(module, entry):
    """{key: [message]}: what the strategy's run says of a number far out of
    any sensible range (the largest and the smallest value of the key's kind,
    each alone, over PROBE_BARS bars), where it refuses the value itself."""
    data = probe_input(entry["reads"])
    out = {}
    for row in entry["fields"]:
        messages = refusal_of(lambda v: module.run_strategy(entry["id"], data, {row["key"]: v}), row)
        if messages:
            out[row["key"]] = messages
    return out


def render(module, declarations):
    sections = classify(module)
    strategies = module.get_strategy_registry()["strategies"]
    tables = function_tables(declarations)
    threshold = piotroski_threshold(declarations)
    notes = {k: v.format(piotroski_threshold=threshold) for k, v in NOTES.items()}
    for title, rows in sections:
        for name, _ in rows:
            dated = factor_dates(module, name)
            if dated:
                notes[name] = dated + (" " + notes[name] if name in notes else "")
    technical = {entry["id"]: entry for entry in declarations["technical_strategies"]}
    ahead = causality.looking_ahead(module, probe_arguments)
    for kind, name in sorted(ahead):
        if kind == "function":
            notes[name] = (notes[name] + " " if name in notes else "") + causality.lookahead_line(kind, name)
    total = len(module.__all__)
    lines = [
        "# velmora function reference",
        "",
        f"Generated from the module and the declarations the module is built from, by "
        f"`scripts/gen_reference.py`; do not edit by hand (regenerate with `{REGENERATE}`).",
        "",
        f"The module has {total} functions, listed here in the order of `velmora.__all__` within "
        "each family. A signature shows the parameter names; pass arguments by position. A parameter "
        "written `=None` may be omitted or None: it then takes the default its table gives. `config` "
        "is a dict (None: every key at its default); its keys are camelCase and may be written in "
        "snake_case as well; a key the function does not know is refused. \"accepted\" gives the values "
        "the reader takes for an integer (others are refused) and the zero refusal where one is "
        "declared, and then the refusal a call answers for a value far out of range (the largest and the "
        "smallest of the key's kind, given alone, on a small valid input; a technical strategy over 400 bars), "
        "where it refuses that value; other values may be refused too. A default of none means the "
        "key stays unset unless given, and the function then applies its own rule (a pattern's "
        "own ratio, say). Descriptions come from the module's registries (indicator registry, factor registry, "
        "`strategy_metadata`). The technical strategies, run by id through `run_strategy`, are listed "
        "after the functions.",
        "",
        "## Contents",
        "",
    ]
    for title, rows in sections:
        lines.append(f"- [{title}](#{anchor(title)}) ({len(rows)})")
    tech = "Technical strategies (run_strategy ids)"
    lines.append(f"- [{tech}](#{anchor(tech)}) ({len(strategies)})")
    lines.append("")
    for title, rows in sections:
        lines += [f"## {title}", ""]
        for name, description in rows:
            lines += function_block(module, name, description, tables, notes)
    lines += [
        f"## {tech}",
        "",
        "`run_strategy(id, input, config=None)` with one of these ids. Each strategy reads the closes "
        "and the other series of `input` its entry names; `config` overrides its defaults key by key. "
        "A series a strategy reads besides the closes may be left out of `input`: the closes then "
        "stand in for it. The pair strategies (those with the key `secondCloses`) take the second "
        "series in `config`: left at its default, the empty list, it is refused unless the closes are "
        "empty too (\"secondCloses must have the same length as closes\").",
        "",
    ]
    by_category = {}
    for strategy_id in sorted(strategies):
        by_category.setdefault(strategies[strategy_id]["category"], []).append(strategy_id)
    for category in sorted(by_category):
        lines += [f"### {category}", ""]
        for strategy_id in by_category[category]:
            entry = strategies[strategy_id]
            reads = ", ".join(technical[strategy_id]["reads"])
            lines += [f"#### `{strategy_id}`", "",
                      f"{cell(entry['name'])}. {cell(entry['description']).rstrip('.')}. Reads: {reads}.", ""]
            if ("strategy", strategy_id) in ahead:
                lines += [causality.lookahead_line("strategy", strategy_id), ""]
            own = {**indicator_meanings(declarations, TECHNICAL_SAME_AS.get(strategy_id)),
                   **TECHNICAL_MEANINGS.get(strategy_id, {})}
            fields = with_meaning(technical[strategy_id]["fields"], "series", own)
            refusals = runtime_refusals(module, technical[strategy_id])
            fields = [dict(r, refused=refusals.get(r["key"], [])) for r in fields]
            if fields:
                lines += key_table(fields, "config key", lambda r: r["key"])
                lines.append("")
    return "\n".join(lines).rstrip("\n") + "\n"


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="fail if the committed file differs")
    parser.add_argument("--output", type=Path, default=REFERENCE)
    parser.add_argument("--declarations", type=Path, default=None,
                        help=f"the {PROGRAM} program (default: beside the imported module)")
    args = parser.parse_args(argv)
    import velmora

    text = render(velmora, load_declarations(velmora, args.declarations))
    if args.check:
        current = args.output.read_text(encoding="utf-8") if args.output.exists() else ""
        if current != text:
            print(f"{args.output} is stale; regenerate with: {REGENERATE}", file=sys.stderr)
            return 1
        return 0
    args.output.parent.mkdir(parents=True, exist_ok=True)
    args.output.write_text(text, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
