"""A short tour of velmora over the bundled sample data (260 daily bars)."""
from datetime import datetime, timezone
from pathlib import Path

import numpy as np

import velmora

DATA = Path(__file__).with_name("data") / "sample_ohlcv.csv"
DAY_MS = 86_400_000.0


def last(values, digits=2):
    """The last value of a series, rounded (indicators end with a defined value here)."""
    return round(float(values[-1]), digits)


def first_defined(values):
    """The index of the first value that is not NaN."""
    return int(np.flatnonzero(~np.isnan(values))[0])


def day(ms):
    """An epoch-millisecond time as an ISO date."""
    return datetime.fromtimestamp(ms / 1000.0, tz=timezone.utc).date().isoformat()


def filing(quarter_end, revenue, operating_income, net_income, liabilities, interest_expense):
    """One quarterly filing (figures in millions, flows annualised), published 35 days after the quarter."""
    date = datetime.fromisoformat(quarter_end).replace(tzinfo=timezone.utc).timestamp() * 1000.0  # epoch ms
    return {"symbol": "DEMO", "date": date, "filing_date": date + 35 * DAY_MS,
            "period": f"Q{(int(quarter_end[5:7]) + 2) // 3}",
            "data": {"revenue": revenue, "cost_of_revenue": 0.55 * revenue, "operating_income": operating_income,
                     "net_income": net_income, "eps": net_income / 100.0, "shares_outstanding": 100.0,
                     "market_cap": 11_000.0, "total_assets": 10_000.0, "total_liabilities": liabilities,
                     "total_debt": 0.6 * liabilities, "shareholders_equity": 10_000.0 - liabilities,
                     "current_assets": 3_000.0, "current_liabilities": 0.4 * liabilities,
                     "interest_expense": interest_expense, "operating_cash_flow": 1.2 * net_income,
                     "capital_expenditure": -400.0, "dividends_per_share": 2.4}}


def show_points(label, points):
    """A factor's points as `date value`, or that it has none."""
    shown = ", ".join(f"{day(p['date'])} {p['value']:.3f}" for p in points) if len(points) else "no points"
    print(f"  {label}: {shown}")


