"""Heavy calls on inputs of a megabyte or more: their copies take memory
prepared without the interpreter lock, and run_strategy checks its series and
runs without it; the indicators of one value a bar compute ranges of their
bars on helper threads. From many threads at once, on different arrays and on one
shared array, every call gives what one call on one thread gives, errors in
the same order, and no input array is written."""
import math
import os
import signal
import threading

import numpy as np
import pytest

import velmora
from helpers import outcome, outcomes_in_threads

N = 150_000  # 1.2 MB per series: above the size where copies are prepared


def ohlcv(seed):
    rng = np.random.default_rng(seed)
    closes = 100.0 * np.exp(np.cumsum(rng.standard_normal(N) * 0.002))
    wiggle = np.abs(rng.standard_normal(N)) * 0.001
    opens = np.concatenate([closes[:1], closes[:-1]])
    return {
        "opens": opens,
        "highs": np.maximum(opens, closes) * (1 + wiggle),
        "lows": np.minimum(opens, closes) * (1 - wiggle),
        "closes": closes,
        "volumes": rng.uniform(1e3, 1e4, N),
    }


CALLS = {
    "bollinger_bands": lambda b: velmora.bollinger_bands(b["closes"], {"period": 20, "stdDev": 2.0}),
    "moving_standard_deviation": lambda b: velmora.moving_standard_deviation(b["closes"], {"period": 20}),
    "cci": lambda b: velmora.cci(b["highs"], b["lows"], b["closes"]),
    # one value a bar, computed in ranges on helper threads under the lock
    "typical_price": lambda b: velmora.typical_price(b["highs"], b["lows"], b["closes"]),
    "true_range": lambda b: velmora.true_range(b["highs"], b["lows"], b["closes"]),
    "balance_of_power": lambda b: velmora.balance_of_power(b["opens"], b["highs"], b["lows"], b["closes"]),
    "accumulation_distribution": lambda b: velmora.accumulation_distribution(
        b["highs"], b["lows"], b["closes"], b["volumes"]),
    # per-window sums: in place under the lock on a short window, copied and
    # computed without it on a long one
    "wma short window": lambda b: velmora.wma(b["closes"], 20),
    "wma long window": lambda b: velmora.wma(b["closes"], 100),
    "run_strategy rsi": lambda b: velmora.run_strategy("rsi", b),
    "run_strategy bollinger_bands": lambda b: velmora.run_strategy("bollinger_bands", b),
    "run_strategy rsi strided": lambda b: velmora.run_strategy(
        "rsi", {k: np.repeat(v, 2)[::2] for k, v in b.items()}),
}


@pytest.mark.parametrize("call", CALLS.values(), ids=CALLS.keys())
def test_many_threads_give_the_one_thread_results(call):
    different = [ohlcv(seed) for seed in range(3)]
    shared = ohlcv(99)
    work = different + [shared] * 5  # different inputs, and one input from several threads
    before = [{k: v.tobytes() for k, v in b.items()} for b in work]
    want = [outcome(lambda b=b: call(b)) for b in work]
    assert outcomes_in_threads([lambda b=b: call(b) for b in work], repeats=2) == want
    assert [{k: v.tobytes() for k, v in b.items()} for b in work] == before


def spoiled(key, where, value=math.nan):
    b = ohlcv(5)
    b[key] = b[key].copy()
    b[key][where] = value
    return b


