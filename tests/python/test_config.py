"""JSON conversion, key normalisation and configuration reading, seen through
functions whose configuration records are small and well known."""
import math

import numpy as np
import pytest

import velmora

CLOSES = np.linspace(1.0, 30.0, 40)


def bb_error(config):
    with pytest.raises(ValueError) as e:
        velmora.bollinger_bands(CLOSES, config)
    return str(e.value)


class TestReading:
    def test_absent_and_empty_are_defaults(self):
        a = velmora.bollinger_bands(CLOSES)
        for cfg in (None, {}, [None, None]):
            b = velmora.bollinger_bands(CLOSES, cfg)
            for k in a:
                np.testing.assert_array_equal(a[k], b[k])

    def test_snake_case_and_integer_float(self):
        a = velmora.bollinger_bands(CLOSES, {"std_dev": 2.5})
        b = velmora.bollinger_bands(CLOSES, {"stdDev": 2.5})
        np.testing.assert_array_equal(a["upper"], b["upper"])
        c = velmora.bollinger_bands(CLOSES, {"stdDev": 2})
        d = velmora.bollinger_bands(CLOSES, {"stdDev": 2.0})
        np.testing.assert_array_equal(c["upper"], d["upper"])

    @pytest.mark.parametrize(
        "config, reason",
        [
            ({"period": 14.0}, "invalid type: floating point `14.0`, expected u32"),
            ({"period": -1}, "invalid value: integer `-1`, expected u32"),
            ({"period": 4294967296}, "invalid value: integer `4294967296`, expected u32"),
            ({"period": True}, "invalid type: boolean `true`, expected u32"),
            ({"period": "20"}, 'invalid type: string "20", expected u32'),
            ({"period": [14]}, "invalid type: sequence, expected u32"),
            ({"period": {"a": 1}}, "invalid type: map, expected u32"),
            ({"period": 10**20}, "invalid type: floating point `1e+20`, expected u32"),
            ({"period": 2**63}, "invalid value: integer `9223372036854775808`, expected u32"),
            ({"period": 2**64}, "invalid type: floating point `1.8446744073709552e+19`, expected u32"),
            ({"period": -(2**63) - 1}, "invalid type: floating point `-9.223372036854776e+18`, expected u32"),
            ({"foo": 1}, "unknown field `foo`, expected `period` or `stdDev`"),
            ({"Period": 14}, "unknown field `Period`, expected `period` or `stdDev`"),
            ({"_period": 14}, "unknown field `Period`, expected `period` or `stdDev`"),
            ({"zeta": 1, "period": "x"}, 'invalid type: string "x", expected u32'),
            ({"alpha": 1, "period": "x"}, "unknown field `alpha`, expected `period` or `stdDev`"),
            ({"stdDev": "x"}, 'invalid type: string "x", expected f64'),
            ({"stdDev": 'a"b\\c\n\t'}, 'invalid type: string "a\\"b\\\\c\\n\\t", expected f64'),
            ([], "invalid length 0, expected struct BBConfig with 2 elements"),
            ([20], "invalid length 1, expected struct BBConfig with 2 elements"),
            ([20, 2.0, 1], "invalid length 3, expected fewer elements in array"),
            (["x", 2.0, 1], 'invalid type: string "x", expected u32'),
            (20, "invalid type: integer `20`, expected struct BBConfig"),
            ("x", 'invalid type: string "x", expected struct BBConfig'),
            (2.5, "invalid type: floating point `2.5`, expected struct BBConfig"),
            (True, "invalid type: boolean `true`, expected struct BBConfig"),
            (float("nan"), "invalid type: null, expected struct BBConfig"),
            (np.array([20.0, 2.5]), "invalid type: floating point `20.0`, expected u32"),
        ],
    )
    def test_reason_texts(self, config, reason):
        assert bb_error(config) == "invalid config: " + reason

    def test_array_forms(self):
        a = velmora.bollinger_bands(CLOSES, [20, 2.5])
        b = velmora.bollinger_bands(CLOSES, (20, 2.5))
        c = velmora.bollinger_bands(CLOSES, np.array([20, 2]))
        d = velmora.bollinger_bands(CLOSES, {"period": 20, "stdDev": 2.0})
        np.testing.assert_array_equal(a["upper"], b["upper"])
        np.testing.assert_array_equal(c["upper"], d["upper"])

    @pytest.mark.parametrize("value", [None, float("nan"), float("inf")])
    def test_null_field_is_absent(self, value):
        a = velmora.bollinger_bands(CLOSES, {"stdDev": value})
        np.testing.assert_array_equal(a["upper"], velmora.bollinger_bands(CLOSES)["upper"])

    def test_one_field_record_text(self):
        with pytest.raises(ValueError, match=r"^invalid config: invalid length 0, expected struct ATRConfig with 1 element$"):
            velmora.atr(CLOSES, CLOSES, CLOSES, [])
        with pytest.raises(ValueError, match=r"^invalid config: unknown field `foo`, expected `period`$"):
            velmora.atr(CLOSES, CLOSES, CLOSES, {"foo": 1})

    def test_three_field_record_text(self):
        with pytest.raises(ValueError) as e:
            velmora.ultimate_oscillator(CLOSES, CLOSES, CLOSES, {"foo": 1})
        assert str(e.value) == "invalid config: unknown field `foo`, expected one of `period1`, `period2`, `period3`"

    @pytest.mark.parametrize(
        "config, reason",
        [
            ({"anchored": 1}, "invalid type: integer `1`, expected a boolean"),
            ({"priceSource": 5}, "invalid type: integer `5`, expected a string"),
        ],
    )
    def test_bool_and_string_fields(self, config, reason):
        with pytest.raises(ValueError) as e:
            velmora.vwap(CLOSES, CLOSES, CLOSES, CLOSES, config)
        assert str(e.value) == "invalid config: " + reason


