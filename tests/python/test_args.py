"""The argument road: matching, conversion of each argument kind, notes."""
import math

import numpy as np
import pytest

import velmora


def notes(excinfo):
    return getattr(excinfo.value, "__notes__", [])


class TestMatching:
    def test_keyword_and_positional_are_alike(self):
        a = velmora.rsi(closings=[1.0, 2.0])
        b = velmora.rsi([1.0, 2.0], None)
        np.testing.assert_array_equal(a, b)

    def test_keywords_in_any_order_reach_their_parameters(self):
        rng = np.random.default_rng(3)
        h = 10 + rng.random(40)
        low, c = h - 1.0, h - 0.5
        cfg = {"k_period": 5, "d_period": 2}
        want = velmora.stochastic_oscillator(h, low, c, cfg)
        for got in (
            velmora.stochastic_oscillator(config=cfg, closes=c, lows=low, highs=h),
            velmora.stochastic_oscillator(h, config=cfg, closes=c, lows=low),
            velmora.stochastic_oscillator(h, low, **{"closes": c, "config": cfg}),
        ):
            for k in want:
                np.testing.assert_array_equal(got[k], want[k])

    @pytest.mark.parametrize(
        "call, message",
        [
            (lambda: velmora.rsi([1.0], config=None, extra=1), "rsi() got an unexpected keyword argument 'extra'"),
            (lambda: velmora.rsi(), "rsi() missing 1 required positional argument: 'closings'"),
            (lambda: velmora.rsi([1.0], None, None), "rsi() takes from 1 to 2 positional arguments but 3 were given"),
            (lambda: velmora.find_peaks([1.0], 2, 3), "find_peaks() takes 2 positional arguments but 3 were given"),
            (lambda: velmora.rsi([1.0], closings=[2.0]), "rsi() got multiple values for argument 'closings'"),
            (
                lambda: velmora.stochastic_oscillator(),
                "stochastic_oscillator() missing 3 required positional arguments: 'highs', 'lows', and 'closes'",
            ),
            (
                lambda: velmora.qstick(),
                "qstick() missing 2 required positional arguments: 'opens' and 'closes'",
            ),
            (
                lambda: velmora.calculate_rsi_warmup(1, 2),
                "calculate_rsi_warmup() takes 1 positional arguments but 2 were given",
            ),
            (
                lambda: velmora.get_strategy_by_id(),
                "get_strategy_by_id() missing 1 required positional argument: 'id'",
            ),
        ],
    )
    def test_type_errors_without_note(self, call, message):
        with pytest.raises(TypeError) as e:
            call()
        assert str(e.value) == message
        assert notes(e) == []

    def test_one_positional_uses_was(self):
        with pytest.raises(TypeError, match=r"takes 0 positional arguments|takes no arguments"):
            velmora.get_all_categories(1)


class TestSeries:
    base = np.array([1.0, 2.0, 3.0, 4.0, 5.0, 4.0, 3.0, 2.0, 6.0, 7.0, 8.0, 5.0, 4.0, 9.0, 10.0, 11.0])

    @pytest.mark.parametrize(
        "make",
        [
            lambda a: a.astype(np.float32),
            lambda a: a.astype(np.int64),
            lambda a: [int(x) for x in a],
            lambda a: tuple(float(x) for x in a),
            lambda a: a.astype(">f8"),
        ],
    )
    def test_other_sequences_read_like_float64(self, make):
        np.testing.assert_array_equal(velmora.rsi(make(self.base)), velmora.rsi(self.base))

    def test_range(self):
        np.testing.assert_array_equal(velmora.rsi(range(16)), velmora.rsi(np.arange(16.0)))

    @pytest.mark.parametrize("view", [lambda a: a[::-1], lambda a: a[::2], lambda a: a[::-3]])
    def test_views_in_logical_order(self, view):
        np.testing.assert_array_equal(velmora.rsi(view(self.base)), velmora.rsi(view(self.base).copy()))

    def test_input_not_modified_and_result_fresh(self):
        a = self.base.copy()
        out = velmora.rsi(a)
        np.testing.assert_array_equal(a, self.base)
        assert not np.shares_memory(out, a)
        assert out.dtype == np.float64 and out.flags.c_contiguous and out.flags.writeable

    @pytest.mark.parametrize("bad", [5.0, None, np.float64(3.0), np.array(2.0), [[1.0, 2.0], [3.0, 4.0]]])
    def test_not_one_dimensional(self, bad):
        with pytest.raises(TypeError) as e:
            velmora.rsi(bad)
        assert str(e.value) == "'ndarray' object is not an instance of 'ndarray'"
        assert notes(e)[-1] == "while processing 'closings'"

    def test_str_goes_to_numpy(self):
        with pytest.raises(Exception) as e:
            velmora.rsi("abc")
        assert notes(e)[-1] == "while processing 'closings'"

    def test_list_with_unconvertible_element_goes_to_numpy(self):
        # None becomes NaN through NumPy's conversion
        out = velmora.rsi([1.0, None, 3.0])
        assert out.shape == (3,)
        with pytest.raises(ValueError) as e:
            velmora.rsi([1.0, "x"])
        assert notes(e)[-1] == "while processing 'closings'"

    def test_first_conversion_failure_wins(self):
        with pytest.raises(TypeError) as e:
            velmora.stochastic_oscillator(None, "x", [1.0])
        assert notes(e)[-1] == "while processing 'highs'"


