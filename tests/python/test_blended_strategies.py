"""The blended strategies (filings, on-chain or prediction-market records
confirmed by indicators over price bars), the alternative-data strategy, the
three portfolio strategies, and their metadata and defaults documents."""
import math

import numpy as np
import pytest

import velmora
from helpers import error_text as error_of

DAY = 86_400_000
MAX_U32 = 4294967295


# ---------------------------------------------------------------------------
# Fixture builders


def filing(filing_date=0, symbol="ACME", **data):
    return {"symbol": symbol, "date": filing_date, "filing_date": filing_date, "period": "Q1", "data": data}


def bar(time, close, high=None, low=None, open_=None):
    high = close if high is None else high
    low = close if low is None else low
    open_ = close if open_ is None else open_
    return {"time": time, "open": open_, "high": high, "low": low, "close": close, "volume": 1}


def bars(closes, step=DAY):
    """One bar per close, bar i at time i * step."""
    return [bar(i * step, c) for i, c in enumerate(closes)]


def netflow(time, value, metric="exchangeNetflow"):
    return {"metric": metric, "time": time, "value": value}


def odds(time, price, market="m1", volume=1.0):
    return {"market_id": market, "time": time, "price": price, "volume": volume}


def factor(value, symbol="A", date=0):
    return {"symbol": symbol, "date": date, "value": value}


def signals(name, first, second, config=None):
    out = getattr(velmora, name)(first, second, config)
    assert isinstance(out, np.ndarray) and out.dtype == np.int8 and out.ndim == 1
    assert set(out.tolist()) <= {0, 1}
    return out.tolist()


def weights(name, *args):
    out = getattr(velmora, name)(*args)
    assert isinstance(out, np.ndarray) and out.dtype == np.float64 and out.ndim == 1
    return out.tolist()


# A filing that passes every quality and value test of its strategy.
GOOD = dict(net_income=20, shareholders_equity=100, total_liabilities=50, eps=1, market_cap=100,
            operating_cash_flow=20, capital_expenditure=5)

# Each blended strategy: its two list names, its configuration record and the
# record's keys in field order, with the kind of every field.
RECORDS = {
    "qarp_strategy": ("points", "prices", "QarpConfig",
                      [("roeThreshold", "f"), ("deThreshold", "f"), ("peThreshold", "f"), ("donchianPeriod", "u")]),
    "composite_value_momentum_strategy": (
        "points", "prices", "CompositeValueMomentumConfig",
        [("peThreshold", "f"), ("rsiThreshold", "f"), ("rsiPeriod", "u"), ("maFastPeriod", "u"),
         ("maSlowPeriod", "u")]),
    "velmora_value_momentum_strategy": ("points", "prices", "VelmoraValueMomentumConfig",
                                        [("peThreshold", "f"), ("smaPeriod", "u")]),
    "growth_quality_strategy": ("points", "prices", "GrowthQualityConfig",
                                [("minEpsGrowth", "f"), ("minRoe", "f"), ("minRsi", "f"), ("rsiPeriod", "u")]),
    "value_momentum_pattern_strategy": (
        "points", "prices", "ValueMomentumPatternConfig",
        [("pfcfThreshold", "f"), ("patternMinDistance", "u"), ("patternTolerance", "f")]),
    "multi_factor_value_strategy": (
        "points", "prices", "MultiFactorValueConfig",
        [("pfcfThreshold", "f"), ("peThreshold", "f"), ("pbThreshold", "f"), ("superTrendPeriod", "u"),
         ("superTrendMultiplier", "f"), ("requiredFactors", "u")]),
    "alternative_data_strategy": (
        "on_chain_data", "prediction_data", "AlternativeDataConfig",
        [("exchangeThreshold", "f"), ("exchangePeriod", "u"), ("oddsThreshold", "f"), ("oddsPeriod", "u")]),
    "event_driven_strategy": ("prediction_data", "prices", "EventDrivenConfig",
                              [("oddsThreshold", "f"), ("smaPeriod", "u")]),
    "on_chain_confirmation_strategy": (
        "on_chain_data", "prices", "OnChainConfirmationConfig",
        [("fastEma", "u"), ("slowEma", "u"), ("netflowThreshold", "f")]),
}
BLENDED = list(RECORDS)
VALID = {"points": filing(**GOOD), "prices": bar(0, 1.0), "on_chain_data": netflow(0, 1.0),
         "prediction_data": odds(0, 0.5)}
# Missing the last required key of each record.
UNREADABLE = {
    "points": {"symbol": "A", "date": 0, "filing_date": 0, "period": "Q1"},
    "prices": {"time": 0, "open": 1, "high": 1, "low": 1, "close": 1},
    "on_chain_data": {"metric": "exchangeNetflow", "time": 0},
    "prediction_data": {"market_id": "m", "time": 0, "price": 0.5},
}
MISSING = {"points": "data", "prices": "volume", "on_chain_data": "value", "prediction_data": "volume"}


# ---------------------------------------------------------------------------
# The call road of the blended strategies


class TestRoad:
    @pytest.mark.parametrize("name", BLENDED)
    def test_conversions_come_before_reading(self, name):
        first, second, _, _ = RECORDS[name]
        fn = getattr(velmora, name)
        for args, kind, message, note in [
            (("abc", [VALID[second]]), TypeError, "Can't extract `str` to `Vec`", first),
            (([UNREADABLE[first]], None), TypeError, "'None' is not an instance of 'Sequence'", second),
            (([UNREADABLE[first]], [{1: 2}]), ValueError, "dict keys must be strings", second),
            (([UNREADABLE[first]], [UNREADABLE[second]], object()), ValueError,
             "unsupported Python object; expected a JSON-compatible value", "config"),
        ]:
            with pytest.raises(kind) as e:
                fn(*args)
            assert str(e.value) == message
            assert e.value.__notes__ == [f"while processing '{note}'"]

    @pytest.mark.parametrize("name", BLENDED)
    def test_reading_then_emptiness_then_config(self, name):
        first, second, _, _ = RECORDS[name]
        fn = getattr(velmora, name)
        bad1, bad2 = UNREADABLE[first], UNREADABLE[second]
        ok1, ok2 = VALID[first], VALID[second]
        assert error_of(fn, [ok1, bad1], [bad2]) == f"invalid {first}: missing field `{MISSING[first]}`"
        # An unreadable second list wins over an empty first one.
        assert error_of(fn, [], [ok2, bad2]) == f"invalid {second}: missing field `{MISSING[second]}`"
        assert error_of(fn, [], [], {"nope": 1}) == f"{first} must not be empty"
        assert error_of(fn, [ok1], [], {"nope": 1}) == f"{second} must not be empty"
        assert error_of(fn, [ok1], [ok2], {"nope": 1}).startswith("invalid config: unknown field `nope`")

    @pytest.mark.parametrize("name", BLENDED)
    def test_keywords_and_result_shape(self, name):
        first, second, _, _ = RECORDS[name]
        fn = getattr(velmora, name)
        out = fn(**{second: [VALID[second]], first: [VALID[first]]})
        assert out.dtype == np.int8 and out.flags["C_CONTIGUOUS"]
        if name != "alternative_data_strategy":
            assert out.shape == (1,)
        with pytest.raises(TypeError):
            fn([VALID[first]])
        with pytest.raises(TypeError):
            fn([VALID[first]], [VALID[second]], None, 1)
        with pytest.raises(TypeError):
            fn([VALID[first]], [VALID[second]], extra=1)

    def test_records_in_array_form(self):
        data = [None] * 39
        prices = [[i * DAY, 1.0, 1.0, 1.0, 1.0 + i, 1.0] for i in range(6)]
        points = [["ACME", 0, 0, "Q1", data]]
        assert signals("velmora_value_momentum_strategy", points, prices, {"smaPeriod": 2}) == [0] * 6
        assert signals("event_driven_strategy", [[0, "m", 0.9, 1.0]], prices, [None, 2]) == [0, 0, 1, 1, 1, 1]