class TestConversion:
    @pytest.mark.parametrize(
        "value, found",
        [
            (np.bool_(True), "boolean `true`"),
            (np.int64(7), None),
            (np.float32(0.5), "floating point `0.5`"),
            ((1, 2), "sequence"),
            ({3, 1}, "sequence"),
            (b"AB", "sequence"),
            (range(3), "sequence"),
            ({}, "map"),
            (np.array([5.0]), "sequence"),
        ],
    )
    def test_python_values(self, value, found):
        if found is None:  # taken as the integer it stands for
            got = velmora.bollinger_bands(CLOSES, {"period": value})
            want = velmora.bollinger_bands(CLOSES, {"period": int(value)})
            for k in want:
                np.testing.assert_array_equal(got[k], want[k])
            assert not np.array_equal(got["upper"], velmora.bollinger_bands(CLOSES)["upper"], equal_nan=True)
            return
        assert bb_error({"period": value}) == f"invalid config: invalid type: {found}, expected u32"

    @pytest.mark.parametrize(
        "config, message",
        [
            ({1: "x"}, "dict keys must be strings"),
            ({"ok": {2: "y"}}, "dict keys must be strings"),
            ({"period": object()}, "unsupported Python object; expected a JSON-compatible value"),
            ({"period": 1 + 2j}, "unsupported Python object; expected a JSON-compatible value"),
            ({"period": 10**400}, "unsupported Python object; expected a JSON-compatible value"),
            ({"period": "\ud800"}, "unsupported Python object; expected a JSON-compatible value"),
            (["\ud800"], "unsupported Python object; expected a JSON-compatible value"),
        ],
    )
    def test_refused(self, config, message):
        with pytest.raises(ValueError) as e:
            velmora.bollinger_bands(CLOSES, config)
        assert str(e.value) == message
        assert e.value.__notes__[-1] == "while processing 'config'"

    def test_self_containing_containers_stop(self):
        a = []
        a.append(a)
        with pytest.raises(RecursionError):
            velmora.bollinger_bands(CLOSES, a)
        d = {}
        d["x"] = d
        with pytest.raises(RecursionError):
            velmora.bollinger_bands(CLOSES, d)

    def test_deep_nesting_stops(self):
        v = 1
        for _ in range(100000):
            v = [v]
        with pytest.raises(RecursionError):
            velmora.bollinger_bands(CLOSES, v)

    @pytest.mark.parametrize(
        "change",
        [dict.clear, lambda d: d.update(stdDev="bad", foo=1), lambda d: d.pop("stdDev")],
        ids=["cleared", "overwritten-and-grown", "popped"],
    )
    @pytest.mark.parametrize("period_first", [True, False])
    def test_dict_changed_while_converting(self, change, period_first):
        # The items are read from a snapshot taken before any value is
        # converted: the period (read through __index__, which changes the
        # dict) and the stdDev held by the snapshot are the ones used, and
        # keys added on the way are never seen.
        class Evil:
            def __init__(self, d):
                self.d = d

            def __index__(self):
                change(self.d)
                return 10

        d = {}
        for key in ("period", "stdDev") if period_first else ("stdDev", "period"):
            d[key] = Evil(d) if key == "period" else float("3.0")  # a float only the dict holds
        got = velmora.bollinger_bands(CLOSES, d)
        want = velmora.bollinger_bands(CLOSES, {"period": 10, "stdDev": 3.0})
        assert list(got) == ["lower", "middle", "upper"]
        for k in want:
            np.testing.assert_array_equal(got[k], want[k])
        assert "stdDev" not in d or d["stdDev"] == "bad"  # the change did take place

    def test_iterator_error_propagates(self):
        def gen():
            yield 1
            raise KeyError("boom")

        with pytest.raises(KeyError):
            velmora.bollinger_bands(CLOSES, gen())


