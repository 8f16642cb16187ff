"""How series reach the computation and results come back: arrays read in
place or copied, heavy functions computing without the interpreter lock,
run_strategy reading arrays of its input dict, and configuration dicts read
straight into the config record. Every road must give the bits the plain
road gives, the same errors, and leave the caller's arrays alone."""
import math

import numpy as np
import pytest

import velmora
from helpers import bars, outcome, outcomes_in_threads


N = 600


def walk(seed):
    """Closes, highs, lows and opens (the previous close) of a random walk."""
    b = bars(N, seed)
    c, h, l = (np.asarray(b[k]) for k in ("closes", "highs", "lows"))
    return c, h, l, np.concatenate([c[:1], c[:-1]])


CLOSE, HIGH, LOW, OPEN = walk(11)

# (name, call over closes c, highs h, lows l, opens o); light and heavy
# functions (the heavy ones copy their inputs and compute without the lock).
CALLS = [
    ("sma", lambda c, h, l, o: velmora.sma(c, 20)),
    ("ema", lambda c, h, l, o: velmora.ema(c, 12)),
    ("rsi", lambda c, h, l, o: velmora.rsi(c, {"period": 9})),
    ("macd", lambda c, h, l, o: velmora.macd(c)),
    ("atr", lambda c, h, l, o: velmora.atr(h, l, c)),
    ("bollinger_bands", lambda c, h, l, o: velmora.bollinger_bands(c, {"period": 10})),
    ("moving_standard_deviation", lambda c, h, l, o: velmora.moving_standard_deviation(c)),
    ("z_score", lambda c, h, l, o: velmora.z_score(c)),
    ("wma", lambda c, h, l, o: velmora.wma(c, 9)),
    ("linreg", lambda c, h, l, o: velmora.linreg(c)),
    ("cci", lambda c, h, l, o: velmora.cci(h, l, c)),
    ("aroon", lambda c, h, l, o: velmora.aroon(h, l)),
    ("percent_rank", lambda c, h, l, o: velmora.percent_rank(c)),
    ("find_peaks", lambda c, h, l, o: velmora.find_peaks(c, 3)),
    ("double_top", lambda c, h, l, o: velmora.double_top(o, h, l, c, None, None, None)),
    ("run_strategy rsi", lambda c, h, l, o: velmora.run_strategy("rsi", {"closes": c})),
    (
        "run_strategy bollinger_bands",
        lambda c, h, l, o: velmora.run_strategy("bollinger_bands", {"closes": c, "highs": h, "lows": l}),
    ),
]
IDS = [name for name, _ in CALLS]


def layouts(x):
    """The same values as differently laid out inputs."""
    doubled = np.repeat(x, 2)
    reversed_copy = x[::-1].copy()
    unaligned = np.frombuffer(b"\0" + x.tobytes(), dtype=np.float64, offset=1)
    readonly = x.copy()
    readonly.flags.writeable = False
    return {
        "list": x.tolist(),
        "strided": doubled[::2],
        "reversed": reversed_copy[::-1],
        "byteswapped": x.astype(">f8"),
        "unaligned": unaligned,
        "readonly": readonly,
    }


@pytest.mark.parametrize("call", [c for _, c in CALLS], ids=IDS)
def test_every_input_layout_gives_the_contiguous_result(call):
    want = outcome(lambda: call(CLOSE, HIGH, LOW, OPEN))
    forms = [layouts(s) for s in (CLOSE, HIGH, LOW, OPEN)]
    for layout in forms[0]:
        got = outcome(lambda: call(*(f[layout] for f in forms)))
        assert got == want, layout


@pytest.mark.parametrize("call", [c for _, c in CALLS], ids=IDS)
def test_input_arrays_are_never_written(call):
    inputs = [s.copy() for s in (CLOSE, HIGH, LOW, OPEN)]
    inputs[0][5] = math.nan  # a non-finite value sends some calls down their error road
    before = [a.tobytes() for a in inputs]
    for _ in range(2):
        outcome(lambda: call(*inputs))
        outcome(lambda: call(inputs[0], inputs[0], inputs[0], inputs[0]))  # one array for every parameter
    assert [a.tobytes() for a in inputs] == before