# ---------------------------------------------------------------------------
# Configuration reading


def keys_text(keys):
    if len(keys) == 1:
        return f"`{keys[0]}`"
    if len(keys) == 2:
        return f"`{keys[0]}` or `{keys[1]}`"
    return "one of " + ", ".join(f"`{k}`" for k in keys)


def valid_args(name):
    first, second, _, _ = RECORDS[name]
    return [VALID[first]], [VALID[second]]


class TestConfig:
    @pytest.mark.parametrize("name", BLENDED)
    def test_shape_errors_name_the_record(self, name):
        _, _, record, fields = RECORDS[name]
        keys = [k for k, _ in fields]
        fn = getattr(velmora, name)
        args = valid_args(name)
        n = len(keys)
        assert error_of(fn, *args, {"some_key": 1}) == (
            f"invalid config: unknown field `someKey`, expected {keys_text(keys)}")
        assert error_of(fn, *args, []) == f"invalid config: invalid length 0, expected struct {record} with {n} elements"
        assert error_of(fn, *args, [None] * (n + 1)) == (
            f"invalid config: invalid length {n + 1}, expected fewer elements in array")
        assert error_of(fn, *args, "x") == f'invalid config: invalid type: string "x", expected struct {record}'
        assert error_of(fn, *args, 3) == f"invalid config: invalid type: integer `3`, expected struct {record}"

    @pytest.mark.parametrize("name,key", [(n, k) for n in BLENDED for k, kind in RECORDS[n][3] if kind == "u"])
    def test_period_fields_take_unsigned_integers_only(self, name, key):
        fn = getattr(velmora, name)
        args = valid_args(name)
        snake = "".join("_" + c.lower() if c.isupper() else c for c in key)
        for value, reason in [
            (20.0, "invalid type: floating point `20.0`, expected u32"),
            (2.5, "invalid type: floating point `2.5`, expected u32"),
            (-1, "invalid value: integer `-1`, expected u32"),
            (2**32, "invalid value: integer `4294967296`, expected u32"),
            (True, "invalid type: boolean `true`, expected u32"),
        ]:
            assert error_of(fn, *args, {key: value}) == "invalid config: " + reason
            assert error_of(fn, *args, {snake: value}) == "invalid config: " + reason
        # The largest period is read and allocates nothing of its size.
        out = fn(*args, {key: MAX_U32})
        if name != "alternative_data_strategy":
            assert out.tolist() == [0]

    @pytest.mark.parametrize("name,key", [(n, k) for n in BLENDED for k, kind in RECORDS[n][3] if kind == "f"])
    def test_threshold_fields_take_numbers(self, name, key):
        fn = getattr(velmora, name)
        args = valid_args(name)
        assert error_of(fn, *args, {key: "1"}) == 'invalid config: invalid type: string "1", expected f64'
        assert error_of(fn, *args, {key: False}) == "invalid config: invalid type: boolean `false`, expected f64"
        fn(*args, {key: 1})
        fn(*args, {key: -1e300})

    def test_keys_are_read_in_byte_order(self):
        args = valid_args("qarp_strategy")
        # "deThreshold" sorts before "zzz"; "aaa" sorts before it.
        assert error_of(velmora.qarp_strategy, *args, {"zzz": 1, "deThreshold": "x"}) == (
            'invalid config: invalid type: string "x", expected f64')
        assert error_of(velmora.qarp_strategy, *args, {"aaa": 1, "deThreshold": "x"}).startswith(
            "invalid config: unknown field `aaa`")


# ---------------------------------------------------------------------------
# Quality at reasonable price

RISING = [10, 11, 12, 13, 13, 14]


class TestQarp:
    def run(self, points, closes=RISING, config=None, step=DAY):
        return signals("qarp_strategy", points, bars(closes, step), {"donchianPeriod": 3, **(config or {})})

    def test_breakout_above_the_previous_high(self):
        # Bar 4 closes at the previous three bars' high (13): no breakout.
        assert self.run([filing(**GOOD)]) == [0, 0, 0, 1, 0, 1]

    @pytest.mark.parametrize("data,expected", [
        (GOOD, [0, 0, 0, 1, 0, 1]),
        ({**GOOD, "net_income": 15}, [0] * 6),          # ROE exactly 0.15
        ({**GOOD, "total_liabilities": 100}, [0] * 6),  # D/E exactly 1.0
        ({**GOOD, "eps": 0.5}, [0] * 6),                # P/E exactly 20 (10 / 0.5)
        ({**GOOD, "eps": None}, [0] * 6),               # no P/E
        ({**GOOD, "eps": 0}, [0] * 6),
        ({**GOOD, "eps": -1}, [0] * 6),
        ({**GOOD, "shareholders_equity": 0}, [0] * 6),  # neither ROE nor D/E
        ({**GOOD, "net_income": float("nan")}, [0] * 6),
    ])
    def test_filing_criteria(self, data, expected):
        assert self.run([filing(**data)]) == expected

    def test_thresholds_move_the_criteria(self):
        weak = {**GOOD, "net_income": 15}
        assert self.run([filing(**weak)], config={"roeThreshold": 0.149}) == [0, 0, 0, 1, 0, 1]
        assert self.run([filing(**GOOD)], config={"deThreshold": 0.5}) == [0] * 6
        assert self.run([filing(**GOOD)], config={"pe_threshold": 10.0}) == [0] * 6
        assert self.run([filing(**GOOD)], config={"pe_threshold": 10.5}) == [0, 0, 0, 1, 0, 1]

    def test_price_to_earnings_is_fixed_by_the_first_bar_after_filing(self):
        # Filed between bars 2 and 3: priced with close 13, 13 / 0.68 < 20,
        # though the close of bar 5 (14) would give more than 20.
        assert self.run([filing(int(2.5 * DAY), **{**GOOD, "eps": 0.68})]) == [0, 0, 0, 1, 0, 1]
        # Priced with close 14 (bar 5): 14 / 0.68 > 20.
        assert self.run([filing(int(4.5 * DAY), **{**GOOD, "eps": 0.68})]) == [0] * 6

    def test_filing_dates_and_bar_times(self):
        # A filing applies from the bar whose time equals its filing date.
        assert self.run([filing(5 * DAY, **GOOD)]) == [0, 0, 0, 0, 0, 1]
        # A filing after the last bar has no P/E and changes nothing.
        assert self.run([filing(**GOOD), filing(9 * DAY, **{**GOOD, "net_income": 0})]) == [0, 0, 0, 1, 0, 1]

    def test_latest_filing_wins_and_order_does_not_matter(self):
        weak = filing(5 * DAY, **{**GOOD, "total_liabilities": 200})
        assert self.run([filing(**GOOD), weak]) == [0, 0, 0, 1, 0, 0]
        assert self.run([weak, filing(**GOOD)]) == [0, 0, 0, 1, 0, 0]
        # A later filing without eps keeps the P/E of the earlier one.
        assert self.run([filing(**GOOD), filing(4 * DAY, **{**GOOD, "eps": None})]) == [0, 0, 0, 1, 0, 1]

    def test_equal_filing_dates_take_the_later_filing(self):
        weak = filing(0, **{**GOOD, "net_income": 1})
        assert self.run([filing(**GOOD), weak]) == [0] * 6
        assert self.run([weak, filing(**GOOD)]) == [0, 0, 0, 1, 0, 1]

    @pytest.mark.parametrize("period", [0, 6, 7, MAX_U32])
    def test_periods_without_a_signal(self, period):
        assert self.run([filing(**GOOD)], config={"donchianPeriod": period}) == [0] * 6

    def test_default_period_and_configuration_forms(self):
        closes = list(range(1, 23))  # P/E 1 / 1: every filing test passes
        prices = bars(closes)
        points = [filing(**GOOD)]
        expected = [0] * 20 + [1, 1]
        for config in (None, {}, [None] * 4, {"roe_threshold": 0.15, "donchian_period": 20}):
            assert signals("qarp_strategy", points, prices, config) == expected