class TestNormalisation:
    @pytest.mark.parametrize(
        "keys, winner",
        [
            (["stdDev", "std_dev"], "std_dev"),  # '_' > 'D' in bytes
            (["std_dev", "std__dev"], "std_dev"),  # 'd' > '_': the single underscore wins
            (["std_Dev", "std_dev"], "std_dev"),
            (["std_Dev", "std__dev"], "std__dev"),
            (["stdDev", "std_Dev", "std__dev", "std_dev"], "std_dev"),
        ],
    )
    @pytest.mark.parametrize("reverse", [False, True], ids=["given-order", "reversed"])
    def test_collisions_keep_greatest_incoming_key(self, keys, winner, reverse):
        # Keys that rewrite to the same camelCase name: the value of the
        # greatest incoming key (in bytes) is read, whatever the dict order,
        # on both the in-place and the JSON road.
        assert winner == max(keys, key=str.encode)
        values = {k: 1.5 + i for i, k in enumerate(keys)}
        want = velmora.bollinger_bands(CLOSES, {"stdDev": values[winner]})
        for kind in (dict, _Subclassed):
            config = kind((k, values[k]) for k in (reversed(keys) if reverse else keys))
            got = velmora.bollinger_bands(CLOSES, config)
            for k in want:
                np.testing.assert_array_equal(got[k], want[k], err_msg=f"{kind.__name__} {config}")
        # A bad value under the greatest key is the one reported.
        bad = {k: ("bad" if k == winner else values[k]) for k in keys}
        assert bb_error(bad) == 'invalid config: invalid type: string "bad", expected f64'

    @pytest.mark.parametrize(
        "key, seen",
        [("min__criteria___met", "minCriteriaMet"), ("period_1", "period1"), ("s1_mult", "s1Mult"),
         ("Fast_period", "FastPeriod"), ("std_DEV", "stdDEV"), ("_", ""), ("a_\u00df", "aSS")],
    )
    def test_key_rule(self, key, seen):
        assert bb_error({key: 1}) == f"invalid config: unknown field `{seen}`, expected `period` or `stdDev`"

    def test_trailing_underscore_collides(self):
        # 'period_' rewrites to 'period' and wins over 'period'
        assert bb_error({"period": 5, "period_": "x"}) == 'invalid config: invalid type: string "x", expected u32'


# The zero checks come from the rows a field table declares positive: every
# such key refuses the integer 0 in either spelling, the first of them in table
# order wins, and the other keys pass 0 on to the reader and the computation.
_SERIES = np.linspace(10.0, 40.0, 60) + np.sin(np.arange(60.0))
_KST = ["roc1Period", "roc2Period", "roc3Period", "roc4Period", "sma1Period", "sma2Period", "sma3Period",
        "sma4Period", "signalPeriod"]