def main():
    bars = np.genfromtxt(DATA, delimiter=",", names=True)
    times, opens, highs, lows, closes, volumes = (bars[k] for k in ("time", "open", "high", "low", "close", "volume"))
    print(f"velmora: {len(velmora.__all__)} functions; sample: {len(closes)} daily bars "
          f"{day(times[0])} .. {day(times[-1])}, last close {closes[-1]:.2f}")

    print("\nIndicators (value at the last bar)")
    print("  RSI(14):", last(velmora.rsi(closes, {"period": 14})))
    macd = velmora.macd(closes, {"fastPeriod": 12, "slowPeriod": 26, "signalPeriod": 9})
    print("  MACD(12, 26, 9) line / signal:", last(macd["macd"], 3), "/", last(macd["signal"], 3))
    print(f"  MACD(12, 26, 9): line from bar {first_defined(macd['macd'])}, signal from bar "
          f"{first_defined(macd['signal'])}; calculate_macd_warmup: {velmora.calculate_macd_warmup(12, 26, 9)} "
          "bars to settle")
    bands = velmora.bollinger_bands(closes, {"period": 20, "stdDev": 2.0})
    print("  Bollinger(20, 2) lower / middle / upper:",
          last(bands["lower"]), "/", last(bands["middle"]), "/", last(bands["upper"]))
    print("  ATR(14):", last(velmora.atr(highs, lows, closes, {"period": 14})["atr_line"]))
    print("  ADX(14):", last(velmora.adx(highs, lows, closes, {"period": 14})["adx"]))
    obv = velmora.obv(closes, volumes)
    print(f"  OBV, volume signed by the close's move, summed over the {len(obv)} bars: {obv[-1]:,.0f}")
    peaks = velmora.find_peaks(closes, 5)
    print(f"  swing highs (5 bars each side): {len(peaks)}, the last at bar {int(peaks[-1])}"
          f" ({day(times[peaks[-1]])}, close {closes[peaks[-1]]:.2f})")

    print("\nTechnical strategies over all five series (1 buy, -1 sell)")
    bar_input = {"closes": closes, "opens": opens, "highs": highs, "lows": lows, "volumes": volumes}
    for strategy_id, config in (("rsi", None), ("ichimoku", None), ("macd_crossover", None),
                                ("bollinger_bands", None), ("candlestick_reversal", {"pattern": "long_legged_doji"}),
                                ("adx_rsi_trend_momentum", None)):
        signals = velmora.run_strategy(strategy_id, bar_input, config)
        shown = f"{strategy_id} {config}" if config else strategy_id
        print(f"  {shown}: {int((signals == 1).sum())} buys, {int((signals == -1).sum())} sells")
    closes_only = velmora.run_strategy("adx_rsi_trend_momentum", {"closes": closes})
    print(f"  adx_rsi_trend_momentum on closes alone (closes stand in for highs and lows): "
          f"{int((closes_only == 1).sum())} buys, {int((closes_only == -1).sum())} sells")

    print("\nCatalogues")
    print("  indicator categories:", ", ".join(velmora.get_all_indicator_categories()))
    print("  strategy categories:", ", ".join(velmora.get_all_categories()))
    factors = velmora.get_factor_registry()["factors"]
    print("  factors:", len(factors), "in", len(velmora.get_all_factor_categories()), "categories")
    print("  indicator descriptors:", len(velmora.get_indicator_registry()["indicators"]))

    price_bars = [{"time": float(t), "open": o, "high": h, "low": lo, "close": c, "volume": v}
                  for t, o, h, lo, c, v in zip(times, opens, highs, lows, closes, volumes)]

    print("\nFundamentals (points as date and value)")
    # Five quarterly filings of one company: a steady year, then a quarter of
    # falling profit and nearly doubled liabilities.
    filings = [filing("2023-09-30", 7_600.0, 1_350.0, 1_000.0, 3_200.0, 110.0),
               filing("2023-12-31", 7_900.0, 1_450.0, 1_080.0, 3_100.0, 105.0),
               filing("2024-03-31", 8_200.0, 1_560.0, 1_150.0, 3_000.0, 100.0),
               filing("2024-06-30", 8_500.0, 1_650.0, 1_220.0, 2_900.0, 95.0),
               filing("2024-09-30", 8_300.0, 1_000.0, 700.0, 5_200.0, 380.0)]
    print("  filed:", ", ".join(day(f["filing_date"]) for f in filings))
    show_points("return_on_equity", velmora.return_on_equity(filings))
    show_points("current_ratio", velmora.current_ratio(filings))
    # Year over year: each filing against the one about a year before it,
    # so only the last of these five has a point.
    show_points("revenue_growth_yo_y", velmora.revenue_growth_yo_y(filings))
    # A price factor prices each filing at the first bar on or after its
    # filing date, however late, and dates the point at the filing date.
    print("  price_to_earnings, priced at the first bar on or after the filing date:")
    pe = {p["date"]: p["value"] for p in velmora.price_to_earnings(filings, price_bars)}
    for f in filings:
        at = int(np.searchsorted(times, f["filing_date"]))
        priced = f"bar {day(times[at])}: {pe[f['filing_date']]:.3f}" if at < len(times) else "no bar, no point"
        print(f"    filed {day(f['filing_date'])}, {priced}")
    print("  benjamin_graham_strategy signals:", velmora.benjamin_graham_strategy(filings).tolist())
    print("  solvency_strategy signals:", velmora.solvency_strategy(filings).tolist())
    print("  operating_margin_strategy, all 4 criteria met:",
          velmora.operating_margin_strategy(filings, {"minCriteriaMet": 4}).tolist())
    print("  solvency_strategy defaults:", velmora.strategy_defaults("solvency_strategy")["params"])

    print("\nBlended and portfolio")
    qarp = velmora.qarp_strategy(filings, price_bars)
    print(f"  qarp_strategy: {int(qarp.sum())} buy bars of {len(qarp)}")
    assets = np.vstack([closes, closes[::-1], np.linspace(90.0, 140.0, len(closes))])
    print("  risk_parity_strategy weights (sample, sample reversed, straight line):",
          np.round(velmora.risk_parity_strategy(assets), 3).tolist())


if __name__ == "__main__":
    main()