# ---------------------------------------------------------------------------
# Value momentum


class TestCompositeValueMomentum:
    CLOSES = [5, 4, 3, 2, 3, 4, 5, 6]
    # sma2 crosses above sma3 at bar 5 (3.5 > 3 after 2.5 <= 2.667), RSI(2) 75 there.
    CONFIG = {"rsiPeriod": 2, "maFastPeriod": 2, "maSlowPeriod": 3}

    def run(self, points, closes=CLOSES, **config):
        return signals("composite_value_momentum_strategy", points, bars(closes), {**self.CONFIG, **config})

    def test_only_the_crossing_bar_signals(self):
        assert self.run([filing(eps=1)]) == [0, 0, 0, 0, 0, 1, 0, 0]

    def test_crossing_from_equal_averages(self):
        # Both averages 3 at bar 3, then 4.5 > 4.
        assert self.run([filing(eps=1)], closes=[3, 3, 3, 3, 6]) == [0, 0, 0, 0, 1]

    @pytest.mark.parametrize("config,expected", [
        ({"rsiThreshold": 74.9}, [0, 0, 0, 0, 0, 1, 0, 0]),
        ({"rsiThreshold": 75.0}, [0] * 8),
        ({"rsiPeriod": 1}, [0] * 8),
        ({"rsiPeriod": 8}, [0] * 8),
        ({"maFastPeriod": 0}, [0] * 8),
        ({"maSlowPeriod": 0}, [0] * 8),
        ({"peThreshold": 5.0}, [0] * 8),  # P/E 5 / 1
        ({"peThreshold": 5.5}, [0, 0, 0, 0, 0, 1, 0, 0]),
    ])
    def test_thresholds_and_periods(self, config, expected):
        assert self.run([filing(eps=1)], **config) == expected

    def test_fast_period_above_slow_period_is_accepted(self):
        # The fast average is NaN before bar 4; no signal can come earlier.
        out = self.run([filing(eps=1)], maFastPeriod=5, maSlowPeriod=2, rsiThreshold=-1)
        assert out[:4] == [0, 0, 0, 0]

    def test_filings_without_a_price_to_earnings(self):
        assert self.run([filing(eps=None), filing(DAY, eps=0)]) == [0] * 8
        # A later filing whose P/E is too high stops the signal.
        assert self.run([filing(eps=1), filing(5 * DAY, eps=0.1)]) == [0] * 8
        assert self.run([filing(eps=1), filing(6 * DAY, eps=0.1)]) == [0, 0, 0, 0, 0, 1, 0, 0]


class TestVelmoraValueMomentum:
    CLOSES = [1, 2, 3, 4, 3, 5]  # sma2: nan 1.5 2.5 3.5 3.5 4

    def run(self, points, config=None):
        return signals("velmora_value_momentum_strategy", points, bars(self.CLOSES), {"smaPeriod": 2, **(config or {})})

    def test_close_above_the_average_after_the_warm_up(self):
        # Bar 1 closes above its average but is still inside the warm-up.
        assert self.run([filing(eps=1)]) == [0, 0, 1, 1, 0, 1]

    def test_latest_filing_with_a_price_to_earnings_counts(self):
        # From bar 3 on the P/E is 4 / 0.1 = 40; a later filing without eps keeps it.
        points = [filing(eps=1), filing(3 * DAY, eps=0.1), filing(4 * DAY)]
        assert self.run(points) == [0, 0, 1, 0, 0, 0]

    @pytest.mark.parametrize("config", [{"smaPeriod": 0}, {"smaPeriod": 6}, {"peThreshold": 1.0}])
    def test_no_signal(self, config):
        assert self.run([filing(eps=1)], config) == [0] * 6


# ---------------------------------------------------------------------------
# Growth quality


class TestGrowthQuality:
    CLOSES = [1, 2, 3, 4, 5, 6]  # rising: RSI(2) 99.0 from bar 1

    def run(self, points, config=None, closes=CLOSES):
        return signals("growth_quality_strategy", points, bars(closes), {"rsiPeriod": 2, **(config or {})})

    @pytest.mark.parametrize("first,second", [(1.0, 1.2), (-1.0, -0.8)])
    def test_growth_over_the_absolute_earlier_eps(self, first, second):
        points = [filing(eps=first, net_income=20, shareholders_equity=100),
                  filing(2 * DAY, eps=second, net_income=20, shareholders_equity=100)]
        assert self.run(points) == [0, 0, 1, 1, 1, 1]
        assert self.run(points[::-1]) == [0, 0, 1, 1, 1, 1]

    def test_no_growth_value(self):
        single = [filing(eps=1.0, net_income=20, shareholders_equity=100)]
        assert self.run(single) == [0] * 6
        zero_base = [filing(eps=0.0, net_income=20, shareholders_equity=100), filing(2 * DAY, eps=1.0)]
        assert self.run(zero_base) == [0] * 6

    def test_negative_minimums_pass_before_the_first_value(self):
        points = [filing(eps=1.0), filing(2 * DAY, eps=1.2)]
        assert self.run(points) == [0] * 6  # no return on equity at all
        assert self.run(points, {"minRoe": -0.5}) == [0, 0, 1, 1, 1, 1]
        assert self.run(points, {"minRoe": -0.5, "minEpsGrowth": -0.5}) == [0, 1, 1, 1, 1, 1]

    @pytest.mark.parametrize("config,closes", [
        ({"minRsi": 100.0}, CLOSES), ({"rsiPeriod": 6}, CLOSES), ({"rsiPeriod": 1}, CLOSES),
        ({}, [6, 5, 4, 3, 2, 1]),
    ])
    def test_rsi_test(self, config, closes):
        points = [filing(eps=1.0, net_income=20, shareholders_equity=100),
                  filing(0, eps=1.2, net_income=20, shareholders_equity=100)]
        assert self.run(points, config, closes) == [0] * 6


# ---------------------------------------------------------------------------
# Value momentum pattern


def inverse_head_and_shoulders():
    """20 bars: troughs on the lows at 3, 8 (head) and 13; the highs break the
    neckline (11) at bar 16."""
    lows = [10.0] * 20
    lows[3], lows[8], lows[13] = 8.0, 6.0, 8.0
    highs = [11.0] * 20
    highs[16] = 13.0
    return [bar(i * DAY, 10.5, high=h, low=l) for i, (h, l) in enumerate(zip(highs, lows))]


def head_and_shoulders_top():
    """The mirror image: a top whose neckline (10) breaks at bar 16."""
    highs = [11.0] * 20
    highs[3], highs[8], highs[13] = 13.0, 15.0, 13.0
    lows = [10.0] * 20
    lows[16] = 8.0
    return [bar(i * DAY, 10.5, high=h, low=l) for i, (h, l) in enumerate(zip(highs, lows))]


CHEAP = dict(market_cap=1000, operating_cash_flow=150, capital_expenditure=50)  # P/FCF 10
BREAKOUT = [0] * 16 + [1, 0, 0, 0]


