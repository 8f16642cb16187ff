"""A short tour of velmora over the bundled sample data (260 daily bars)."""
from datetime import datetime, timezone
from pathlib import Path

import numpy as np

import velmora

DATA = Path(__file__).with_name("data") / "sample_ohlcv.csv"


def last(values, digits=2):
    """The last defined value of a series, rounded."""
    defined = values[~np.isnan(values)]
    return round(float(defined[-1]), digits) if defined.size else None


def filing(quarter_end, revenue, operating_income, net_income, liabilities, interest_expense):
    """One quarterly filing (figures in millions, flows annualised), published 35 days after the quarter."""
    date = datetime.fromisoformat(quarter_end).replace(tzinfo=timezone.utc).timestamp() * 1000.0  # epoch ms
    return {"symbol": "DEMO", "date": date, "filing_date": date + 35 * 86_400_000.0,
            "period": f"Q{(int(quarter_end[5:7]) + 2) // 3}",
            "data": {"revenue": revenue, "cost_of_revenue": 0.55 * revenue, "operating_income": operating_income,
                     "net_income": net_income, "eps": net_income / 100.0, "shares_outstanding": 100.0,
                     "market_cap": 11_000.0, "total_assets": 10_000.0, "total_liabilities": liabilities,
                     "total_debt": 0.6 * liabilities, "shareholders_equity": 10_000.0 - liabilities,
                     "current_assets": 3_000.0, "current_liabilities": 0.4 * liabilities,
                     "interest_expense": interest_expense, "operating_cash_flow": 1.2 * net_income,
                     "capital_expenditure": -400.0, "dividends_per_share": 2.4}}


def main():
    bars = np.genfromtxt(DATA, delimiter=",", names=True)
    opens, highs, lows, closes, volumes = (bars[k] for k in ("open", "high", "low", "close", "volume"))
    print(f"velmora: {len(velmora.__all__)} functions; sample: {len(closes)} bars, last close {closes[-1]:.2f}")

    print("\nIndicators")
    print("  RSI(14):", last(velmora.rsi(closes, {"period": 14})))
    macd = velmora.macd(closes)
    print("  MACD line / signal:", last(macd["macd"], 3), "/", last(macd["signal"], 3))
    bands = velmora.bollinger_bands(closes, {"period": 20, "std_dev": 2.0})
    print("  Bollinger lower / middle / upper:", last(bands["lower"]), last(bands["middle"]), last(bands["upper"]))
    print("  ATR(14):", last(velmora.atr(highs, lows, closes, {"period": 14})["atr_line"]))
    adx = velmora.adx(highs, lows, closes)
    print("  ADX:", last(adx["adx"]) if isinstance(adx, dict) else last(adx))
    print("  OBV:", last(velmora.obv(closes, volumes), 0))
    peaks = velmora.find_peaks(closes, 5)
    print(f"  {len(peaks)} swing highs (lookaround 5), last at bar {int(peaks[-1]) if len(peaks) else None}")
    print("  warm-up of MACD(12, 26, 9):", velmora.calculate_macd_warmup(12, 26, 9), "bars")

    print("\nTechnical strategies (1 buy, -1 sell)")
    bar_input = {"closes": closes, "opens": opens, "highs": highs, "lows": lows, "volumes": volumes}
    for strategy_id, config in (("rsi", None), ("ichimoku", None), ("macd_crossover", None),
                                ("bollinger_bands", None), ("candlestick_reversal", {"pattern": "long_legged_doji"}),
                                ("adx_rsi_trend_momentum", None)):
        signals = velmora.run_strategy(strategy_id, bar_input, config)
        shown = f"{strategy_id} {config}" if config else strategy_id
        print(f"  {shown}: {int((signals == 1).sum())} buys, {int((signals == -1).sum())} sells")

    print("\nCatalogues")
    print("  indicator categories:", ", ".join(velmora.get_all_indicator_categories()))
    print("  strategy categories:", ", ".join(velmora.get_all_categories()))
    factors = velmora.get_factor_registry()["factors"]
    print("  factors:", len(factors), "in", len(velmora.get_all_factor_categories()), "categories")
    print("  indicators:", len(velmora.get_indicator_registry()["indicators"]))

    print("\nFundamentals")
    # Five quarterly filings of one company: a steady year, then a quarter of
    # falling profit and nearly doubled liabilities.
    filings = [filing("2023-09-30", 7_600.0, 1_350.0, 1_000.0, 3_200.0, 110.0),
               filing("2023-12-31", 7_900.0, 1_450.0, 1_080.0, 3_100.0, 105.0),
               filing("2024-03-31", 8_200.0, 1_560.0, 1_150.0, 3_000.0, 100.0),
               filing("2024-06-30", 8_500.0, 1_650.0, 1_220.0, 2_900.0, 95.0),
               filing("2024-09-30", 8_300.0, 1_000.0, 700.0, 5_200.0, 380.0)]
    for factor in ("price_to_book", "return_on_equity", "current_ratio", "revenue_growth_yo_y"):
        points = getattr(velmora, factor)(filings)
        if len(points):
            print(f"  {factor}:", ", ".join(f"{p['value']:.3f}" for p in points))
    print("  benjamin_graham_strategy signals:", velmora.benjamin_graham_strategy(filings).tolist())
    print("  solvency_strategy signals:", velmora.solvency_strategy(filings).tolist())
    print("  operating_margin_strategy, all 4 criteria met:",
          velmora.operating_margin_strategy(filings, {"minCriteriaMet": 4}).tolist())
    print("  solvency_strategy defaults:", velmora.strategy_defaults("solvency_strategy")["params"])

    print("\nBlended and portfolio")
    price_bars = [{"time": float(t), "open": o, "high": h, "low": lo, "close": c, "volume": v}
                  for t, o, h, lo, c, v in zip(bars["time"], opens, highs, lows, closes, volumes)]
    qarp = velmora.qarp_strategy(filings, price_bars)
    print(f"  qarp_strategy: {int(qarp.sum())} buy bars of {len(qarp)}")
    assets = np.vstack([closes, closes[::-1], np.linspace(90.0, 140.0, len(closes))])
    print("  risk_parity_strategy weights:", np.round(velmora.risk_parity_strategy(assets), 3).tolist())


if __name__ == "__main__":
    main()