class _Spoils:
    """An integer whose conversion zeroes `target` first: Python code run
    while a later argument converts."""

    def __init__(self, target, value):
        self.target, self.value = target, value

    def __index__(self):
        self.target[:] = 0.0
        return self.value


class _SpoilingValues:
    """Integer values whose conversion to an array zeroes `target` first:
    NumPy calls __array__ while the argument converts."""

    def __init__(self, target, values):
        self.target, self.values = target, np.asarray(values, dtype=np.int64)

    def __array__(self, dtype=None, copy=None):
        self.target[:] = 0.0
        return self.values


def _spoiling_array(target, values):
    return _SpoilingValues(target, values)


@pytest.mark.parametrize(
    "call, plain",
    [
        (lambda x, spoil: velmora.sma(x, spoil(x, 5)), lambda x: velmora.sma(x, 5)),
        (
            lambda x, _: velmora.stochastic_oscillator(x, LOW, _spoiling_array(x, np.round(CLOSE))),
            lambda x: velmora.stochastic_oscillator(x, LOW, np.round(CLOSE)),
        ),
        (lambda x, spoil: velmora.rsi(x, {"period": spoil(x, 5)}), lambda x: velmora.rsi(x, {"period": 5})),
        (lambda x, spoil: velmora.find_peaks(x, spoil(x, 3)), lambda x: velmora.find_peaks(x, 3)),
    ],
)
def test_a_later_argument_changes_a_series_only_before_it_is_read(call, plain):
    # Every argument is converted before any series is read: the zeroes
    # written by a later argument's conversion are what the call reads,
    # whole, as a call given them would.
    x = CLOSE.copy()
    got = outcome(lambda: call(x, _Spoils))
    assert not x.any()  # the conversion did run
    assert got == outcome(lambda: plain(x.copy()))


def test_results_do_not_alias_the_input():
    x = CLOSE.copy()
    out = velmora.moving_max(x, 1)  # the input itself, value for value
    assert not np.shares_memory(out, x)
    x[:] = 0.0
    assert out.tolist() == CLOSE.tolist()


@pytest.mark.parametrize("call", [c for _, c in CALLS], ids=IDS)
def test_threads_give_the_serial_results(call):
    walks = [list(walk(k)) for k in range(4)]
    shared = [CLOSE, HIGH, LOW, OPEN]
    work = walks + [shared] * 4  # different arrays, and one array from several threads
    want = [outcome(lambda w=w: call(*w)) for w in work]
    assert outcomes_in_threads([lambda w=w: call(*w) for w in work], repeats=3) == want


# Calls on either side of the input length from which a heavy call copies its
# series and computes without the lock (4096 bars), and windowed sums on short
# and long windows (they release only from a window of 64 values).
RELEASE_BARS = 4096
EDGE_CALLS = [
    ("bollinger_bands", lambda c: velmora.bollinger_bands(c, {"period": 20, "stdDev": 2.0})),
    ("moving_standard_deviation", lambda c: velmora.moving_standard_deviation(c)),
    ("wma short window", lambda c: velmora.wma(c, 9)),
    ("wma long window", lambda c: velmora.wma(c, 64)),
    ("linreg long window", lambda c: velmora.linreg(c, {"period": 80, "offset": 3})),
    ("variance long window", lambda c: velmora.variance(c, {"period": 100})),
    ("find_peaks", lambda c: velmora.find_peaks(c, 3)),
]


@pytest.mark.parametrize("call", [c for _, c in EDGE_CALLS], ids=[name for name, _ in EDGE_CALLS])
@pytest.mark.parametrize("n", [RELEASE_BARS - 1, RELEASE_BARS])
def test_inputs_around_the_release_length_read_as_their_lists(call, n):
    x = np.asarray(bars(n, 5)["closes"])
    before = x.tobytes()
    want = outcome(lambda: call(x.tolist()))
    assert outcome(lambda: call(x)) == want
    assert outcomes_in_threads([lambda: call(x)] * 4, repeats=2) == [want] * 4
    assert x.tobytes() == before