class TestValueMomentumPattern:
    def run(self, points, prices=None, config=None):
        return signals("value_momentum_pattern_strategy", points, prices or inverse_head_and_shoulders(), config)

    def test_signal_on_the_breakout_bar_only(self):
        assert self.run([filing(**CHEAP)]) == BREAKOUT

    @pytest.mark.parametrize("points,expected", [
        ([filing(17 * DAY, **CHEAP)], [0] * 20),                       # no P/FCF before the breakout
        ([filing(16 * DAY, **CHEAP)], BREAKOUT),                       # filed on the breakout bar
        ([filing(**{**CHEAP, "market_cap": 1500})], [0] * 20),         # exactly 15
        ([filing(**{**CHEAP, "capital_expenditure": None})], BREAKOUT),  # 1000 / 150
        # The latest filing has no free cash flow: the earlier one decides.
        ([filing(**CHEAP), filing(10 * DAY, market_cap=10, operating_cash_flow=50, capital_expenditure=50)],
         BREAKOUT),
        ([filing(**{**CHEAP, "market_cap": 5000}), filing(10 * DAY, market_cap=10, operating_cash_flow=0)],
         [0] * 20),
        # Filings of another symbol are looked up together.
        ([filing(**{**CHEAP, "market_cap": 5000}), filing(10 * DAY, symbol="OTHER", **CHEAP)], BREAKOUT),
    ])
    def test_price_to_free_cash_flow(self, points, expected):
        assert self.run(points) == expected

    def test_a_top_never_signals(self):
        assert velmora.head_and_shoulders(*([[b[k] for b in head_and_shoulders_top()] for k in
                                             ("open", "high", "low", "close")]), 5, 0.02, 0.005)[16] == -1.0
        assert self.run([filing(**CHEAP)], head_and_shoulders_top()) == [0] * 20

    def test_pattern_configuration(self):
        points = [filing(**CHEAP)]
        assert self.run(points, config={"patternMinDistance": 6}) == [0] * 20
        assert self.run(points, config={"pattern_min_distance": 0}) == BREAKOUT
        assert self.run(points, config=[20, None, 0.03]) == BREAKOUT
        assert self.run(points, config={"pfcfThreshold": 10.0}) == [0] * 20
        assert self.run(points, inverse_head_and_shoulders()[:14]) == [0] * 14
        assert error_of(velmora.value_momentum_pattern_strategy, points, inverse_head_and_shoulders(),
                        {"deviation": 0.1}).startswith("invalid config: unknown field `deviation`")


# ---------------------------------------------------------------------------
# Multi-factor value


def trending_up(n):
    """Bars closing at their high: with multiplier 0 the super trend is the
    mid price, below the close from the first defined bar on."""
    return [bar(i * DAY, 10.0 + i, high=10.0 + i, low=8.0 + i) for i in range(n)]


# P/E 10 / 1 = 10 (priced with bar 0), P/B 1.2, P/FCF 120 / 6 = 20: two of three.
TWO_OF_THREE = dict(eps=1, market_cap=120, shareholders_equity=100, operating_cash_flow=6)


class TestMultiFactorValue:
    def run(self, points, prices=None, **config):
        cfg = {"superTrendPeriod": 3, "superTrendMultiplier": 0.0, **config}
        return signals("multi_factor_value_strategy", points, prices or trending_up(8), cfg)

    @pytest.mark.parametrize("required,expected", [
        (0, [0, 0, 0, 1, 1, 1, 1, 1]), (1, [0, 0, 0, 1, 1, 1, 1, 1]), (2, [0, 0, 0, 1, 1, 1, 1, 1]),
        (3, [0] * 8), (4, [0] * 8),
    ])
    def test_counted_factor_tests(self, required, expected):
        assert self.run([filing(**TWO_OF_THREE)], requiredFactors=required) == expected

    def test_required_zero_needs_no_filing_figures(self):
        assert self.run([filing()], requiredFactors=0) == [0, 0, 0, 1, 1, 1, 1, 1]
        assert self.run([filing()], requiredFactors=1) == [0] * 8

    @pytest.mark.parametrize("data,config", [
        (TWO_OF_THREE, {"peThreshold": 10.0}),                            # P/E exactly 10
        (TWO_OF_THREE, {"pbThreshold": 1.2}),                             # P/B exactly 1.2
        (TWO_OF_THREE, {"pfcfThreshold": 20.0, "requiredFactors": 3}),    # P/FCF exactly 20
        ({**TWO_OF_THREE, "market_cap": 150}, {}),                        # P/B 1.5, P/FCF 25
        ({**TWO_OF_THREE, "operating_cash_flow": 0}, {"pfcfThreshold": 1e300, "requiredFactors": 3}),
    ])
    def test_strict_thresholds_and_missing_ratios(self, data, config):
        assert self.run([filing(**data)], **{"requiredFactors": 2, **config}) == [0] * 8

    def test_negative_ratios_pass(self):
        data = dict(eps=-1, market_cap=-120, shareholders_equity=100, operating_cash_flow=6)
        assert self.run([filing(**data)], requiredFactors=2) == [0, 0, 0, 1, 1, 1, 1, 1]

    def test_later_filings(self):
        # Free cash flow not above 0: the earlier P/FCF stays (20, failing).
        later = filing(5 * DAY, eps=1, market_cap=60, shareholders_equity=100, operating_cash_flow=0)
        assert self.run([filing(**TWO_OF_THREE), later], requiredFactors=3) == [0] * 8
        # A filing after the last bar applies to no bar.
        assert self.run([filing(9 * DAY, **TWO_OF_THREE)], requiredFactors=1) == [0] * 8

    def test_direction_decides_with_the_warm_up(self):
        closes = [10, 12, 11, 9, 13, 15, 14, 10, 9, 12, 16, 18]
        prices = [bar(i * DAY, c, high=c + 1.5, low=c - 1) for i, c in enumerate(closes)]
        trend = velmora.super_trend([b["high"] for b in prices], [b["low"] for b in prices], closes, 3, 1.0)
        expected = [int(i >= 3 and d > 0) for i, d in enumerate(trend["direction"])]
        assert 0 < sum(expected) < len(closes) - 3
        assert self.run([filing()], prices, superTrendMultiplier=1.0, requiredFactors=0) == expected

    def test_defaults_and_periods(self):
        prices = [bar(i * DAY, 10.0 + i, high=10.0 + i, low=8.0 + i) for i in range(16)]
        out = signals("multi_factor_value_strategy", [filing(**TWO_OF_THREE)], prices, {"superTrendMultiplier": 0})
        assert out == [0] * 14 + [1, 1]
        assert self.run([filing(**TWO_OF_THREE)], trending_up(2)) == [0, 0]
        assert self.run([filing(**TWO_OF_THREE)], superTrendPeriod=0) == [0] * 8


# ---------------------------------------------------------------------------
# Alternative data


def flows(values, step=DAY, start=0):
    return [netflow(start + i * step, v) for i, v in enumerate(values)]


def market(prices, market_id="m1", step=DAY):
    return [odds(i * step, p, market_id) for i, p in enumerate(prices)]


