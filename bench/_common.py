"""Shared pieces of the velmora-only benchmarks (strategies.py, factors.py,
threads.py, memory.py): seeded bar data, best-of-N timing, machine
description, markdown tables and saved runs.

Nothing here asserts anything; the scripts only measure and print.
"""

from __future__ import annotations

import gc
import json
import os
import platform
import sys
import time
from typing import Any, Callable, Iterable, Sequence

# NumPy's BLAS worker threads spin after array work and steal cycles from the
# timed calls on a busy machine; nothing here needs them.  Set before NumPy
# is imported anywhere.
os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")
os.environ.setdefault("OMP_NUM_THREADS", "1")
os.environ.setdefault("MKL_NUM_THREADS", "1")

import numpy as np  # noqa: E402

try:
    import velmora  # noqa: E402
except ImportError as exc:  # pragma: no cover - nothing to measure without it
    sys.exit(f"velmora is not importable ({exc}); build it and put the build directory on PYTHONPATH")

SERIES = ("opens", "highs", "lows", "closes", "volumes")
_CHUNK = 1 << 20


# --------------------------------------------------------------------------
# data


def rss_kib() -> int:
    """The resident size of this process, in KiB (Linux)."""
    with open("/proc/self/status", encoding="ascii") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise RuntimeError("no VmRSS in /proc/self/status")


def make_bars(n: int, seed: int, fields: Iterable[str] = SERIES) -> dict[str, np.ndarray]:
    """Seeded geometric random walk of n bars with consistent OHLC and
    positive volumes, as the dict of float64 arrays run_strategy reads.

    Each series has its own random stream, so a subset of `fields` holds the
    same numbers as the full set.  The arrays are built in place, chunk by
    chunk: the process never holds more than the returned arrays plus a
    few MiB, which keeps peak-memory measurements of a later call clean.
    """
    wanted = set(fields)
    unknown = wanted - set(SERIES)
    if unknown:
        raise ValueError(f"unknown series {sorted(unknown)}")

    def stream(k: int) -> np.random.Generator:
        return np.random.default_rng([seed, k])

    closes = np.empty(n)
    stream(0).standard_normal(out=closes)
    closes *= 0.001
    np.cumsum(closes, out=closes)
    np.exp(closes, out=closes)
    closes *= 100.0

    out: dict[str, np.ndarray] = {}

    def band(k: int, widen: bool) -> np.ndarray:
        # highs: max(open, close) * (1 + |noise|); lows: min(open, close) * (1 - |noise|)
        a = np.empty(n)
        rng = stream(k)
        for s in range(0, n, _CHUNK):
            e = min(n, s + _CHUNK)
            part = a[s:e]
            rng.standard_normal(out=part)
            np.abs(part, out=part)
            part *= 0.0008 if widen else -0.0008
            part += 1.0
            prev = np.empty(e - s)
            prev[0] = closes[s - 1] if s else 100.0
            prev[1:] = closes[s:e - 1]
            part *= np.maximum(prev, closes[s:e]) if widen else np.minimum(prev, closes[s:e])
        return a

    if "opens" in wanted:
        o = np.empty(n)
        if n:
            o[0] = 100.0
            o[1:] = closes[:-1]
        out["opens"] = o
    if "highs" in wanted:
        out["highs"] = band(1, True)
    if "lows" in wanted:
        out["lows"] = band(2, False)
    if "closes" in wanted:
        out["closes"] = closes
    if "volumes" in wanted:
        v = np.empty(n)
        rng = stream(3)
        for s in range(0, n, _CHUNK):
            part = v[s:min(n, s + _CHUNK)]
            rng.random(out=part)
            part *= 9e5
            part += 1e5
        out["volumes"] = v
    return out


# --------------------------------------------------------------------------
# timing


# The clock best_of reads: wall time by default; use_cpu_clock() switches to
# the calling thread's CPU time (user + system), which leaves out the time
# the thread waits for a core, so it varies less on a loaded machine.
clock: Callable[[], float] = time.perf_counter


def use_cpu_clock() -> None:
    global clock
    clock = time.thread_time


def add_run_options(ap: Any, compared: str) -> None:
    """--seed, --cpu-time, --save and --against (`compared`: what the
    previous/now column compares)."""
    ap.add_argument("--seed", type=int, default=20240601)
    ap.add_argument("--cpu-time", action="store_true",
                    help="time the calling thread's CPU time instead of wall time (steadier on a loaded machine)")
    ap.add_argument("--save", metavar="PATH", help="write the figures as JSON")
    ap.add_argument("--against", metavar="PATH", help=f"a saved run to compare {compared} with")


def apply_clock_option(args: Any) -> str:
    """Switches best_of to the CPU clock where --cpu-time asks; the clock's name."""
    if args.cpu_time:
        use_cpu_clock()
        return "thread CPU time"
    return "wall time"


def best_of(fn: Callable[[], Any], repeats: int, min_time: float = 0.0) -> float:
    """Best seconds per call over `repeats` timed runs, garbage collector
    off.  A call that lasts at least `min_time` is timed on its own (the
    first call counts as one run); shorter calls are timed in batches
    lasting about `min_time`, so they are not lost in timer noise.
    """
    enabled = gc.isenabled()
    gc.disable()
    try:
        t0 = clock()
        fn()
        first = clock() - t0
        if first >= min_time:
            best = first
            for _ in range(repeats - 1):
                t0 = clock()
                fn()
                best = min(best, clock() - t0)
            return best
        number = max(1, int(min_time / max(first, 1e-9)))
        best = float("inf")
        for _ in range(repeats):
            t0 = clock()
            for _ in range(number):
                fn()
            best = min(best, (clock() - t0) / number)
        return best
    finally:
        if enabled:
            gc.enable()