class TestRunStrategyInput:
    """Arrays in the input dict are read straight; the result and every error
    equal those of the same values given as lists."""

    @staticmethod
    def both(inp, strategy="rsi", config=None):
        as_lists = {k: (v.tolist() if isinstance(v, np.ndarray) else v) for k, v in inp.items()}
        return (
            outcome(lambda: velmora.run_strategy(strategy, inp, config)),
            outcome(lambda: velmora.run_strategy(strategy, as_lists, config)),
        )

    @pytest.mark.parametrize(
        "inp",
        [
            {"closes": CLOSE},
            {"closes": CLOSE[::-1]},
            {"closes": CLOSE.astype(">f8")},
            {"closes": CLOSE.astype(np.float32)},
            {"closes": np.arange(40)},
            {"closes": np.array([], dtype=float)},
            {"closes": np.array([1.0, math.nan, 2.0])},
            {"closes": np.array([1.0, math.inf])},
            {"closes": np.array([True, False])},
            {"closes": np.ones((3, 2))},
            {"closes": CLOSE, "highs": np.array([1.0, -math.inf])},
            {"closes": CLOSE, "volumes": np.array([math.nan])},
            {"closes": CLOSE, "opens": None, "lows": LOW[::3]},
            {"highs": HIGH},
            {"closes": 5},
        ],
    )
    def test_array_values_read_as_their_lists(self, inp):
        direct, listed = self.both(inp)
        assert direct == listed

    def test_errors_keep_their_order(self):
        # The whole dict is converted first, in its order: a value that does
        # not convert is reported before any series problem.
        bad = {"closes": np.array([math.nan]), "note": object()}
        direct, listed = self.both(bad)
        assert direct == listed
        assert direct[0] is ValueError and "JSON-compatible" in direct[1]
        assert self.both({1: CLOSE})[0] == (ValueError, "dict keys must be strings")
        # closes is checked before the optional series, whatever the dict order.
        late = {"highs": np.array([math.nan]), "closes": np.array([math.nan])}
        assert self.both(late)[0] == (ValueError, "closes must be an array of numbers")

    @pytest.mark.parametrize("first", [True, False])
    def test_an_array_is_read_once_every_value_is_converted(self, first):
        # Converting another value may run Python code; the arrays are read
        # after it, as it left them (whole), wherever their keys come.
        closes = CLOSE.copy()

        class Spoiler:
            def __float__(self):
                closes[:] = math.nan
                return 1.0

        inp = {"closes": closes, "later": [Spoiler()]} if first else {"later": [Spoiler()], "closes": closes}
        got = outcome(lambda: velmora.run_strategy("rsi", inp))
        assert got == (ValueError, "closes must be an array of numbers")

    def test_strategies_of_three_categories(self):
        inp = {"closes": CLOSE, "highs": HIGH, "lows": LOW, "opens": OPEN, "volumes": np.full(N, 1000.0)}
        for strategy in ("alma_crossover", "bollinger_bands", "money_flow_index", "buy_and_hold"):
            direct, listed = self.both(inp, strategy)
            assert direct == listed, strategy


    @staticmethod
    def spoiled(x, where, value=math.nan):
        x = x.copy()
        x[where] = value
        return x

    @pytest.mark.parametrize("layout", ["contiguous", "strided", "reversed"])
    @pytest.mark.parametrize(
        "inp, message",
        [
            # series rsi does not read are checked all the same, in their fixed order
            ({"closes": CLOSE, "volumes": None, "opens": OPEN[:5]}, None),
            ({"closes": CLOSE, "volumes": np.full(N, math.inf)}, "volumes must be an array of numbers"),
            # a bad value past the length of the shorter series, and in the last value
            ({"closes": CLOSE, "opens": OPEN[:7], "lows": spoiled(LOW, N - 1)}, "lows must be an array of numbers"),
            ({"closes": CLOSE, "lows": LOW[:9], "opens": spoiled(OPEN, 8)}, "opens must be an array of numbers"),
            ({"volumes": spoiled(LOW, 0), "highs": spoiled(HIGH, 300), "closes": CLOSE},
             "highs must be an array of numbers"),
            ({"timestamps": spoiled(CLOSE, 1), "opens": OPEN, "highs": HIGH, "lows": LOW, "volumes": LOW,
              "closes": CLOSE}, "timestamps must be an array of numbers"),
            ({"timestamps": CLOSE, "opens": OPEN, "highs": HIGH, "lows": LOW, "volumes": spoiled(LOW, 3),
              "closes": CLOSE}, "volumes must be an array of numbers"),
            ({"closes": spoiled(CLOSE, 5), "opens": spoiled(OPEN, 5)}, "closes must be an array of numbers"),
        ],
    )
    def test_series_a_strategy_does_not_read(self, layout, inp, message):
        def relay(v):
            if not isinstance(v, np.ndarray):
                return v
            return {"contiguous": v, "strided": np.repeat(v, 2)[::2], "reversed": v[::-1].copy()[::-1]}[layout]

        relaid = {k: relay(v) for k, v in inp.items()}
        for strategy in ("rsi", "no_such_strategy"):
            direct, listed = self.both(relaid, strategy)
            assert direct == listed, strategy
        if message is not None:
            assert direct == (ValueError, message)
            assert outcome(lambda: velmora.run_strategy("rsi", relaid)) == (ValueError, message)
        else:
            assert outcome(lambda: velmora.run_strategy("rsi", relaid)) == \
                outcome(lambda: velmora.run_strategy("rsi", {"closes": CLOSE}))

    @pytest.mark.parametrize("where", [None, 0, 199_999, 200_000, 399_999])
    @pytest.mark.parametrize("key, value", [("closes", math.nan), ("volumes", math.inf), ("highs", -math.inf)])
    def test_long_series_read_are_checked_in_every_part_of_their_copy(self, where, key, value):
        # Long arrays a strategy reads are copied in parts, on several threads,
        # and checked as they are copied.
        n = 400_000
        inp = {"closes": np.resize(CLOSE, n), "highs": np.resize(HIGH, n), "lows": np.resize(LOW, n),
               "volumes": np.full(n, 1000.0)}
        if where is None:
            assert velmora.run_strategy("money_flow_index", inp).shape == (n,)
            return
        inp[key] = self.spoiled(inp[key], where, value)
        assert outcome(lambda: velmora.run_strategy("money_flow_index", inp)) == (
            ValueError, f"{key} must be an array of numbers")

    def test_a_series_not_read_is_checked_as_python_code_left_it(self):
        # Converting another value may run Python code that spoils an array;
        # the check of that array sees it as it was left, whether its key comes
        # before or after the spoiling value.
        for key in ("volumes", "highs"):
            spoilable = HIGH.copy()

            class Spoiler:
                def __float__(self, x=spoilable):
                    x[:] = math.nan
                    return 1.0

            for inp in ({"closes": CLOSE, key: spoilable, "later": [Spoiler()]},
                        {"closes": CLOSE, "later": [Spoiler()], key: spoilable}):
                spoilable[:] = HIGH
                assert outcome(lambda: velmora.run_strategy("rsi", inp)) == (
                    ValueError, f"{key} must be an array of numbers")
                assert np.isnan(spoilable).all()