class TestAlternativeData:
    # Flow: 0.2, 0.25, 0.0, 1.0. Odds (3 records back): 0.2, 0.2, -0.2.
    FLOW = flows([100, 120, 150, 150, 300])
    ODDS = market([0.5, 0.5, 0.5, 0.6, 0.6, 0.4])

    def test_series_paired_by_position(self):
        assert signals("alternative_data_strategy", self.FLOW, self.ODDS) == [1, 1, 0, 0]
        assert signals("alternative_data_strategy", self.FLOW[::-1], self.ODDS[::-1]) == [1, 1, 0, 0]

    @pytest.mark.parametrize("config,expected", [
        ({"exchangeThreshold": 0.2}, [0, 1, 0, 0]),   # 0.2 is not above 0.2
        ({"oddsThreshold": 0.2}, [0, 0, 0, 0]),       # (0.6 - 0.5) / 0.5 just below 0.2
        ({"exchangeThreshold": -1, "oddsThreshold": -1}, [1, 1, 1, 0]),
        ({"oddsPeriod": 0}, [0, 0, 0, 0, 0, 0]),      # every record against itself: 0.0
        ({"oddsPeriod": 0, "oddsThreshold": -0.1}, [1, 1, 0, 1, 0, 0]),
        ({"oddsPeriod": 6}, [0, 0, 0, 0]),
        ({"exchangePeriod": 0}, [0, 0, 0]),
    ])
    def test_configuration(self, config, expected):
        assert signals("alternative_data_strategy", self.FLOW, self.ODDS, config) == expected

    def test_gaps_drop_flow_values(self):
        # The third record lies 8 days after the second: no value for it.
        records = [netflow(0, 100), netflow(DAY, 120), netflow(9 * DAY, 150), netflow(10 * DAY, 300)]
        odds_up = market([0.5, 0.5, 0.5, 0.6, 0.6, 0.6])
        # Flow with the default 7 days: 0.2, 1.0 (the 0.25 of the gap is gone).
        assert signals("alternative_data_strategy", records, odds_up) == [1, 1, 0]
        assert signals("alternative_data_strategy", records, odds_up, {"exchangePeriod": 8}) == [1, 1, 1]
        # Same time: exchangePeriod 0 still pairs them.
        same = [netflow(0, 100), netflow(0, 150)]
        assert signals("alternative_data_strategy", same, odds_up, {"exchangePeriod": 0}) == [1, 0, 0]

    @pytest.mark.parametrize("metric", ["ExchangeNetflow", "exchangeNetflow ", "exchangeInflow"])
    def test_other_metrics_do_not_count(self, metric):
        records = [netflow(i * DAY, v, metric) for i, v in enumerate([100, 120, 150])]
        assert signals("alternative_data_strategy", records, self.ODDS) == [0, 0, 0]

    def test_empty_series_give_an_empty_array(self):
        out = velmora.alternative_data_strategy([netflow(0, 1.0)], [odds(0, 0.5)])
        assert out.dtype == np.int8 and out.shape == (0,)


# ---------------------------------------------------------------------------
# Event driven


class TestEventDriven:
    CLOSES = [1, 2, 3, 4, 5, 6, 7, 8]

    def run(self, records, closes=CLOSES, config=None):
        return signals("event_driven_strategy", records, bars(closes), {"smaPeriod": 2, **(config or {})})

    def test_highest_price_so_far_of_any_market(self):
        records = [odds(3 * DAY, 0.8, "a"), odds(4 * DAY, 0.2, "b"), odds(5 * DAY, 0.1, "a")]
        assert self.run(records) == [0, 0, 0, 1, 1, 1, 1, 1]
        # Order, market ids and volumes change nothing.
        shuffled = [odds(5 * DAY, 0.1, "x", 9), odds(3 * DAY, 0.8, "y", 0), odds(4 * DAY, 0.2, "x", 5)]
        assert self.run(shuffled) == [0, 0, 0, 1, 1, 1, 1, 1]

    @pytest.mark.parametrize("config,records,expected", [
        ({"oddsThreshold": -1}, [odds(99 * DAY, 0.9)], [0, 0, 1, 1, 1, 1, 1, 1]),
        ({}, [odds(2 * DAY, 0.7)], [0] * 8),
        ({"oddsThreshold": 0.69}, [odds(2 * DAY, 0.7)], [0, 0, 1, 1, 1, 1, 1, 1]),
        ({"smaPeriod": 0}, [odds(0, 0.9)], [0] * 8),
        ({"smaPeriod": 8}, [odds(0, 0.9)], [0] * 8),
        ({"smaPeriod": 7}, [odds(0, 0.9)], [0] * 7 + [1]),
        ([None, 3], [odds(0, 0.9)], [0, 0, 0, 1, 1, 1, 1, 1]),
    ])
    def test_configuration(self, config, records, expected):
        out = signals("event_driven_strategy", records, bars(self.CLOSES), config if isinstance(config, list)
                      else {"smaPeriod": 2, **config})
        assert out == expected

    def test_close_must_lie_above_the_average(self):
        assert self.run([odds(0, 0.9)], closes=[5] * 8) == [0] * 8
        assert self.run([odds(0, 0.9)], closes=[5, 5, 5, 6, 5, 5, 7, 7]) == [0, 0, 0, 1, 0, 0, 1, 0]

    def test_float_period_is_refused(self):
        assert error_of(velmora.event_driven_strategy, [odds(0, 0.9)], bars(self.CLOSES), {"sma_period": 10.0}) == (
            "invalid config: invalid type: floating point `10.0`, expected u32")


# ---------------------------------------------------------------------------
# On-chain confirmation


class TestOnChainConfirmation:
    # EMA(2) crosses above EMA(3) at bar 5 (3.611 > 3.5 after 2.833 <= 3).
    CLOSES = [5, 4, 3, 2, 3, 4, 5, 6]
    CROSS = [0, 0, 0, 0, 0, 1, 0, 0]

    def run(self, records, config=None):
        return signals("on_chain_confirmation_strategy", records, bars(self.CLOSES),
                       {"fastEma": 2, "slowEma": 3, **(config or {})})

    def test_cross_with_outflow(self):
        assert self.run([netflow(0, -0.5)]) == self.CROSS
        assert self.run([netflow(5 * DAY, -0.5)]) == self.CROSS
        assert self.run([netflow(6 * DAY, -0.5)]) == [0] * 8

    @pytest.mark.parametrize("records,config,expected", [
        ([netflow(0, -0.1)], {}, [0] * 8),                          # exactly -threshold
        ([netflow(0, -0.1)], {"netflowThreshold": 0.09}, CROSS),
        ([], {"netflowThreshold": -0.5}, CROSS),                    # nothing known: 0.0
        ([netflow(0, -0.5, "ExchangeNetflow")], {}, [0] * 8),
        ([netflow(0, -0.5, "ExchangeNetflow")], {"netflowThreshold": -0.01}, CROSS),
        # The latest record at or before the bar; equal times: the later one.
        ([netflow(0, -0.5), netflow(4 * DAY, 0.3)], {}, [0] * 8),
        ([netflow(5 * DAY, 0.0), netflow(5 * DAY, -0.5)], {}, CROSS),
        ([netflow(5 * DAY, -0.5), netflow(5 * DAY, 0.0)], {}, [0] * 8),
        ([netflow(0, -0.5)], {"fastEma": 0}, [0] * 8),
        ([netflow(0, -0.5)], {"slowEma": 0}, [0] * 8),
        ([netflow(0, -0.5)], {"slowEma": 8}, [0] * 8),
    ])
    def test_netflow_and_periods(self, records, config, expected):
        records = records or [netflow(0, 1.0, "other")]
        assert self.run(records, config) == expected

    def test_a_cross_marks_its_own_bar_only(self):
        out = signals("on_chain_confirmation_strategy", [netflow(0, -1)], bars([1] * 5 + list(range(2, 12))),
                      {"fastEma": 2, "slowEma": 4})
        assert out == [0] * 5 + [1] + [0] * 9