POSITIVE_ROWS = [
    ("rsi", 1, ["period"]),
    ("momentum_index", 1, ["period"]),
    ("qstick", 2, ["period"]),
    ("kst", 1, _KST),
    ("pvo", 1, ["fastPeriod", "slowPeriod", "signalPeriod"]),
    ("percentage_volume_oscillator", 1, ["fastPeriod", "slowPeriod", "signalPeriod"]),
    ("stochastic_oscillator", 3, ["kPeriod", "dPeriod"]),
    ("ultimate_oscillator", 3, ["period1", "period2", "period3"]),
    ("uo", 3, ["period1", "period2", "period3"]),
    ("chaikin_oscillator", 4, ["fastPeriod", "slowPeriod"]),
    ("cmo", 4, ["fastPeriod", "slowPeriod"]),
    ("ichimoku_cloud", 3, ["short", "medium", "long", "close"]),
    ("ichimoku", 3, ["short", "medium", "long", "close"]),
    ("force_index", 2, ["period"]),
    ("fi", 2, ["period"]),
    ("mfi", 4, ["period"]),
    ("money_flow_index", 4, ["period"]),
    ("volume_surge", 1, ["period"]),
    ("vs", 1, ["period"]),
]
UNCHECKED_ROWS = [
    ("macd", 1, "fastPeriod"),
    ("percentage_price_oscillator", 1, "signalPeriod"),
    ("price_rate_of_change", 1, "period"),
    ("williams_r", 3, "period"),
    ("awesome_oscillator", 2, "slowPeriod"),
    ("bollinger_bands", 1, "period"),
    ("adx", 3, "period"),
    ("vwap", 4, "sessionLength"),
    ("mfi", 4, "priceSource"),
]


def _snake(key):
    return "".join("_" + c.lower() if c.isupper() else c for c in key)


def _zero_error(name, series, config):
    try:
        getattr(velmora, name)(*([_SERIES] * series), config)
    except ValueError as e:
        return str(e)
    return None


@pytest.mark.parametrize("name, series, keys", POSITIVE_ROWS, ids=[r[0] for r in POSITIVE_ROWS])
def test_positive_rows_refuse_zero(name, series, keys):
    for key in keys:
        expected = f"{_snake(key)} must be greater than zero"
        assert _zero_error(name, series, {key: 0}) == expected
        assert _zero_error(name, series, {_snake(key): 0}) == expected
    # Every key zero, offered in reverse order: the first row of the table wins.
    everything = {k: 0 for k in reversed(keys)}
    assert _zero_error(name, series, everything) == f"{_snake(keys[0])} must be greater than zero"


@pytest.mark.parametrize("name, series, key", UNCHECKED_ROWS, ids=[f"{r[0]}-{r[2]}" for r in UNCHECKED_ROWS])
def test_other_rows_pass_zero_on(name, series, key):
    error = _zero_error(name, series, {key: 0})
    assert error is None or "must be greater than zero" not in error


# A dict is read in place when it has a few keys of simple values; a dict
# subclass always takes the JSON road. Both must give the same record or the
# same error, also at the edges of the in-place form: many keys, long keys
# and texts, keys colliding after the rewrite, non-ASCII keys, zero checks.
class _Subclassed(dict):
    pass


def _outcome(fn, config):
    try:
        return "ok", {k: [None if math.isnan(x) else x for x in v.tolist()] for k, v in fn(config).items()}
    except Exception as e:  # noqa: BLE001
        return type(e).__name__, str(e)


_LONG = "p" * 60
_ROAD_CASES = [
    {"period": 20, "stdDev": 2.5},
    {"period": 20, "std_dev": 2.5},
    {"std_dev": 2.5, "stdDev": "x"},
    {"stdDev": 2.5, "std_dev": "x"},
    {"std_dev": 3.0, "std__dev": 1.0, "stdDev": 2.0},
    {"period": None, "stdDev": float("inf")},
    {"period": 20, "stdDev": 2.0, **{f"k{i}": i for i in range(7)}},  # more keys than read in place
    {_LONG: 1},  # a key longer than read in place
    {_LONG + "_x": 1},
    {"period": "x" * 60},  # a text longer than read in place
    {"period": "short"},
    {"p\u00e9riod": 1, "a_\u00df": 2},
    {"period": 2**63},
    {"period": -(2**63)},
    {"period": 0, "stdDev": 0},
    {"period": True},
    # keys ordered and matched past, and within, their first few bytes
    {"periodAB": 1, "periodA\x00\x00": 2},
    {"ab": 1, "a\x00c": 2, "a\x00": 3, "a": 4},
    {"period_a_b": 1, "periodAB": 2, "periodA_b": 3},
    {"std_devX": 1, "stdDevX": 2, "stdDev": 2.5},
]