class TestBandsInput:
    """bbw reads a dict of float64 bands straight, each with its own length;
    every result and error equals those of the same values given as lists
    (the JSON form), non-finite values included, on inputs that keep the lock
    and on long ones that do not."""

    @staticmethod
    def bands(n, lengths, spoil):
        c = np.asarray(bars(n, 3)["closes"])
        out = {"upper": c + 2.0, "middle": c, "lower": c - 2.0}
        out = {k: v[: n + extra] for (k, v), extra in zip(out.items(), lengths)}
        if spoil is not None:
            key, value = spoil
            out[key] = out[key].copy()
            out[key][[7, n // 2]] = value
        return out

    @pytest.mark.parametrize("n", [300, 5000])
    @pytest.mark.parametrize("lengths", [(0, 0, 0), (0, -7, -3), (-7, 0, 0), (0, 0, -1), (-2, -2, 0)],
                             ids=["equal", "upper longest", "upper shortest", "lower shorter", "upper and middle"])
    @pytest.mark.parametrize("spoil", [None, ("upper", math.inf), ("lower", -math.inf), ("middle", math.nan)],
                             ids=["finite", "upper inf", "lower -inf", "middle nan"])
    def test_arrays_read_as_their_lists(self, n, lengths, spoil):
        arrays = self.bands(n, lengths, spoil)
        lists = {k: v.tolist() for k, v in arrays.items()}
        assert outcome(lambda: velmora.bbw(arrays, 5)) == outcome(lambda: velmora.bbw(lists, 5))


class _Dict(dict):
    """A dict subclass: always converted by the general JSON road."""


class TestConfigRoad:
    """A plain dict of simple values is read straight into the record; the
    result and every error equal those of the JSON road."""

    @pytest.mark.parametrize(
        "config",
        [
            {},
            {"period": 14},
            {"period": 3},
            {"period": 0},
            {"period": None},
            {"period": 14.0},
            {"period": True},
            {"period": -1},
            {"period": 2**32},
            {"period": 2**70},
            {"period": "14"},
            {"period": math.nan},
            {"periods": 3},
            {"period": 3, "zzz": 1, "aaa": 2},
        ],
    )
    def test_rsi(self, config):
        assert outcome(lambda: velmora.rsi(CLOSE, config)) == outcome(lambda: velmora.rsi(CLOSE, _Dict(config)))

    @pytest.mark.parametrize(
        "call, config",
        [
            (lambda c, cfg: velmora.pvo(c, cfg), {"fastPeriod": 0}),
            (lambda c, cfg: velmora.pvo(c, cfg), {"signalPeriod": 0, "fastPeriod": 0}),
            (lambda c, cfg: velmora.pvo(c, cfg), {"fast_period": 0}),
            (lambda c, cfg: velmora.pvo(c, cfg), {"fastPeriod": 3, "slowPeriod": 7, "signalPeriod": 2}),
            (lambda c, cfg: velmora.macd(c, cfg), {"fastPeriod": 3, "slowPeriod": 7, "signalPeriod": 2}),
            (lambda c, cfg: velmora.macd(c, cfg), {"fast_period": 3, "fastPeriod": 5}),
            (lambda c, cfg: velmora.macd(c, cfg), {"fastPeriod": "3"}),
            (lambda c, cfg: velmora.bollinger_bands(c, cfg), {"period": 5, "stdDev": 1}),
            (lambda c, cfg: velmora.bollinger_bands(c, cfg), {"period": 5, "stdDev": False}),
            (lambda c, cfg: velmora.bollinger_bands(c, cfg), {"period": 5, "stdDev": math.inf}),
            (lambda c, cfg: velmora.kst(c, cfg), {"roc1Period": 0}),
        ],
    )
    def test_other_records(self, call, config):
        assert outcome(lambda: call(CLOSE, config)) == outcome(lambda: call(CLOSE, _Dict(config)))

    @pytest.mark.parametrize(
        "config",
        [
            {"k_period": 5, "d_period": 2},
            {"d_period": 2, "k_period": 5},
            # keys that rewrite to the same key: the greatest incoming key wins, whatever the dict order
            {"k_period": 5, "kPeriod": 7},
            {"kPeriod": 7, "k_period": 5},
            {"k__period": 3, "kPeriod": 6, "k_period": 4},
            {"k_period": 0},
            {"d_period": 0, "k_period": 0},
            {"k_period": "5"},
            {"k_period": 5, "d_Period": 2},
            {"_k_period": 5, "k_": 1, "_": 2},
        ],
    )
    def test_snake_case_keys(self, config):
        def stochastic(cfg):
            return velmora.stochastic_oscillator(HIGH, LOW, CLOSE, cfg)

        assert outcome(lambda: stochastic(config)) == outcome(lambda: stochastic(_Dict(config)))


def test_records_read_alike_from_dicts_and_subclasses():
    filings = [
        {
            "symbol": "ACME",
            "date": float(i),
            "filing_date": i,
            "period": "Q1",
            "data": {"revenue": 100.0 + i, "net_income": 10 + i, "market_cap": 1e9, "shares_outstanding": 1e6},
        }
        for i in range(6)
    ]
    wrapped = [_Dict({**f, "data": _Dict(f["data"])}) for f in filings]
    for name in ("price_to_book", "price_to_sales", "enterprise_value_to_ebitda"):
        fn = getattr(velmora, name)
        assert outcome(lambda: fn(filings)) == outcome(lambda: fn(wrapped)), name