# ---------------------------------------------------------------------------
# Multi-factor portfolio


def factor_lists(values, qualities=None, momenta=None):
    n = len(values)
    qualities = qualities if qualities is not None else [0.0] * n
    momenta = momenta if momenta is not None else [0.0] * n
    return [factor(v) for v in values], [factor(q) for q in qualities], [factor(m) for m in momenta], \
        [bar(0, 1.0)] * n


class TestMultiFactorPortfolio:
    def run(self, values, qualities=None, momenta=None, config=None):
        return weights("multi_factor_strategy", *factor_lists(values, qualities, momenta), config)

    @pytest.mark.parametrize("values,config,expected", [
        ([5.0], None, [1.0]),
        ([1.0, 2.0, 3.0], None, [0.0, 0.0, 1.0]),                      # floor(0.6) = 0 -> 1
        ([float(v) for v in range(10)], None, [0.0] * 8 + [0.5, 0.5]),
        ([3.0, 2.0, 2.0, 1.0], {"topPercentile": 0.5}, [0.5, 0.5, 0.0, 0.0]),  # tie: lower index
        ([1.0, 1.0, 1.0], {"topPercentile": 0.9}, [0.5, 0.5, 0.0]),    # all equal: order decides
        ([1.0, 2.0, 3.0], {"topPercentile": 0.0}, [0.0, 0.0, 1.0]),
        ([1.0, 2.0, 3.0], {"topPercentile": -2.0}, [0.0, 0.0, 1.0]),
        ([1.0, 2.0, 3.0, 4.0], {"topPercentile": 1.5}, [1 / 6] * 4),
        ([1.0, 2.0, 3.0], {"valueWeight": -1.0}, [1.0, 0.0, 0.0]),
    ])
    def test_ranking_and_weights(self, values, config, expected):
        assert self.run(values, config=config) == expected

    def test_weights_combine_the_three_factors(self):
        values, qualities, momenta = [3.0, 1.0, 2.0], [1.0, 3.0, 2.0], [1.0, 2.0, 3.0]
        # z-scores: value (1, -1, 0), quality (-1, 1, 0), momentum (-1, 0, 1).
        assert self.run(values, qualities, momenta) == [0.0, 0.0, 1.0]
        assert self.run(values, qualities, momenta, {"momentumWeight": 0.0}) == [1.0, 0.0, 0.0]
        only_momentum = {"valueWeight": 0, "qualityWeight": 0}
        assert self.run(values, qualities, momenta, only_momentum) == [0.0, 0.0, 1.0]
        assert self.run(values, qualities, momenta, {**only_momentum, "momentumWeight": -1}) == [1.0, 0.0, 0.0]
        assert self.run(values, qualities, momenta, {"qualityWeight": 3}) == [0.0, 1.0, 0.0]

    def test_positions_not_symbols(self):
        v = [factor(1.0, "X", 5), factor(9.0, "Y", 1)]
        q = [factor(0.0, "Y"), factor(0.0, "X")]
        out = weights("multi_factor_strategy", v, q, q, [bar(0, 1.0), bar(1, 2.0)])
        assert out == [0.0, 1.0]

    @pytest.mark.parametrize("cut,lengths", [
        ((3, 3, 3, 2), "3, 3, 3, 2"),
        ((3, 2, 3, 3), "3, 2, 3, 3"),
        ((3, 3, 1, 3), "3, 3, 1, 3"),
        ((2, 3, 3, 3), "2, 3, 3, 3"),
    ])
    def test_unequal_lengths_are_refused(self, cut, lengths):
        # Weights for lists that do not line up would be wrong, not merely empty.
        lists = [items[:k] for items, k in zip(factor_lists([1.0, 2.0, 3.0]), cut)]
        assert error_of(velmora.multi_factor_strategy, *lists) == (
            "value_factors, quality_factors, momentum_factors and prices must have the same length "
            f"(got {lengths})")

    def test_rebalance_interval_is_read_but_changes_nothing(self):
        args = factor_lists([1.0, 2.0, 3.0])
        assert weights("multi_factor_strategy", *args, {"rebalanceInterval": 5}) == [0.0, 0.0, 1.0]
        for value, reason in [(2.5, "invalid type: floating point `2.5`, expected u32"),
                              (-1, "invalid value: integer `-1`, expected u32")]:
            assert error_of(velmora.multi_factor_strategy, *args, {"rebalance_interval": value}) == (
                "invalid config: " + reason)
        assert error_of(velmora.multi_factor_strategy, *args, [None] * 4) == (
            "invalid config: invalid length 4, expected struct MultiFactorConfig with 5 elements")
        assert error_of(velmora.multi_factor_strategy, *args, "x") == (
            'invalid config: invalid type: string "x", expected struct MultiFactorConfig')

    def test_error_order(self):
        good = [factor(1.0)]
        bad = [{"symbol": "A", "date": 0}]
        fn = velmora.multi_factor_strategy
        with pytest.raises(TypeError) as e:
            fn(bad, bad, bad, "abc")
        assert e.value.__notes__ == ["while processing 'prices'"]
        assert error_of(fn, good, bad, bad, [{"time": 0}]) == "invalid quality_factors: missing field `value`"
        assert error_of(fn, [], [], [], [{"time": 0}]) == "invalid prices: missing field `open`"
        assert error_of(fn, [], [], [], [], {"x": 1}) == "value_factors must not be empty"
        assert error_of(fn, good, [], [], []) == "quality_factors must not be empty"
        assert error_of(fn, good, good, [], []) == "momentum_factors must not be empty"
        assert error_of(fn, good, good, good, [], {"x": 1}) == "prices must not be empty"
        assert error_of(fn, [], good, good, [bar(0, 1.0)] * 2) == "value_factors must not be empty"
        assert error_of(fn, good, good, good, [bar(0, 1.0)] * 2, {"x": 1}).startswith("invalid config: ")
        assert error_of(fn, good, good, good, [bar(0, 1.0)], {"x": 1}) == (
            "invalid config: unknown field `x`, expected one of `rebalanceInterval`, `topPercentile`, "
            "`valueWeight`, `qualityWeight`, `momentumWeight`")


# ---------------------------------------------------------------------------
# Risk parity and dual momentum