class TestIntegers:
    @pytest.mark.parametrize("value", [-1, 4294967296, 2**70])
    def test_out_of_range(self, value):
        with pytest.raises(OverflowError) as e:
            velmora.calculate_rsi_warmup(value)
        assert notes(e)[-1] == "while processing 'period'"

    def test_out_of_range_text(self):
        with pytest.raises(OverflowError) as e:
            velmora.calculate_rsi_warmup(-1)
        assert str(e.value) == "out of range integral type conversion attempted"

    @pytest.mark.parametrize("value", [2.0, "3", None])
    def test_wrong_type(self, value):
        with pytest.raises(TypeError) as e:
            velmora.calculate_rsi_warmup(value)
        assert notes(e)[-1] == "while processing 'period'"

    def test_bool_and_index(self):
        assert velmora.calculate_rsi_warmup(True) == velmora.calculate_rsi_warmup(1)
        assert velmora.calculate_rsi_warmup(np.int64(14)) == velmora.calculate_rsi_warmup(14)

    def test_optional_accepts_none(self):
        np.testing.assert_array_equal(velmora.sma([1.0, 2.0, 3.0], None), velmora.sma([1.0, 2.0, 3.0]))


class TestText:
    @pytest.mark.parametrize(
        "value, message",
        [(5, "'int' object is not an instance of 'str'"), (None, "'None' is not an instance of 'str'")],
    )
    def test_not_str(self, value, message):
        with pytest.raises(TypeError) as e:
            velmora.get_strategy_by_id(value)
        assert str(e.value) == message
        assert notes(e)[-1] == "while processing 'id'"

    def test_lone_surrogate(self):
        with pytest.raises(UnicodeEncodeError):
            velmora.get_strategy_by_id("\ud800")


class TestValidation:
    def test_order_of_series_checks(self):
        five, four = [1.0] * 5, [1.0] * 4
        with pytest.raises(ValueError, match="^lows must not be empty$"):
            velmora.stochastic_oscillator(five, [], four)
        with pytest.raises(ValueError, match="^lows has length 4, expected 5$"):
            velmora.stochastic_oscillator(five, four, [])
        with pytest.raises(ValueError, match="^highs must not be empty$"):
            velmora.stochastic_oscillator([], [], [])

    def test_emptiness_before_config(self):
        with pytest.raises(ValueError, match="^closings must not be empty$"):
            velmora.rsi([], {"bogus": 1})

    def test_unconvertible_config_before_emptiness(self):
        with pytest.raises(ValueError) as e:
            velmora.rsi([], {1: 2})
        assert str(e.value) == "dict keys must be strings"
        assert notes(e)[-1] == "while processing 'config'"


@pytest.mark.parametrize("value, last", [(math.nan, 4.5), (math.inf, math.nan), (-math.inf, math.nan)])
def test_non_finite_values_reach_the_computation(value, last):
    # a NaN leaves the running window; an infinity poisons the running sum
    out = velmora.sma([1.0, value, 3.0, 4.0, 5.0], 2)
    np.testing.assert_array_equal(out[4:], [last])


class TestRecordLists:
    def test_str_is_never_a_record_list(self):
        with pytest.raises(TypeError) as e:
            velmora.classify_market_trend("abc")
        assert str(e.value) == "Can't extract `str` to `Vec`"
        assert notes(e)[-1] == "while processing 'market_data'"

    @pytest.mark.parametrize("value, message", [(None, "'None' is not an instance of 'Sequence'"),
                                                (5, "'int' object is not an instance of 'Sequence'")])
    def test_not_a_sequence(self, value, message):
        with pytest.raises(TypeError) as e:
            velmora.classify_market_trend(value)
        assert str(e.value) == message

    def test_element_conversion_error(self):
        with pytest.raises(ValueError) as e:
            velmora.classify_market_trend([{"open": object()}])
        assert str(e.value) == "unsupported Python object; expected a JSON-compatible value"
        assert notes(e)[-1] == "while processing 'market_data'"