@pytest.mark.parametrize("config", _ROAD_CASES)
def test_dict_read_in_place_agrees_with_the_json_road(config):
    bb = lambda c: velmora.bollinger_bands(CLOSES, c)  # noqa: E731
    assert _outcome(bb, config) == _outcome(bb, _Subclassed(config))


# Every kind of value against every kind of field (unsigned, float, bool,
# text): a value a field takes as it stands is written straight into the
# record, any other goes through the JSON reading; both roads must agree.
_FIELD_CASES = [
    ("bb", {"period": 7, "stdDev": 3}),
    ("bb", {"period": 2**32 - 1}),
    ("bb", {"period": 2**32}),
    ("bb", {"period": -1}),
    ("bb", {"period": 7.0}),
    ("bb", {"stdDev": -3}),
    ("bb", {"stdDev": -0.0}),
    ("bb", {"stdDev": float("nan"), "period": 5}),
    ("bb", {"stdDev": True}),
    ("bb", {"stdDev": "2"}),
    ("bb", {"std_dev": None}),
    ("vwap", {"priceSource": "hlc3", "anchored": True, "sessionLength": 5}),
    ("vwap", {"price_source": "hlc3", "session_length": 3, "anchored": False}),
    ("vwap", {"anchored": 1}),
    ("vwap", {"anchored": "yes"}),
    ("vwap", {"priceSource": 3}),
    ("vwap", {"priceSource": None, "anchored": None}),
    ("vwap", {"sessionLength": 2.5}),
]
_FIELD_FUNCTIONS = {
    "bb": lambda c: velmora.bollinger_bands(CLOSES, c),
    "vwap": lambda c: velmora.vwap(CLOSES + 1.0, CLOSES - 0.5, CLOSES, CLOSES, c),
}


def _lines_outcome(fn, config):
    try:
        out = fn(config)
    except Exception as e:  # noqa: BLE001
        return type(e).__name__, str(e)
    lines = out.items() if isinstance(out, dict) else [("", out)]
    return "ok", {k: [None if math.isnan(x) else x for x in v.tolist()] for k, v in lines}


@pytest.mark.parametrize("fn, config", _FIELD_CASES)
def test_each_value_kind_agrees_on_both_roads(fn, config):
    call = _FIELD_FUNCTIONS[fn]
    assert _lines_outcome(call, config) == _lines_outcome(call, _Subclassed(config))


@pytest.mark.parametrize(
    "config",
    [{"k_period": 0, "dPeriod": 0}, {"dPeriod": 0, "kPeriod": 3}, {"k_period": 5, "kPeriod": 0}, {"kPeriod": 5, "k_period": 0},
     {"d_period": 2, "k_period": 5, "smooth": 1}, {"kPeriod": 0.0}, {"kPeriod": False}, {"k_period": -0},
     {"kPeriod": "0"}],
)
def test_zero_checks_agree_on_both_roads(config):
    so = lambda c: velmora.stochastic_oscillator(CLOSES, CLOSES, CLOSES, c)  # noqa: E731
    assert _outcome(so, config) == _outcome(so, _Subclassed(config))


def test_keys_made_call_after_call_are_rewritten_by_their_text():
    # Keys built at run time are freed after each call, so a later key of
    # another text often takes the same address: its rewrite must follow its
    # own text ("k_period" -> kPeriod, "d_period" -> dPeriod, ...).
    so = lambda c: velmora.stochastic_oscillator(CLOSES, CLOSES, CLOSES, c)  # noqa: E731
    texts = ["k_period", "d_period", "k_perioe", "s" * 30 + "_k", "s" * 45 + "_k", "k_p\u00e9riod"]
    for round_ in range(40):
        for text in texts:
            key = "".join(list(text))  # a new str of that text each time
            config = {key: 0}
            assert _outcome(so, config) == _outcome(so, _Subclassed(config)), (round_, text)
