"""A short tour of velmora over the bundled sample data (260 daily bars)."""
from pathlib import Path

import numpy as np

import velmora

DATA = Path(__file__).with_name("data") / "sample_ohlcv.csv"


def last(values, digits=2):
    """The last defined value of a series, rounded."""
    defined = values[~np.isnan(values)]
    return round(float(defined[-1]), digits) if defined.size else None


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
    for strategy_id in ("rsi", "ichimoku", "macd_crossover", "bollinger_bands", "candlestick_reversal",
                        "adx_rsi_trend_momentum"):
        signals = velmora.run_strategy(strategy_id, bar_input)
        print(f"  {strategy_id}: {int((signals == 1).sum())} buys, {int((signals == -1).sum())} sells")

    print("\nCatalogues")
    print("  indicator categories:", ", ".join(velmora.get_all_indicator_categories()))
    print("  strategy categories:", ", ".join(velmora.get_all_categories()))
    factors = velmora.get_factor_registry()["factors"]
    print("  factors:", len(factors), "in", len(velmora.get_all_factor_categories()), "categories")
    print("  indicators:", len(velmora.get_indicator_registry()["indicators"]))

    print("\nFundamentals")
    filings = [
        {"symbol": "DEMO", "date": 1704067200000.0 + q * 7776000000.0, "filing_date": 1706745600000.0 + q * 7776000000.0,
         "period": f"Q{q + 1}",
         "data": {"revenue": 1000.0 + 40 * q, "net_income": 120.0 + 6 * q, "shareholders_equity": 900.0 + 20 * q,
                  "total_debt": 300.0, "total_assets": 2000.0, "market_cap": 2600.0 + 100 * q,
                  "current_assets": 700.0, "current_liabilities": 400.0, "operating_cash_flow": 150.0,
                  "capital_expenditure": -40.0, "shares_outstanding": 100.0, "eps": 1.2 + 0.06 * q}}
        for q in range(4)
    ]
    for factor in ("price_to_book", "return_on_equity", "current_ratio", "revenue_growth_yo_y"):
        points = getattr(velmora, factor)(filings)
        if len(points):
            print(f"  {factor}:", ", ".join(f"{p['value']:.3f}" for p in points))
    for strategy in ("benjamin_graham_strategy", "operating_margin_strategy", "solvency_strategy"):
        print(f"  {strategy} signals:", getattr(velmora, strategy)(filings).tolist())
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
