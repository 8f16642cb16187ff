"""Warm-up calculators and the name-resolving dispatcher."""
import pytest

import velmora

U32_MAX = 4294967295


@pytest.mark.parametrize(
    "name, args, expected",
    [
        ("calculate_rsi_warmup", (0,), 0),
        ("calculate_rsi_warmup", (14,), 42),
        ("calculate_ema_warmup", (14,), 28),
        ("calculate_macd_warmup", (12, 26, 9), 52),
        ("calculate_macd_warmup", (30, 20, 10), 50),
        ("calculate_stochastic_warmup", (14, 3), 31),
        ("calculate_williams_rwarmup", (14,), 29),
        ("calculate_ichimoku_warmup", (9, 26, 52), 104),
        ("calculate_ichimoku_warmup", (60, 26, 52), 120),
        ("calculate_adx_warmup", (14,), 42),
        ("calculate_supertrend_warmup", (3,), 8),
        ("calculate_chaikin_oscillator_warmup", (3, 10), 25),
        ("calculate_chaikin_oscillator_warmup", (30, 10), 37),
        ("calculate_vwap_warmup", (3,), 5),
        ("calculate_obv_warmup", (20,), 30),
        ("calculate_accumulation_distribution_warmup", (), 15),
        ("calculate_kst_warmup", (10, 15, 20, 30, 10, 10, 10, 15, 9), 45),
        ("calculate_kst_warmup", (1, 1, 1, 1, 1, 1, 1, 1, 9), 9),
        # Every rate-of-change period above every average period: trading
        # any one of them with any average period changes the sum.
        ("calculate_kst_warmup", (41, 42, 43, 44, 1, 2, 3, 4, 9), 48),
        ("calculate_mfi_warmup", (7,), 11),
        ("calculate_keltner_channel_warmup", (20,), 50),
        ("calculate_projection_oscillator_warmup", (14, 3), 26),
        ("calculate_chandelier_exit_warmup", (1,), 3),
        ("calculate_parabolic_sar_warmup", (), 50),
        ("calculate_bollinger_bands_warmup", (20,), 30),
        ("calculate_atr_warmup", (14,), 35),
        ("calculate_alma_warmup", (7,), 7),
        ("calculate_hma_warmup", (9,), 9),
        ("calculate_wma_warmup", (10,), 10),
        ("calculate_linreg_warmup", (11,), 11),
        ("calculate_mad_warmup", (12,), 12),
        ("calculate_variance_warmup", (13,), 13),
        ("calculate_correlation_warmup", (15,), 15),
        ("calculate_percent_rank_warmup", (16,), 16),
        ("calculate_break_of_structure_warmup", (2,), 9),
        ("calculate_power_of_three_warmup", (20, 5), 30),
    ],
)
def test_calculators(name, args, expected):
    result = getattr(velmora, name)(*args)
    assert type(result) is int
    assert result == expected


@pytest.mark.parametrize(
    "name, args, expected",
    [
        # fractional formulas are limited, never wrapped
        ("calculate_supertrend_warmup", (U32_MAX,), U32_MAX),
        ("calculate_vwap_warmup", (U32_MAX,), U32_MAX),
        ("calculate_projection_oscillator_warmup", (U32_MAX, U32_MAX), U32_MAX),
        # integer formulas are computed without wrapping and capped
        ("calculate_rsi_warmup", (1431655765,), 4294967295),
        ("calculate_rsi_warmup", (1431655766,), U32_MAX),
        ("calculate_ema_warmup", (2147483648,), U32_MAX),
        ("calculate_williams_rwarmup", (2147483647,), U32_MAX),
        ("calculate_williams_rwarmup", (2147483646,), 4294967293),
        ("calculate_macd_warmup", (U32_MAX, 1, U32_MAX), U32_MAX),
        ("calculate_stochastic_warmup", (U32_MAX, U32_MAX), U32_MAX),
        ("calculate_ichimoku_warmup", (1, 1, U32_MAX), U32_MAX),
        ("calculate_chaikin_oscillator_warmup", (U32_MAX, 0), U32_MAX),
        ("calculate_kst_warmup", (U32_MAX, 0, 0, 0, U32_MAX, 0, 0, 0, 0), U32_MAX),
        ("calculate_break_of_structure_warmup", (U32_MAX,), U32_MAX),
        ("calculate_power_of_three_warmup", (U32_MAX, 1), U32_MAX),
        ("calculate_alma_warmup", (U32_MAX,), U32_MAX),
    ],
)
def test_calculators_at_the_top_of_the_range(name, args, expected):
    assert getattr(velmora, name)(*args) == expected


def test_arguments_by_keyword_and_bool():
    assert velmora.calculate_macd_warmup(signal_period=9, slow_period=26, fast_period=12) == 52
    assert velmora.calculate_power_of_three_warmup(accumulation_period=1, manipulation_bars=True) == 7
    assert velmora.calculate_ichimoku_warmup(short=1, medium=2, long=3) == 6


@pytest.mark.parametrize(
    "value, error",
    [(-1, OverflowError), (4294967296, OverflowError), (14.0, TypeError), ("14", TypeError), (None, TypeError)],
)
def test_calculator_argument_errors(value, error):
    with pytest.raises(error) as info:
        velmora.calculate_rsi_warmup(value)
    assert "while processing 'period'" in getattr(info.value, "__notes__", [])
    if error is OverflowError and value in (-1, 4294967296):
        assert str(info.value) == "out of range integral type conversion attempted"


@pytest.mark.parametrize(
    "call",
    [
        lambda: velmora.calculate_rsi_warmup(),
        lambda: velmora.calculate_rsi_warmup(1, 2),
        lambda: velmora.calculate_rsi_warmup(periods=1),
        lambda: velmora.calculate_parabolic_sar_warmup(1),
        lambda: velmora.calculate_accumulation_distribution_warmup(period=1),
    ],
)
def test_calculator_argument_count_errors(call):
    with pytest.raises(TypeError):
        call()