class TestRiskParity:
    @staticmethod
    def run(closes, config=None):
        return weights("risk_parity_strategy", np.asarray(closes, dtype=float), config)

    def test_inverse_volatility(self):
        # Returns +-1% and +-2%: population deviations 0.01 and 0.02.
        closes = [[100, 101, 101 * 0.99], [100, 102, 102 * 0.98]]
        np.testing.assert_allclose(self.run(closes, {"volatilityPeriod": 2}), [2 / 3, 1 / 3])
        np.testing.assert_allclose(self.run(closes, [2, 0.5]), [2 / 3, 1 / 3])

    @pytest.mark.parametrize("closes,period,expected", [
        (np.linspace(1, 2, 200).reshape(2, 100), None, [0.0, 0.0]),   # 100 columns < 252
        ([[5, 5, 5, 5], [1, 2, 1, 2]], 3, [0.0, 1.0]),                 # constant row
        ([[1, 2, 4, 3], [1, 2, 1, 2]], 0, [0.0, 0.0]),
        ([[1, 2, 4, 3], [1, 2, 1, 2]], 1, [0.0, 0.0]),
        ([[1, 2, 4, 3], [1, 2, 1, 2]], 4, [0.0, 0.0]),                 # needs one more column
        ([[1, 2, 4, 3], [1, 2, 1, 2]], MAX_U32, [0.0, 0.0]),
        ([[1, float("nan"), 2, 3], [1, 2, 1, 2]], 3, [0.0, 1.0]),      # NaN volatility takes no part
        ([[], []], None, [0.0, 0.0]),
    ])
    def test_rows_without_a_positive_volatility(self, closes, period, expected):
        config = None if period is None else {"volatilityPeriod": period}
        assert self.run(np.asarray(closes, dtype=float).reshape(len(closes), -1), config) == expected

    def test_window_and_zero_prices(self):
        # Window of 3 returns over 4 columns: (2-1)/1, (4-2)/2, (3-4)/4.
        row = [1.0, 2.0, 4.0, 3.0]
        returns = np.array([1.0, 1.0, -0.25])
        vol_a = returns.std()
        vol_b = np.array([1.0, -0.5, 1.0]).std()
        out = self.run([row, [1, 2, 1, 2]], {"volatilityPeriod": 3})
        np.testing.assert_allclose(out, np.array([1 / vol_a, 1 / vol_b]) / (1 / vol_a + 1 / vol_b))
        # The oldest column lies outside a window of 2: only the last two returns.
        vol_c = np.array([1.0, -0.25]).std()
        np.testing.assert_allclose(self.run([row, [1, 2, 1, 2]], {"volatilityPeriod": 2}),
                                   np.array([1 / vol_c, 1 / 0.75]) / (1 / vol_c + 1 / 0.75))
        # A return over a price of 0 is skipped: [-1, 1, 0.5] remain.
        zero = [1.0, 0.0, 1.0, 2.0, 3.0]
        vol_z = np.array([-1.0, 1.0, 0.5]).std()
        vol_w = np.array([1.0, -0.5, 1.0, -0.5]).std()
        np.testing.assert_allclose(self.run([zero, [1, 2, 1, 2, 1]], {"volatilityPeriod": 4}),
                                   np.array([1 / vol_z, 1 / vol_w]) / (1 / vol_z + 1 / vol_w))

    def test_input_and_configuration(self):
        assert weights("risk_parity_strategy", [[1, 2, 1], [1, 1.5, 1]], {"volatilityPeriod": 2})[0] < 0.5
        assert self.run(np.empty((3, 0))) == [0.0, 0.0, 0.0]
        assert error_of(velmora.risk_parity_strategy, np.empty((0, 4))) == "closes must not be empty"
        assert error_of(velmora.risk_parity_strategy, np.empty((0, 4)), {"x": 1}) == "closes must not be empty"
        for bad in ([1.0, 2.0], [[1.0, 2.0], [1.0]]):
            with pytest.raises((TypeError, ValueError)) as e:
                velmora.risk_parity_strategy(bad)
            assert e.value.__notes__ == ["while processing 'closes'"]
        closes = [[100, 101, 99.99], [100, 102, 99.96]]
        base = weights("risk_parity_strategy", closes, {"volatilityPeriod": 2})
        assert weights("risk_parity_strategy", closes, {"volatilityPeriod": 2, "riskTarget": 0.5}) == base
        assert weights("risk_parity_strategy", np.asfortranarray(closes), {"volatility_period": 2}) == base
        strided = np.repeat(np.asarray(closes), 2, axis=1)[:, ::2]
        assert not strided.flags["C_CONTIGUOUS"]
        assert weights("risk_parity_strategy", strided, [2, None]) == base
        assert error_of(velmora.risk_parity_strategy, closes, {"riskTarget": "x"}) == (
            'invalid config: invalid type: string "x", expected f64')
        assert error_of(velmora.risk_parity_strategy, closes, {"volatilityPeriod": 252.0}) == (
            "invalid config: invalid type: floating point `252.0`, expected u32")
        assert error_of(velmora.risk_parity_strategy, closes, [1, 2, 3]) == (
            "invalid config: invalid length 3, expected fewer elements in array")
        assert error_of(velmora.risk_parity_strategy, closes, []) == (
            "invalid config: invalid length 0, expected struct RiskParityConfig with 2 elements")
        assert error_of(velmora.risk_parity_strategy, closes, {"period": 1}) == (
            "invalid config: unknown field `period`, expected `volatilityPeriod` or `riskTarget`")


class TestDualMomentum:
    @staticmethod
    def run(closes, config=None):
        return weights("dual_momentum_strategy", np.asarray(closes, dtype=float), config)

    @pytest.mark.parametrize("closes,period,expected", [
        ([[1, 1.1], [1, 1.25], [2, 2.5]], 1, [0.0, 1.0, 0.0]),   # momenta 0.10, 0.25, 0.25
        ([[1, 0.9], [2, 1.0]], 1, [0.0, 0.0]),                   # all negative
        ([[1, 1], [2, 1.5]], 1, [0.0, 0.0]),                     # best exactly 0
        ([[0, 5], [1, 1.2]], 1, [0.0, 1.0]),                     # reference 0 takes no part
        ([[1, 5, 1], [1, 1, 1.2]], 2, [0.0, 1.0]),               # look-back 2 from the newest
        ([[1, 5, 1], [1, 1, 1.2]], 1, [0.0, 1.0]),
        ([[1, 2, 3], [3, 2, 1]], 0, [0.0, 0.0]),                 # reference = newest
        ([[1, 2, 3], [3, 2, 1]], 3, [0.0, 0.0]),
        ([[1, 2, 3], [3, 2, 1]], MAX_U32, [0.0, 0.0]),
        ([[float("nan"), 2], [1, 1.1]], 1, [0.0, 1.0]),          # a NaN momentum never wins
        ([[float("nan"), 2], [1, 0.9]], 1, [0.0, 0.0]),
    ])
    def test_best_positive_momentum(self, closes, period, expected):
        assert self.run(closes, {"momentumPeriod": period}) == expected

    def test_defaults_look_back_252_columns(self):
        row_a = [1.0] + [100.0] * 251 + [2.0]
        row_b = [1.0] + [0.0] * 251 + [1.5]
        assert self.run([row_a[1:], row_b[1:]]) == [0.0, 0.0]
        assert self.run([row_a, row_b]) == [1.0, 0.0]

    def test_input_and_configuration(self):
        closes = [[1, 1.1], [1, 1.2]]
        assert self.run(closes, {"momentumPeriod": 1, "riskFreeRate": 0.5}) == [0.0, 1.0]
        assert self.run(closes, [1, None]) == [0.0, 1.0]
        assert self.run(np.empty((2, 0))) == [0.0, 0.0]
        assert error_of(velmora.dual_momentum_strategy, np.empty((0, 3))) == "closes must not be empty"
        with pytest.raises((TypeError, ValueError)) as e:
            velmora.dual_momentum_strategy([1.0, 2.0])
        assert e.value.__notes__ == ["while processing 'closes'"]
        with pytest.raises(ValueError) as e:
            velmora.dual_momentum_strategy(closes, object())
        assert e.value.__notes__ == ["while processing 'config'"]
        assert error_of(velmora.dual_momentum_strategy, closes, {"risk_free_rate": "x"}) == (
            'invalid config: invalid type: string "x", expected f64')
        assert error_of(velmora.dual_momentum_strategy, closes, [1]) == (
            "invalid config: invalid length 1, expected struct DualMomentumConfig with 2 elements")
        assert error_of(velmora.dual_momentum_strategy, closes, {"momentumPeriod": 1.0}) == (
            "invalid config: invalid type: floating point `1.0`, expected u32")


# ---------------------------------------------------------------------------
# Metadata and defaults documents

F = float


def meta(id_, name, description):
    return {"category": "velmora", "default_timeframes": ["1d", "1w"], "description": description, "id": id_,
            "name": name}


def bounds(*rows):
    return [{"max": F(mx), "min": F(mn), "param_name": p, "step": F(st)} for p, mn, mx, st in rows]


