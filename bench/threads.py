#!/usr/bin/env python3
"""Throughput of 8 threads on 8 different inputs against the same 8 calls on one thread.

    PYTHONPATH=build/dev python3 bench/threads.py            # full run
    PYTHONPATH=build/dev python3 bench/threads.py --quick    # fewer repeats
    PYTHONPATH=build/dev python3 bench/threads.py --threads 4 --bars 200000

For each case, 8 different seeded 1,000,000-bar inputs (a geometric random
walk; run_strategy gets a dict of float64 arrays, closes alone by
default) are processed
twice: one after the other on the calling thread, and all at once by a
concurrent.futures.ThreadPoolExecutor with 8 workers (made before timing).
Both are the best of N (garbage collector off).  Speedup = one-thread time
/ pool time: about 1 while a call holds the GIL throughout, up to the
number of free cores once the computation runs without it.

Each speedup is also shown as a fraction of NumPy's sort's speedup in the
same run ("of sort"): the sort holds no lock and shares nothing, so it
shows what the machine's cores give right now; the goal is 0.8 of it.

Two speedups are shown.  "one round" is the 8 calls started together and
waited for together: the calls' serial parts (the copy of each input made
with the lock held) queue up at the start, so the last call begins its
computation only after the other 7 copies.  "stream" gives the pool the 8
inputs --rounds times over (32 calls by default) and the one thread the
same calls; results are dropped as they come: the sustained throughput of a
pool kept busy, where one call's copy overlaps the others' computations.  The machine's
other load counts against the pool, so the load average is printed.

The "same" column says whether the pool's results equal the one-thread
results bit for bit (NaN matching NaN).

Wall-time scaling depends on what else the machine runs.  A second table
reads what does not: per call, the calling thread's CPU time on one thread
and in the pool (growth in the pool is contention: page faults, memory
bandwidth, allocator locks), its kernel time, its page faults on one thread
and in the pool, and, when the module was built with VELMORA_LOCK_TIMING
defined (e.g. `-DCMAKE_CXX_FLAGS=-DVELMORA_LOCK_TIMING`), the CPU time it
held the interpreter lock, on one thread and in the pool (there the lock-held
work, memory passes mostly, competes with the other threads' computations),
and the wall-clock time a call in the pool waited to take the lock back
after the parts it ran without it ("lock wait").
The lock-held part is serial: k threads can run at most
min(k, CPU time / locked time) times as fast as one ("bound"), and
`bash bench/core_timing.sh build/dev 1000000 5 8` times the same
computations in C++ on 8 threads, without the lock: what they scale to at
most on the machine.

    --strategies rsi,obv,...   run_strategy ids instead of the three defaults
    --series closes,volumes    the keys of run_strategy's input dict (default:
                               closes). run_strategy copies only the series its
                               strategy reads and checks the others in place,
                               both with the lock held: comparing the two shows
                               what the series a strategy does not read cost.
    --rounds R                 rounds of the stream (default 4)
    --cpu-only                 only the CPU-time table (no wall-time runs)

Benchmark only: nothing here asserts anything.
"""

from __future__ import annotations

import argparse
import ctypes
import resource
import sys
import time
from concurrent.futures import ThreadPoolExecutor
from typing import Any, Callable

import _common as cm  # before NumPy: it keeps BLAS single-threaded

np = cm.np
velmora = cm.velmora

# Speedup wanted from the threads, as a fraction of NumPy's sort's in the
# same run: what the machine's cores give a computation that holds no lock.
GOAL = 0.8

Case = tuple[str, Callable[[dict[str, np.ndarray]], Any]]
REFERENCE = "numpy sort (reference)"

# (label, function of one input dict); the strategies cover three categories.
FIXED: list[Case] = [
    # NumPy releases the lock itself: what the machine gives the pool right
    # now (a loaded machine gives less), to read the other rows against.
    (REFERENCE, lambda b: np.sort(b["closes"])),
    ("bollinger_bands(closes, 20, 2)", lambda b: velmora.bollinger_bands(b["closes"], {"period": 20, "stdDev": 2.0})),
    ("moving_standard_deviation(closes, 20)", lambda b: velmora.moving_standard_deviation(b["closes"], {"period": 20})),
]
STRATEGIES = ("rsi", "bollinger_bands", "triangle_breakout")


SERIES = cm.SERIES  # the keys of every input dict


def strategy_case(sid: str, series: tuple[str, ...] = SERIES) -> Case:
    info = velmora.get_strategy_by_id(sid)
    category = f" [{info['category']}]" if isinstance(info, dict) and "category" in info else ""
    if series == SERIES:
        return f'run_strategy("{sid}"){category}', lambda b: velmora.run_strategy(sid, b)
    given = f" {{{', '.join(series)}}}"
    return f'run_strategy("{sid}"){category}{given}', lambda b: velmora.run_strategy(sid, {k: b[k] for k in series})