def warmup(name, params=None):
    result = velmora.calculate_indicator_warmup(name, params)
    assert list(result) == ["warmup_period"] and type(result["warmup_period"]) is int
    return result["warmup_period"]


@pytest.mark.parametrize(
    "names, expected",
    [
        (["ad", "accumulation"], 15),
        (["psar", "parabolic"], 50),
        (["rsi", "adx"], 42),
        (["ema"], 28),
        (["williams", "williamsr", "williams-r"], 29),
        (["er", "kama", "kaufman", "efficiency"], 15),
        (["sma", "hma", "wma", "mad", "alma", "stddev", "linreg", "variance", "correlation", "percentrank",
          "meanabsolutedeviation"], 14),
        (["bb", "bollinger", "obv", "mfi", "vwap"], 21),
        (["atr", "keltner", "supertrend", "chandelier"], 35),
        (["projection"], 26),
        (["macd"], 52),
        (["stochastic"], 31),
        (["ichimoku"], 104),
        (["chaikin"], 25),
        (["kst"], 45),
        (["bos", "breakofstructure"], 9),
        (["po3", "amd", "powerofthree"], 30),
        (["unknown", "williams_r", "bollinger_bands", " rsi", "rsi ", "", "stoch"], 28),
    ],
)
def test_dispatcher_defaults_for_every_name(names, expected):
    for name in names:
        assert warmup(name) == expected, name


@pytest.mark.parametrize(
    "name, expected",
    [
        ("RSI", 42), ("Rsi", 42), ("rSI", 42), ("WILLIAMS-R", 29), ("PowerOfThree", 30), ("MeanAbsoluteDeviation", 14),
        ("\u212aama", 15),  # KELVIN SIGN lower-cases to "k"
        ("\u212aST", 45),
        ("\u0130", 28),  # lower-cases to "i" + combining dot: no row
        ("rsı", 28),
        ("ｒｓｉ", 28),
    ],
)
def test_dispatcher_lower_cases_the_name(name, expected):
    assert warmup(name) == expected


@pytest.mark.parametrize(
    "name, params, expected",
    [
        ("bollinger", {"period": 20}, 30),
        ("bollinger_bands", {"period": 20}, 40),
        ("rsi", {"period": 20}, 60),
        ("macd", {"slow_period": 10}, 30),
        ("macd", {"slowPeriod": 10}, 30),
        ("macd", {"fast_period": 40, "signal_period": 1}, 52),
        ("stochastic", {"k_period": 5, "d_period": 2}, 12),
        ("ichimoku", {"short": 100}, 200),
        ("chaikin", {"fast_period": 30}, 37),
        ("kst", {"roc4": 1, "sma4": 1, "signal_period": 100}, 100),
        ("kst", {"roc1": 50}, 65),
        ("projection", {"period": 1, "smooth": 0}, 2),
        ("bos", {"lookaround": 0}, 5),
        ("po3", {"accumulation_period": 1, "manipulation_bars": 1}, 7),
        ("kama", {"period": 0}, 1),
        ("anything", {"period": 10}, 20),
        ("ad", {"period": 1000}, 15),
        ("rsi", {"period": 0}, 0),
    ],
)
def test_dispatcher_parameters(name, params, expected):
    assert warmup(name, params) == expected


@pytest.mark.parametrize(
    "params",
    [
        {"period": 20.0}, {"period": -5}, {"period": "20"}, {"period": None}, {"period": True}, {"period": [20]},
        {"Period": 20}, [20], "20", 20, None, {},
    ],
)
def test_dispatcher_unusable_parameters_take_defaults(params):
    assert warmup("rsi", params) == 42


@pytest.mark.parametrize(
    "name, params, expected",
    [
        ("rsi", {"period": 4294967295}, U32_MAX),
        # values beyond the 32-bit range are limited, not reduced to their low bits
        ("rsi", {"period": 4294967296}, U32_MAX),
        ("sma", {"period": 2**64 - 1}, U32_MAX),
        ("projection", {"period": 2**40, "smooth": 2**40}, U32_MAX),
        ("supertrend", {"period": 4294967295}, U32_MAX),
        ("macd", {"fast_period": 2**33}, U32_MAX),
    ],
)
def test_dispatcher_huge_parameters(name, params, expected):
    assert warmup(name, params) == expected


def test_dispatcher_agrees_with_calculators():
    assert warmup("macd", {"fastPeriod": 5, "slowPeriod": 7, "signalPeriod": 4}) == velmora.calculate_macd_warmup(5, 7, 4)
    assert warmup("stochastic", {"kPeriod": 9, "dPeriod": 4}) == velmora.calculate_stochastic_warmup(9, 4)
    assert warmup("keltner", {"period": 7}) == velmora.calculate_keltner_channel_warmup(7)
    assert warmup("kst", {"roc1": 3, "sma2": 4, "signalPeriod": 2}) == velmora.calculate_kst_warmup(
        3, 15, 20, 30, 10, 4, 10, 15, 2)


def test_dispatcher_argument_errors():
    with pytest.raises(TypeError) as info:
        velmora.calculate_indicator_warmup(5)
    assert info.value.__notes__ == ["while processing 'indicator_type'"]
    with pytest.raises(ValueError) as info:
        velmora.calculate_indicator_warmup("rsi", {1: 2})
    assert info.value.__notes__ == ["while processing 'params'"]
    with pytest.raises(TypeError):
        velmora.calculate_indicator_warmup()
    assert velmora.calculate_indicator_warmup(indicator_type="rsi", params={"period": 2}) == {"warmup_period": 6}