def fmt_time(s: float | None) -> str:
    if s is None:
        return "-"
    if s >= 1.0:
        return f"{s:.2f} s"
    if s >= 1e-3:
        return f"{s * 1e3:.1f} ms"
    if s >= 1e-6:
        return f"{s * 1e6:.1f} µs"
    return f"{s * 1e9:.0f} ns"


def fmt_ns(s: float | None) -> str:
    """Seconds (per bar) as nanoseconds."""
    if s is None:
        return "-"
    ns = s * 1e9
    return f"{ns:.0f}" if ns >= 100 else f"{ns:.1f}" if ns >= 1 else f"{ns:.2f}"


# --------------------------------------------------------------------------
# output


def machine_parts() -> list[str]:
    """Interpreter, architecture, processor model and logical CPUs."""
    parts = [platform.python_implementation() + " " + platform.python_version(), platform.machine()]
    try:
        with open("/proc/cpuinfo", encoding="utf-8") as f:
            for line in f:
                if line.startswith("model name"):
                    parts.append(line.split(":", 1)[1].strip())
                    break
    except OSError:
        pass
    parts.append(f"{os.cpu_count()} logical CPUs")
    return parts


def describe_machine() -> str:
    parts = machine_parts()
    parts.append(f"numpy {np.__version__}")
    parts.append(f"velmora from {os.path.dirname(os.path.abspath(velmora.__file__))}")
    return ", ".join(parts)


def _cpu_times() -> list[int] | None:
    try:
        with open("/proc/stat", encoding="ascii") as f:
            return [int(x) for x in f.readline().split()[1:]]
    except (OSError, ValueError):
        return None


_STARTED = _cpu_times()


def load() -> str:
    """The load average and, since this module was imported, the share of
    CPU time the hypervisor gave to other guests (steal) and left idle."""
    try:
        text = "load average " + " ".join(f"{x:.1f}" for x in os.getloadavg())
    except OSError:
        text = "load average unknown"
    now = _cpu_times()
    if _STARTED is not None and now is not None and len(now) >= 8:
        delta = [b - a for a, b in zip(_STARTED, now)]
        total = sum(delta[:8])  # user nice system idle iowait irq softirq steal
        if total > 0:
            text += f", steal {100 * delta[7] / total:.0f} %, idle {100 * delta[3] / total:.0f} % since start"
    return text


def header(title: str, mode: str) -> None:
    print(f"{title} ({mode} mode), {time.strftime('%Y-%m-%d %H:%M')}")
    print(describe_machine())
    print(load())
    sys.stdout.flush()


def print_table(title: str, head: Sequence[str], rows: Sequence[Sequence[str]], right: Iterable[int] = ()) -> None:
    """A markdown table; columns listed in `right` are right-aligned."""
    right = set(right)
    rows = [list(r) + [""] * (len(head) - len(r)) for r in rows]
    widths = [max([len(h)] + [len(r[i]) for r in rows]) for i, h in enumerate(head)]

    def line(cells: Sequence[str]) -> str:
        return "| " + " | ".join(c.rjust(w) if i in right else c.ljust(w)
                                 for i, (c, w) in enumerate(zip(cells, widths))) + " |"

    print(f"\n{title}\n")
    print(line(head))
    print("|" + "|".join(("-" * (w + 1) + ":") if i in right else ("-" * (w + 2))
                         for i, w in enumerate(widths)) + "|")
    for r in rows:
        print(line(r))
    sys.stdout.flush()


def save_run(path: str, kind: str, settings: dict[str, Any], results: dict[str, Any]) -> None:
    """Write a run as JSON, for a later --against."""
    doc = {"kind": kind, "date": time.strftime("%Y-%m-%d %H:%M"), "machine": describe_machine(), "load": load(),
           "settings": settings, "results": results}
    with open(path, "w", encoding="utf-8") as f:
        json.dump(doc, f, indent=1, sort_keys=True)
        f.write("\n")
    print(f"\nsaved to {path}")


def select(only: str, registry: dict[str, Any], what: str) -> list[str]:
    """The names of a comma-separated --only list (all of the registry when
    empty), in the order given; unknown names end the script."""
    if not only:
        return list(registry)
    names = [s.strip() for s in only.split(",") if s.strip()]
    missing = [s for s in names if s not in registry]
    if missing:
        sys.exit(f"unknown {what}: {', '.join(missing)}")
    return names


def load_run(path: str | None, kind: str, clock: str, setting: str, value: Any) -> dict[str, Any] | None:
    """The results of a saved run, or None (with a warning) when its
    `setting` differs from `value`.  Warns when it read another clock."""
    if not path:
        return None
    with open(path, encoding="utf-8") as f:
        doc = json.load(f)
    if doc.get("kind") != kind:
        sys.exit(f"{path} holds a '{doc.get('kind')}' run, not '{kind}'")
    print(f"previous run: {path} ({doc['date']}, {doc['load']})")
    settings = doc.get("settings", {})
    theirs = settings.get("clock", "wall time")
    if theirs != clock:
        print(f"warning: the previous run read {theirs}, this one reads {clock}: the ratios mix the two")
    if settings.get(setting) != value:
        print(f"warning: the previous run's {setting} was {settings.get(setting)}, not {value}: "
              "no previous/now column")
        return None
    return doc["results"]