def _counter(name: str) -> Callable[[], int] | None:
    """One of the module's per-thread counters of a VELMORA_LOCK_TIMING
    build (velmora_unlocked_cpu_ns, velmora_lock_wait_ns); None otherwise."""
    try:
        # PyDLL: called with the lock held (a CDLL call would hand the lock
        # over twice per read, and those hand-overs would be measured too).
        fn = getattr(ctypes.PyDLL(velmora.__file__), name)
    except (OSError, AttributeError):
        return None
    fn.restype = ctypes.c_ulonglong
    fn.argtypes = []
    return fn


UNLOCKED = _counter("velmora_unlocked_cpu_ns")  # CPU ns computed without the lock
LOCK_WAIT = _counter("velmora_lock_wait_ns")     # wall ns waited to take it back


def measured(fn: Callable[[dict[str, np.ndarray]], Any], b: dict[str, np.ndarray]) -> tuple[float, ...]:
    """One call on the calling thread: its CPU seconds, CPU seconds with the
    lock held, kernel seconds, page faults, and wall seconds waited to take
    the lock back inside the call (both NaN without the timing build)."""
    r0 = resource.getrusage(resource.RUSAGE_THREAD)
    u0 = UNLOCKED() if UNLOCKED else 0
    w0 = LOCK_WAIT() if LOCK_WAIT else 0
    t0 = time.thread_time_ns()
    fn(b)
    t1 = time.thread_time_ns()
    u1 = UNLOCKED() if UNLOCKED else 0
    w1 = LOCK_WAIT() if LOCK_WAIT else 0
    r1 = resource.getrusage(resource.RUSAGE_THREAD)
    cpu = (t1 - t0) / 1e9
    locked = cpu - (u1 - u0) / 1e9 if UNLOCKED else float("nan")
    waited = (w1 - w0) / 1e9 if LOCK_WAIT else float("nan")
    return cpu, locked, r1.ru_stime - r0.ru_stime, float(r1.ru_minflt - r0.ru_minflt), waited