@pytest.mark.parametrize(
    "inp, message",
    [
        (spoiled("closes", -1), "closes must be an array of numbers"),
        (spoiled("volumes", N // 2, math.inf), "volumes must be an array of numbers"),
        # closes comes first whatever the dict order, then the other series in their fixed order
        ({**spoiled("lows", 0), **{"closes": spoiled("closes", 3)["closes"]}}, "closes must be an array of numbers"),
        ({**spoiled("volumes", 7), "highs": spoiled("highs", 9)["highs"]}, "highs must be an array of numbers"),
        ({**ohlcv(5), "timestamps": [1.0, None]}, "timestamps must be an array of numbers"),
    ],
)
def test_large_inputs_keep_the_order_of_errors(inp, message):
    listed = {k: (v.tolist() if isinstance(v, np.ndarray) else v) for k, v in inp.items()}
    assert outcome(lambda: velmora.run_strategy("rsi", inp)) == (ValueError, message)
    assert outcome(lambda: velmora.run_strategy("rsi", listed)) == (ValueError, message)
    # the id is looked up only after the input is found good
    assert outcome(lambda: velmora.run_strategy("no_such_strategy", inp)) == (ValueError, message)


@pytest.mark.parametrize("where", [0, N // 4 + 1, N // 2 + 1, 3 * N // 4 + 1, N - 1])
@pytest.mark.parametrize("key", ["opens", "closes"])
def test_a_non_finite_value_anywhere_in_a_long_series_is_found(key, where):
    # Long copies and checks run in ranges taken by several threads: every
    # range counts. rsi reads the closes (copied) and only checks the opens.
    assert outcome(lambda: velmora.run_strategy("rsi", spoiled(key, where))) == (
        ValueError, f"{key} must be an array of numbers")


def test_large_input_with_an_unknown_strategy():
    assert outcome(lambda: velmora.run_strategy("no_such_strategy", ohlcv(1))) == (
        ValueError, "Unknown strategy: no_such_strategy")


def test_large_arrays_equal_their_lists():
    b = ohlcv(3)
    listed = {k: v.tolist() for k, v in b.items()}
    for name in ("bollinger_bands", "moving_standard_deviation", "cci"):
        assert outcome(lambda: CALLS[name](b)) == outcome(lambda: CALLS[name](listed)), name
    for strategy in ("rsi", "bollinger_bands", "money_flow_index"):
        assert outcome(lambda: velmora.run_strategy(strategy, b)) == \
            outcome(lambda: velmora.run_strategy(strategy, listed)), strategy


def test_a_dict_changed_by_another_thread_is_read_as_one_of_its_states():
    # run_strategy sizes its copies before it reads the dict and lets other
    # threads run meanwhile; what it reads must still be the dict as it was
    # at one moment, whatever sizes the arrays had when the copies were sized.
    a, b, c = ohlcv(1), ohlcv(2), ohlcv(3)
    states = [
        {"closes": a["closes"]},
        {"closes": b["closes"][: N // 2]},
        {"closes": b["closes"][: N // 2], "highs": c["highs"]},
        {"closes": c["closes"], "highs": c["highs"]},
        {"closes": c["closes"], "highs": c["highs"][:10]},
        {"closes": c["closes"][::2], "highs": None},
    ]
    # clear() then update() also shows the changer's halfway states: an empty
    # dict, and the new closes before the new highs
    halfway = [{}] + [{"closes": s["closes"]} for s in states]
    allowed = [outcome(lambda s=s: velmora.run_strategy("rsi", dict(s))) for s in states + halfway]
    shared = dict(states[0])
    stop = threading.Event()

    def mutate():
        i = 0
        while not stop.is_set():
            i = (i + 1) % len(states)
            shared.clear()
            shared.update(states[i])

    changer = threading.Thread(target=mutate)
    changer.start()
    try:
        for _ in range(30):
            assert outcome(lambda: velmora.run_strategy("rsi", shared)) in allowed
    finally:
        stop.set()
        changer.join()


@pytest.mark.skipif(not hasattr(os, "fork"), reason="needs os.fork")
def test_a_forked_child_makes_long_copies_too():
    # A child forked after long calls copies, checks and computes as the
    # parent does.
    b = ohlcv(7)
    calls = [CALLS["bollinger_bands"], CALLS["run_strategy rsi"]]
    want = [outcome(lambda c=c: c(b)) for c in calls]
    pid = os.fork()
    if pid == 0:  # pragma: no cover - the child reports through its exit status
        code = 1
        try:
            signal.alarm(30)  # a child stuck waiting for helpers dies instead of hanging the run
            code = 0 if [outcome(lambda c=c: c(b)) for c in calls] == want else 1
        finally:
            os._exit(code)
    _, status = os.waitpid(pid, 0)
    assert os.waitstatus_to_exitcode(status) == 0