DOCUMENTS = {
    "qarp_strategy": (
        meta("qarp", "Quality at Reasonable Price",
             "Combines quality filters (ROE>15%, D/E<1.0, PE<20) with Donchian breakout entry"),
        {"deThreshold": 1.0, "donchianPeriod": 20, "peThreshold": 20.0, "roeThreshold": 0.15},
        bounds(("roeThreshold", 0.05, 0.3, 0.01), ("deThreshold", 0.5, 2.0, 0.1), ("peThreshold", 10, 30, 1),
               ("donchianPeriod", 5, 50, 1))),
    "composite_value_momentum_strategy": (
        meta("composite-value-momentum", "Composite Value Momentum",
             "Combines PE<20, RSI>50, and SMA crossover(10/30) for entry"),
        {"maFastPeriod": 10, "maSlowPeriod": 30, "peThreshold": 20.0, "rsiPeriod": 14, "rsiThreshold": 50.0},
        bounds(("peThreshold", 5, 30, 1), ("rsiThreshold", 30, 70, 5), ("rsiPeriod", 7, 21, 1),
               ("maFastPeriod", 5, 30, 1), ("maSlowPeriod", 10, 100, 5))),
    "velmora_value_momentum_strategy": (
        meta("velmora-value-momentum", "Velmora Value Momentum",
             "Combines PE<20 threshold with price above SMA(50) for entry"),
        {"peThreshold": 20.0, "smaPeriod": 50},
        bounds(("peThreshold", 5, 30, 1), ("smaPeriod", 10, 200, 5))),
    "growth_quality_strategy": (
        meta("growth-quality", "Growth Quality Strategy",
             "Combines EPS growth QoQ>10%, ROE>15%, and RSI>50 momentum confirmation"),
        {"minEpsGrowth": 0.1, "minRoe": 0.15, "minRsi": 50.0, "rsiPeriod": 14},
        bounds(("minEpsGrowth", 0.05, 0.3, 0.01), ("minRoe", 0.1, 0.25, 0.01), ("minRsi", 30, 70, 5),
               ("rsiPeriod", 7, 21, 1))),
    "value_momentum_pattern_strategy": (
        meta("value-momentum-pattern", "Value + Momentum Pattern Strategy",
             "Combines P/FCF<15 threshold with Inverse Head and Shoulders pattern detection"),
        {"pfcfThreshold": 15.0, "patternMinDistance": 5, "patternTolerance": 0.02},
        bounds(("pfcfThreshold", 5, 25, 1), ("patternMinDistance", 3, 10, 1),
               ("patternTolerance", 0.005, 0.05, 0.005))),
    "multi_factor_value_strategy": (
        meta("multi-factor-value", "Multi-Factor Value Strategy",
             "Combines P/FCF<15, PE<15, PB<1.5 with SuperTrend bullish confirmation, requiredFactors:1-3"),
        {"pbThreshold": 1.5, "peThreshold": 15.0, "pfcfThreshold": 15.0, "requiredFactors": 2,
         "superTrendMultiplier": 3.0, "superTrendPeriod": 14},
        bounds(("pfcfThreshold", 5, 30, 1), ("peThreshold", 5, 30, 1), ("pbThreshold", 0.5, 3.0, 0.1),
               ("requiredFactors", 1, 3, 1))),
    "alternative_data_strategy": (
        meta("alternative-data", "Alternative Data Strategy",
             "Combines exchange flow momentum with prediction odds momentum signals"),
        {"exchangePeriod": 7, "exchangeThreshold": 0.05, "oddsPeriod": 3, "oddsThreshold": 0.02},
        bounds(("exchangeThreshold", 0.01, 0.2, 0.01), ("exchangePeriod", 3, 30, 1),
               ("oddsThreshold", 0.01, 0.1, 0.01), ("oddsPeriod", 1, 10, 1))),
    "event_driven_strategy": (
        meta("event-driven", "Event Driven Strategy",
             "Enters when prediction market odds>0.7 and price is above SMA(20)"),
        {"oddsThreshold": 0.7, "smaPeriod": 20},
        bounds(("oddsThreshold", 0.3, 0.95, 0.05), ("smaPeriod", 5, 100, 5))),
    "on_chain_confirmation_strategy": (
        meta("on-chain-confirmation", "On-Chain Confirmation",
             "Uses EMA(12/26) crossover with exchange net outflow threshold confirmation"),
        {"fastEma": 12, "netflowThreshold": 0.1, "slowEma": 26},
        bounds(("fastEma", 5, 50, 1), ("slowEma", 10, 100, 1), ("netflowThreshold", 0.01, 0.5, 0.01))),
    "multi_factor_strategy": (
        meta("multi-factor-portfolio", "Multi-Factor Portfolio Strategy",
             "Z-score normalizes value/quality/momentum factors, composites with weights, selects top percentile, "
             "equal-weight allocation"),
        {"momentumWeight": 1.0, "qualityWeight": 1.0, "rebalanceInterval": 20, "topPercentile": 0.2,
         "valueWeight": 1.0},
        bounds(("topPercentile", 0.05, 0.5, 0.05), ("valueWeight", 0, 3, 0.5), ("qualityWeight", 0, 3, 0.5),
               ("momentumWeight", 0, 3, 0.5))),
    "risk_parity_strategy": (
        meta("risk-parity", "Risk Parity Portfolio Strategy",
             "Allocates weights inversely proportional to each asset's historical volatility"),
        {"riskTarget": 0.1, "volatilityPeriod": 252},
        bounds(("volatilityPeriod", 10, 500, 10), ("riskTarget", 0.02, 0.3, 0.01))),
    "dual_momentum_strategy": (
        meta("dual-momentum", "Dual Momentum Strategy",
             "Allocates 100% to the best performing asset with positive absolute momentum"),
        {"momentumPeriod": 252, "riskFreeRate": 0.02},
        bounds(("momentumPeriod", 20, 500, 10))),
}


def kinds(value):
    """The value with every number replaced by its Python type."""
    if isinstance(value, dict):
        return {k: kinds(v) for k, v in value.items()}
    if isinstance(value, list):
        return [kinds(v) for v in value]
    return type(value)


class TestDocuments:
    @pytest.mark.parametrize("name", list(DOCUMENTS))
    def test_metadata(self, name):
        doc = velmora.strategy_metadata(name)
        assert doc == DOCUMENTS[name][0]
        assert list(doc) == ["category", "default_timeframes", "description", "id", "name"]

    @pytest.mark.parametrize("name", list(DOCUMENTS))
    def test_defaults_keep_integer_and_float_kinds(self, name):
        _, params, bounds_ = DOCUMENTS[name]
        doc = velmora.strategy_defaults(name)
        assert list(doc) == ["optimization_bounds", "params"]
        assert doc["params"] == params and kinds(doc["params"]) == kinds(params)
        assert list(doc["params"]) == sorted(params)
        assert doc["optimization_bounds"] == bounds_ and kinds(doc["optimization_bounds"]) == kinds(bounds_)

    @pytest.mark.parametrize("name", BLENDED)
    def test_published_params_read_back_as_the_defaults(self, name):
        params = velmora.strategy_defaults(name)["params"]
        args = valid_args(name)
        fn = getattr(velmora, name)
        assert fn(*args, params).tolist() == fn(*args).tolist()

    def test_documents_are_fresh(self):
        doc = velmora.strategy_defaults("qarp_strategy")
        doc["params"]["donchianPeriod"] = 1
        assert velmora.strategy_defaults("qarp_strategy")["params"]["donchianPeriod"] == 20