def cpu_view(fn: Callable[[dict[str, np.ndarray]], Any], inputs: list[dict[str, np.ndarray]],
             pool: ThreadPoolExecutor, rounds: int) -> dict[str, float]:
    """Medians per call over `rounds` passes, on one thread and in the pool."""
    def median(xs: list[float]) -> float:
        xs = sorted(xs)
        return xs[len(xs) // 2]

    serial: list[tuple[float, ...]] = []
    pooled: list[tuple[float, ...]] = []
    gc_was = cm.gc.isenabled()
    cm.gc.disable()
    try:
        for _ in range(rounds):
            serial += [measured(fn, b) for b in inputs]
            pooled += list(pool.map(lambda b: measured(fn, b), inputs))
    finally:
        if gc_was:
            cm.gc.enable()
    return {
        "cpu": median([r[0] for r in serial]),
        "locked": median([r[1] for r in serial]),
        "sys": median([r[2] for r in serial]),
        "faults": median([r[3] for r in serial]),
        "cpu_pool": median([r[0] for r in pooled]),
        "locked_pool": median([r[1] for r in pooled]),
        "sys_pool": median([r[2] for r in pooled]),
        "faults_pool": median([r[3] for r in pooled]),
        "waited_pool": median([r[4] for r in pooled]),
    }


def same(a: Any, b: Any) -> bool:
    if isinstance(a, dict):
        return isinstance(b, dict) and a.keys() == b.keys() and all(same(a[k], b[k]) for k in a)
    if isinstance(a, (list, tuple)):
        return isinstance(b, (list, tuple)) and len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    if isinstance(a, np.ndarray):
        return isinstance(b, np.ndarray) and a.dtype == b.dtype and np.array_equal(a, b, equal_nan=a.dtype.kind == "f")
    return bool(a == b)


def main() -> int:
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--quick", action="store_true", help="fewer repeats (best of 2)")
    ap.add_argument("--threads", type=int, default=8, help="threads, and different inputs (default 8)")
    ap.add_argument("--bars", type=int, default=1_000_000, help="bars per input (default 1,000,000)")
    ap.add_argument("--only", default="", help="comma-separated substrings of the case labels")
    ap.add_argument("--strategies", default=",".join(STRATEGIES),
                    help=f"comma-separated run_strategy ids (default {','.join(STRATEGIES)})")
    ap.add_argument("--series", default="closes",
                    help=f"comma-separated keys of the run_strategy input dict (default closes; any of "
                         f"{','.join(SERIES)})")
    ap.add_argument("--rounds", type=int, default=4, help="rounds of the stream (default 4)")
    ap.add_argument("--cpu-only", action="store_true", help="only the CPU-time table")
    ap.add_argument("--seed", type=int, default=20240601)
    args = ap.parse_args()

    repeats = 2 if args.quick else 5
    k = args.threads
    series = tuple(s.strip() for s in args.series.split(",") if s.strip())
    unknown = [s for s in series if s not in SERIES]
    if unknown:
        ap.error(f"--series: unknown {', '.join(unknown)} (choose from {', '.join(SERIES)})")
    all_cases = FIXED + [strategy_case(s.strip(), series) for s in args.strategies.split(",") if s.strip()]
    cases = [c for c in all_cases if not args.only or any(s.strip() in c[0] for s in args.only.split(","))]
    cm.header("velmora thread scaling", "quick" if args.quick else "full")
    print(f"{k} threads x {k} different {args.bars:,}-bar inputs against the same {k} calls on one thread; "
          f"best of {repeats}; seed {args.seed}")
    started = time.perf_counter()
    inputs = [cm.make_bars(args.bars, args.seed + i) for i in range(k)]

    rows = []
    cpu_rows = []
    reference: tuple[float, float] | None = None  # NumPy sort's speedups
    with ThreadPoolExecutor(max_workers=k) as pool:
        list(pool.map(lambda x: x, range(4 * k)))  # start every worker before timing
        for label, fn in cases:
            try:
                serial_out = [fn(b) for b in inputs]
                pooled_out = list(pool.map(fn, inputs))
            except Exception as exc:  # noqa: BLE001 - report and go on
                rows.append([label, "-", "-", "-", "-", "-", "-", "-", "-", f"failed: {type(exc).__name__}: {exc}"])
                continue
            identical = all(same(a, b) for a, b in zip(serial_out, pooled_out))
            del serial_out, pooled_out
            v = cpu_view(fn, inputs, pool, 1 if args.quick else 2)
            if label == REFERENCE:  # NumPy's lock is not counted
                v["locked"] = v["locked_pool"] = v["waited_pool"] = float("nan")
            bound = min(k, v["cpu"] / v["locked"]) if v["locked"] > 0 else float("nan")
            cpu_rows.append([label, cm.fmt_time(v["cpu"]), cm.fmt_time(v["cpu_pool"]),
                             f"{v['cpu_pool'] / v['cpu']:.2f}", cm.fmt_time(v["sys"]), f"{v['faults']:.0f}",
                             f"{v['faults_pool']:.0f}",
                             "-" if v["locked"] != v["locked"] else cm.fmt_time(v["locked"]),
                             "-" if v["locked_pool"] != v["locked_pool"] else cm.fmt_time(v["locked_pool"]),
                             "-" if v["waited_pool"] != v["waited_pool"] else cm.fmt_time(v["waited_pool"]),
                             "-" if bound != bound else f"{bound:.1f}"])
            if args.cpu_only:
                print(f"  {label}: cpu {cm.fmt_time(v['cpu'])}", file=sys.stderr, flush=True)
                continue
            one = cm.best_of(lambda: [fn(b) for b in inputs], repeats)
            many = cm.best_of(lambda: list(pool.map(fn, inputs)), repeats)
            stream = inputs * args.rounds

            def drain(results) -> None:
                for _ in results:
                    pass

            stream_repeats = max(2, repeats // 2)
            one_stream = cm.best_of(lambda: drain(fn(b) for b in stream), stream_repeats)
            many_stream = cm.best_of(lambda: drain(pool.map(fn, stream)), stream_repeats)
            speedup = one / many
            sustained = one_stream / many_stream
            if label == REFERENCE:
                reference = (speedup, sustained)
            if reference:
                fractions = (speedup / reference[0], sustained / reference[1])
                of_sort = [f"{x:.2f}" for x in fractions]
                verdict = "/".join("met" if x >= GOAL else "below" for x in fractions)
            else:
                of_sort, verdict = ["-", "-"], "-"
            rows.append([label, cm.fmt_time(one), cm.fmt_time(many), f"{k * args.bars / many / 1e6:.0f}",
                         f"{speedup:.2f}", f"{sustained:.2f}", *of_sort, "yes" if identical else "NO", verdict])
            print(f"  {label}: {speedup:.2f}x one round, {sustained:.2f}x stream", file=sys.stderr, flush=True)
    print(cm.load())
    if not args.cpu_only:
        cm.print_table(f"{k} calls on {args.bars:,} bars each: one thread vs {k} threads "
                       f"(speedup = one-thread time / pool time; stream: {k * args.rounds} calls, "
                       f"{args.rounds} per input; of sort = speedup / NumPy sort's speedup in this run; "
                       f"goal: of sort >= {GOAL:g} for one round / stream)",
                       ["call", "1 thread", f"{k} threads", "Mbar/s pooled", "speedup, one round", "speedup, stream",
                        "of sort, one round", "of sort, stream", "same", "goal"], rows,
                       right=[1, 2, 3, 4, 5, 6, 7])
    locked_note = ("locked = CPU time holding the interpreter lock" if UNLOCKED else
                   "locked: build with -DVELMORA_LOCK_TIMING to see it")
    cm.print_table(f"\nCPU time per call (median), on one thread and in the {k}-thread pool; {locked_note}; "
                   f"bound = min({k}, CPU / locked)",
                   ["call", "CPU 1 thread", f"CPU in pool", "pool / 1", "kernel", "page faults", "faults in pool",
                    "locked", "locked in pool", "lock wait in pool", "bound"],
                   cpu_rows, right=[1, 2, 3, 4, 5, 6, 7, 8, 9, 10])
    print(f"\n{cm.load()}; total wall time {time.perf_counter() - started:.0f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
