#!/usr/bin/env python3
"""Time a sweep of every factor function over 1,000 filings.

    PYTHONPATH=build/dev python3 bench/factors.py            # full run
    PYTHONPATH=build/dev python3 bench/factors.py --quick    # fewer repeats
    PYTHONPATH=build/dev python3 bench/factors.py --filings 10000
    PYTHONPATH=build/dev python3 bench/factors.py --cpu-time --against bench/baseline/factors.json

Every registered factor (get_factor_registry) is called once per sweep with
its default options on seeded, realistic inputs: 1,000 quarterly filings (20
symbols x 50 quarters, every field of "data" present), and for the factors
that read other lists 1,000 price bars, 1,000 on-chain samples, 1,000
prediction-market samples or 1,000 earnings reports.  The inputs are Python
lists of dicts, as a caller holds them.

Printed: each factor's time (best of N, garbage collector off) and its share
of the sweep, per category sums, and the sweep's total: the best of N timed
passes over all factors in registry order.  PREVIOUS is the sweep total
measured on this machine before the record readers were reworked; the
summary gives PREVIOUS / now (in wall time) against the goal of at least 2.

Benchmark only: nothing here asserts anything.
"""

from __future__ import annotations

import argparse
import random
import sys
import time
from typing import Any, Callable

import _common as cm

velmora = cm.velmora

# The sweep total (1,000 filings, best of 7) on the build before the record
# readers were reworked, the best of four runs on a shared VM at load average
# 23 to 36 (single runs gave 2.60 to 6.94 s; a quieter machine gave about
# 1.6 s).  The goal is half of it or less; on a loaded machine a fairer ratio
# comes from running the old and the new build back to back (--save, then
# --against).
PREVIOUS = (2.60, "2026-12-14, commit 2abde65")
GOAL = 2.0

PRICE_FACTORS = {"dividend_yield", "margin_of_safety", "price_to_affo", "analyst_target_upside", "price_to_earnings"}
ON_CHAIN_FACTORS = {"nvt_ratio", "staking_ratio", "active_address_growth", "exchange_flow_momentum"}
MARKET_FACTORS = {"prediction_market_odds", "odds_momentum"}
REPORT_FACTORS = {"earnings_surprise"}

DAY_MS = 86_400_000.0
QUARTER_MS = 91.3125 * DAY_MS
START_MS = 1_262_304_000_000.0  # 2010-01-01


def make_filings(n: int, seed: int, symbols: int = 20) -> list[dict[str, Any]]:
    """n filings: `symbols` companies, each a run of consecutive quarters
    whose figures drift like a real company's (every field present; net
    income and free cash flow sometimes negative)."""
    rng = random.Random(seed)
    quarters = -(-n // symbols)
    out: list[dict[str, Any]] = []
    for s in range(symbols):
        sym = f"S{s:03d}"
        revenue = rng.uniform(2e8, 2e10)
        shares = rng.uniform(5e7, 2e9)
        price = rng.uniform(10.0, 400.0)
        reit = s % 5 == 0
        for q in range(quarters):
            if len(out) == n:
                break
            revenue *= 1.0 + rng.gauss(0.015, 0.05)
            shares *= 1.0 + rng.gauss(-0.002, 0.004)
            price *= 1.0 + rng.gauss(0.02, 0.12)
            cost = revenue * rng.uniform(0.35, 0.75)
            gross = revenue - cost
            rnd = revenue * rng.uniform(0.0, 0.15)
            opex = gross * rng.uniform(0.3, 0.9)
            operating = gross - opex
            interest = revenue * rng.uniform(0.002, 0.03)
            net = (operating - interest) * rng.uniform(0.6, 0.85) + revenue * rng.gauss(0.0, 0.02)
            assets = revenue * rng.uniform(1.5, 4.0)
            current_assets = assets * rng.uniform(0.2, 0.5)
            current_liabilities = current_assets * rng.uniform(0.4, 1.4)
            liabilities = assets * rng.uniform(0.3, 0.8)
            debt = liabilities * rng.uniform(0.3, 0.7)
            cash = current_assets * rng.uniform(0.1, 0.5)
            ocf = net * rng.uniform(0.8, 1.5) + revenue * rng.gauss(0.0, 0.02)
            capex = -revenue * rng.uniform(0.02, 0.12)
            ebitda = operating + revenue * rng.uniform(0.02, 0.08)
            market_cap = price * shares
            dps = max(0.0, net / shares * rng.uniform(0.0, 0.6))
            date = START_MS + q * QUARTER_MS
            data = {
                "revenue": revenue,
                "cost_of_revenue": cost,
                "gross_profit": gross,
                "net_income": net,
                "eps": net / shares,
                "total_assets": assets,
                "current_assets": current_assets,
                "current_liabilities": current_liabilities,
                "total_liabilities": liabilities,
                "total_debt": debt,
                "shareholders_equity": assets - liabilities,
                "retained_earnings": (assets - liabilities) * rng.uniform(0.2, 0.9),
                "operating_income": operating,
                "cost_and_expenses": cost + opex,
                "research_and_development_expenses": rnd,
                "operating_cash_flow": ocf,
                "capital_expenditure": capex,
                "interest_expense": interest,
                "shares_outstanding": shares,
                "common_stock": shares * rng.uniform(0.001, 1.0),
                "market_cap": market_cap,
                "enterprise_value": market_cap + debt - cash,
                "ebitda": ebitda,
                "dividends_per_share": dps,
                "dividends_paid": -dps * shares,
                "share_repurchases": -market_cap * rng.uniform(0.0, 0.01),
                "cash_and_equivalents": cash,
                "property_plant_equipment": assets * rng.uniform(0.1, 0.5),
                "analyst_target_price": price * rng.uniform(0.8, 1.4),
                "rating": float(rng.randint(1, 5)),
                "asset_turnover": revenue * 4 / assets,
                "dcf": price * rng.uniform(0.6, 1.6),
                "ffo_per_share": (net / shares) * rng.uniform(1.1, 1.6) if reit else 0.0,
                "affo_per_share": (net / shares) * rng.uniform(0.9, 1.4) if reit else 0.0,
                "payout_ratio_ffo": rng.uniform(0.5, 1.1) if reit else 0.0,
                "forward_annual_dividend_rate": dps * 4,
                "dividend_yield": dps * 4 / price,
                "dividend_growth_3y": rng.gauss(0.04, 0.05),
                "dividend_growth_5y": rng.gauss(0.04, 0.04),
            }
            out.append({"symbol": sym, "date": date, "filing_date": date + rng.uniform(25, 45) * DAY_MS,
                        "period": f"Q{q % 4 + 1}", "data": data})
    return out


def make_prices(n: int, seed: int, span_ms: float) -> list[dict[str, float]]:
    """n bars evenly over span_ms from START_MS (covering every filing date)."""
    bars = cm.make_bars(n, seed)
    step = span_ms / max(1, n - 1)
    return [{"time": START_MS + i * step, "open": o, "high": h, "low": lo, "close": c, "volume": v}
            for i, (o, h, lo, c, v) in enumerate(zip(*(bars[k].tolist() for k in cm.SERIES)))]


def make_on_chain(n: int, seed: int) -> list[dict[str, Any]]:
    """Daily samples of the six metrics the on-chain factors read, in turn."""
    rng = random.Random(seed)
    metrics = ("marketCap", "transactionVolume", "stakedSupply", "totalSupply", "activeAddresses", "exchangeNetflow")
    level = {"marketCap": 5e11, "transactionVolume": 2e10, "stakedSupply": 3e7, "totalSupply": 1.2e8,
             "activeAddresses": 6e5, "exchangeNetflow": 0.0}
    out = []
    for i in range(n):
        m = metrics[i % len(metrics)]
        if m == "exchangeNetflow":
            value = rng.gauss(0.0, 5e3)
        else:
            level[m] *= 1.0 + rng.gauss(0.0, 0.02)
            value = level[m]
        out.append({"metric": m, "time": START_MS + (i // len(metrics)) * DAY_MS, "value": value})
    return out


def make_markets(n: int, seed: int, markets: int = 10) -> list[dict[str, Any]]:
    """Hourly price and volume samples of `markets` prediction markets, interleaved."""
    rng = random.Random(seed)
    p = [rng.uniform(0.1, 0.9) for _ in range(markets)]
    out = []
    for i in range(n):
        k = i % markets
        p[k] = min(0.99, max(0.01, p[k] + rng.gauss(0.0, 0.02)))
        out.append({"market_id": f"m{k}", "time": START_MS + (i // markets) * 3_600_000.0, "price": p[k],
                    "volume": rng.uniform(1e3, 1e5)})
    return out


def make_reports(n: int, seed: int, symbols: int = 20) -> list[dict[str, Any]]:
    rng = random.Random(seed)
    out = []
    for i in range(n):
        est = rng.gauss(1.0, 0.8)
        out.append({"symbol": f"S{i % symbols:03d}", "date": START_MS + (i // symbols) * QUARTER_MS,
                    "eps_actual": est + rng.gauss(0.02, 0.1), "eps_estimated": est})
    return out


def calls(names: list[str], n: int, seed: int) -> dict[str, Callable[[], Any]]:
    filings = make_filings(n, seed)
    span = max(f["filing_date"] for f in filings) - START_MS + 30 * DAY_MS
    prices = make_prices(n, seed + 1, span)
    on_chain = make_on_chain(n, seed + 2)
    markets = make_markets(n, seed + 3)
    reports = make_reports(n, seed + 4)
    out = {}
    for name in names:
        fn = getattr(velmora, name)
        if name in PRICE_FACTORS:
            out[name] = (lambda f: lambda: f(filings, prices))(fn)
        elif name in ON_CHAIN_FACTORS:
            out[name] = (lambda f: lambda: f(on_chain))(fn)
        elif name in MARKET_FACTORS:
            out[name] = (lambda f: lambda: f(markets))(fn)
        elif name in REPORT_FACTORS:
            out[name] = (lambda f: lambda: f(reports))(fn)
        else:
            out[name] = (lambda f: lambda: f(filings))(fn)
    return out


def main() -> int:
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--quick", action="store_true", help="fewer repeats (best of 3)")
    ap.add_argument("--filings", type=int, default=1000, help="records per input list (default 1,000)")
    ap.add_argument("--only", default="", help="comma-separated factor names")
    cm.add_run_options(ap, "the per-factor times")
    args = ap.parse_args()
    clock = cm.apply_clock_option(args)

    repeats = 3 if args.quick else 7
    registry = velmora.get_factor_registry()["factors"]
    names = cm.select(args.only, registry, "factors")
    previous = cm.load_run(args.against, "factors", clock, "records", args.filings)

    cm.header("velmora factor sweep", "quick" if args.quick else "full")
    started = time.perf_counter()
    fns = calls(names, args.filings, args.seed)
    print(f"{len(names)} of {len(registry)} registered factors over {args.filings:,} records per list; "
          f"best of {repeats} ({clock}); seed {args.seed}")

    times: dict[str, float] = {}
    points: dict[str, int] = {}
    for name in names:
        out = fns[name]()
        points[name] = len(out)
        times[name] = cm.best_of(fns[name], repeats, 0.02)

    def sweep() -> None:
        for name in names:
            fns[name]()

    total = cm.best_of(sweep, repeats)

    rows = []
    for name in sorted(names, key=lambda k: -times[k]):
        cells = [name, registry[name]["category"], f"{points[name]:,}", cm.fmt_time(times[name]),
                 f"{times[name] / args.filings * 1e9:.0f}", f"{100 * times[name] / sum(times.values()):.1f} %"]
        if previous is not None:
            old = previous.get("factors", {}).get(name)
            cells.append(f"{old / times[name]:.2f}" if old else "-")
        rows.append(cells)
    head = ["factor", "category", "points", "time", "ns/record", "share"] + (["previous/now"] if previous is not None else [])
    print(cm.load())
    cm.print_table(f"per-factor time over {args.filings:,} records (slowest first)", head, rows,
                   right=[2, 3, 4, 5] + ([6] if previous is not None else []))

    by_cat: dict[str, float] = {}
    for name in names:
        by_cat[registry[name]["category"]] = by_cat.get(registry[name]["category"], 0.0) + times[name]
    cm.print_table("per category", ["category", "factors", "time"],
                   [[c, str(sum(registry[n]["category"] == c for n in names)), cm.fmt_time(t)]
                    for c, t in sorted(by_cat.items(), key=lambda kv: -kv[1])], right=[1, 2])

    summary = [["sweep (best of whole passes)", cm.fmt_time(total)],
               ["sum of per-factor bests", cm.fmt_time(sum(times.values()))]]
    if clock == "wall time" and args.filings == 1000 and len(names) == len(registry):
        summary.append([f"previous sweep ({PREVIOUS[1]})", cm.fmt_time(PREVIOUS[0])])
        summary.append([f"previous / now (goal >= {GOAL:g})", f"{PREVIOUS[0] / total:.2f}"])
    if previous is not None and "sweep" in previous and len(names) == len(registry):
        summary.append(["--against sweep / now", f"{previous['sweep'] / total:.2f}"])
    cm.print_table(f"{len(names)} factors over {args.filings:,} records", ["", "time"], summary, right=[1])
    print(f"\n{cm.load()}; total wall time {time.perf_counter() - started:.0f} s")
    if args.save:
        cm.save_run(args.save, "factors", {"records": args.filings, "repeats": repeats, "seed": args.seed, "clock": clock},
                    {"sweep": total, "factors": times})
    return 0


if __name__ == "__main__":
    sys.exit(main())
