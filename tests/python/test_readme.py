"""The README's Python examples print what the README shows.

The ```python blocks of README.md run in order in one namespace, each with
its standard output captured. The output a block shows is written in it as
comment lines starting with `# -> `, in the order they are printed; the
captured lines must match them one for one. In a shown line `...` stands
for any run of characters (elided digits); everything else is exact.
"""
import contextlib
import io
import re
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
README = ROOT / "README.md"

SHOWN = re.compile(r"^\s*# -> ?(.*)$")


def fenced_blocks(text, language):
    """The bodies of the ```language blocks of a Markdown text, in order."""
    pattern = re.compile(rf"^```{language}\n(.*?)^```$", re.S | re.M)
    return [m.group(1) for m in pattern.finditer(text)]


def shown_output(block):
    """The lines a block shows as its output."""
    return [m.group(1) for line in block.splitlines() if (m := SHOWN.match(line))]


def matches(shown, printed):
    """True when a printed line matches a shown one (`...` for any run of characters)."""
    pattern = ".*?".join(re.escape(part) for part in shown.split("..."))
    return re.fullmatch(pattern, printed) is not None


@pytest.mark.parametrize(
    "shown, printed, expected",
    [
        ("42", "42", True),
        ("42", "420", False),
        ("[nan 31.80... 31.67...]", "[nan 31.80123 31.6712]", True),
        ("[nan 31.80... 31.67...]", "[nan 31.90123 31.6712]", False),
        ("{'a': [...]}", "{'a': [1, 2]}", True),
        ("a.b", "axb", False),
    ],
)
def test_the_shown_line_convention(shown, printed, expected):
    assert matches(shown, printed) is expected


def test_every_python_block_prints_what_it_shows():
    blocks = fenced_blocks(README.read_text(encoding="utf-8"), "python")
    assert blocks, "README.md has no ```python block"
    namespace = {"__name__": "__readme__"}
    for number, block in enumerate(blocks, start=1):
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            exec(compile(block, f"README.md python block {number}", "exec"), namespace)
        printed = out.getvalue().splitlines()
        shown = shown_output(block)
        assert len(printed) == len(shown), (
            f"block {number} printed {len(printed)} lines, shows {len(shown)}:\n" + "\n".join(printed)
        )
        for line_shown, line_printed in zip(shown, printed):
            assert matches(line_shown, line_printed), f"block {number}: shows {line_shown!r}, printed {line_printed!r}"


def test_ci_runs_the_readme_commands():
    """.ci/run runs the README's install-and-tour and test commands as written."""
    commands = [line.strip() for block in fenced_blocks(README.read_text(encoding="utf-8"), "sh")
                for line in block.splitlines() if line.strip()]
    ci_lines = [line.strip() for line in (ROOT / ".ci" / "run").read_text(encoding="utf-8").splitlines()
                if not line.lstrip().startswith("#")]
    for command in ("pip install . && python examples/tour.py", "bash scripts/test.sh"):
        assert command in commands, f"README.md no longer shows `{command}`"
        assert any(line.startswith(command) for line in ci_lines), (
            f".ci/run does not run `{command}` as the README writes it")


def test_the_threads_section_names_the_calls_that_release_the_lock():
    """The README's list of the calls that release the interpreter lock is
    the one tests/python/test_guest.py checks against the module."""
    import velmora
    import test_guest

    text = README.read_text(encoding="utf-8")
    section = text.split("## Threads and the interpreter lock", 1)[1].split("Every other function", 1)[0]
    named = set(re.findall(r"`(\w+)`", section)) & set(velmora.__all__)
    windowed = {case.split()[0] for case in test_guest.WINDOWED}
    # run_strategy and bbw (over band arrays) have tests of their own there.
    assert named == test_guest.HEAVY | windowed | {"run_strategy", "bbw"}
    keeps = text.split("Every other function", 1)[1].split("\n\n", 1)[0]
    assert {"rsi", "sma", "ema", "macd"} <= set(re.findall(r"`(\w+)`", keeps)) - named
    assert test_guest.RELEASE_BARS == 4096 and "4,096 bars" in section


def result_kind(value):
    """A short name of a result's kind, as the README's list of result types words it."""
    import numpy as np

    if isinstance(value, np.ndarray):
        return f"{value.dtype} array"
    if isinstance(value, dict):
        return "dict of " + " and ".join(sorted({result_kind(v) for v in value.values()}))
    if isinstance(value, list):
        return "list of " + " and ".join(sorted({result_kind(v) for v in value})) if value else "list"
    return "None" if value is None else type(value).__name__


def test_the_result_types_are_the_ones_listed():
    """Every indicator, factor and strategy function answers one of the kinds
    the README lists under "Result types", and the functions it names are
    the ones with a kind of their own."""
    import numpy as np
    import velmora
    from test_reference import GENERATOR

    indicators = velmora.get_indicator_registry()["indicators"]
    factors = velmora.get_factor_registry()["factors"]
    own = {}
    for name in set(indicators) & set(velmora.__all__):
        kind = result_kind(GENERATOR.probe_call(velmora, name))
        if kind not in ("float64 array", "dict of float64 array"):
            own.setdefault(kind, set()).add(name)
    breakout = velmora.ttm_squeeze(np.arange(60.0) % 7 + 100, np.arange(60.0) % 7 + 98, np.arange(60.0) % 7 + 99,
                                   20, 2.0, 20)["breakout"]
    assert isinstance(breakout, np.ndarray) and np.isnan(breakout).all()  # no squeeze ends: NaN
    squeeze_kind = result_kind(GENERATOR.probe_call(velmora, "ttm_squeeze"))
    assert own == {
        "bool array": {"volume_surge", "vs"},
        "uint32 array": {"find_peaks", "find_troughs"},
        "dict of float": {"pivot_points", "fibonacci_pivot_points", "camarilla_pivot_points"},
        "dict of float and float64 array": {"volume_profile"},
        squeeze_kind: {"ttm_squeeze"},
        "dict of float and str": {"classify_market_trend"},
    }
    assert squeeze_kind in ("dict of bool array and list of None and str", "dict of bool array and float64 array")
    assert {k for k, v in velmora.classify_market_trend(
        [{"open": 1.0 + i, "high": 2.0 + i, "low": 0.5 + i, "close": 1.5 + i, "volume": 1.0, "time": float(i)}
         for i in range(30)]).items() if isinstance(v, str)} == {"regime", "trend", "volatility"}
    for name in set(factors) & set(velmora.__all__):
        points, _ = GENERATOR.result_shape(velmora, name)
        if len(points) == 0:
            continue
        assert all(list(p) == ["date", "symbol", "value"] for p in points), name
        assert {type(p["value"]) for p in points} <= {float, type(None)}, name


def test_blended_strategies_give_one_signal_per_price_bar_but_one():
    """Eight blended strategies answer one signal per price bar; the ninth,
    alternative_data_strategy, takes no bars."""
    import velmora
    from test_reference import GENERATOR

    blended = [n for n in velmora.__all__ if n.endswith("_strategy") and n != "run_strategy"
               and velmora.strategy_metadata(n)["category"] == "velmora"
               and n not in ("risk_parity_strategy", "dual_momentum_strategy", "multi_factor_strategy")]
    assert len(blended) == 9
    takes_prices = [n for n in blended if "prices" in dict(GENERATOR.parameters_of(velmora, n))]
    assert sorted(set(blended) - set(takes_prices)) == ["alternative_data_strategy"]
    for name in takes_prices:
        signals = GENERATOR.probe_call(velmora, name)
        assert signals.dtype == "int8" and len(signals) == len(GENERATOR._PROBE["last"]["prices"]), name


def test_the_test_script_takes_its_parallel_jobs_from_one_variable():
    """JOBS sets the jobs of both the compilation and ctest; a value that is
    not a positive integer stops the script before it builds anything."""
    import subprocess

    script = (ROOT / "scripts" / "test.sh").read_text(encoding="utf-8")
    assert 'cmake --build "$BUILD_DIR" --parallel "$JOBS"' in script
    assert 'ctest --output-on-failure -j"$JOBS"' in script
    assert "nproc" not in script.split("JOBS=${JOBS:-$(nproc)}", 1)[1]
    for bad in ("0", "two", "-1"):
        run = subprocess.run(["bash", str(ROOT / "scripts" / "test.sh")], env={"JOBS": bad, "PATH": "/usr/bin:/bin"},
                             capture_output=True, text=True, timeout=30)
        assert run.returncode == 1 and "JOBS must be a positive integer" in run.stderr, bad
    assert "JOBS=" in README.read_text(encoding="utf-8")


def test_strategies_over_factor_points_refuse_a_point_without_a_number():
    """The README names the strategies that take factor points and the
    refusal of a point whose value is None."""
    import velmora

    text = " ".join(README.read_text(encoding="utf-8").split())
    taking = [n for n in velmora.__all__ if n not in velmora.get_factor_registry()["factors"]
              and "factors" in (getattr(velmora, n).__text_signature__ or "")]
    assert len(taking) == 7
    said = text.split("A factor point whose value is None", 1)[1].split("leave such points out first", 1)[0]
    assert set(re.findall(r"`(\w+_strategy)`", said)) == {"multi_factor_strategy"}
    six = text.split("six take a factor series", 1)[1].split("A factor point whose value", 1)[0]
    assert set(re.findall(r"`(\w+_strategy)`", six)) | {"multi_factor_strategy"} == set(taking)
    with pytest.raises(ValueError, match="^invalid factors: invalid type: null, expected f64$"):
        velmora.value_strategy([{"symbol": "ACME", "date": 0.0, "value": None}])
    assert "`invalid factors: invalid type: null, expected f64`" in said


def test_the_statements_of_the_conventions_and_registries_hold():
    """Where values start, the unknown-key and OverflowError messages, the
    metadata keys and the make-up of the indicator registry, as the README
    states them."""
    import numpy as np
    import velmora
    from test_reference import TEXT

    text = " ".join(README.read_text(encoding="utf-8").split())
    starts = text.split("**Where values start.**", 1)[1].split("[docs/reference.md]", 1)[0]
    zero, first = starts.split("some give a value from the first bar on", 1)
    returns = {}
    for part in TEXT.split("\n### `")[1:]:
        name = part.split("(", 1)[0]
        returns[name] = " ".join(line for line in part.splitlines()
                                 if line.startswith("Returns:") or line.startswith("- `"))
    for name in re.findall(r"`(\w+)`", zero):
        assert "0 before bar" in returns[name], name
    for name in re.findall(r"`(\w+)`", first):
        assert "values from bar 0 on" in returns[name], name

    with pytest.raises(ValueError, match="unknown field `StdDev`"):
        velmora.bollinger_bands(np.arange(30.0), {"Std_dev": 3})
    assert '`{"Std_dev": 3}` gives ``unknown field `StdDev` ``' in text
    for big in (2**63, 2**64):
        for call in (lambda: velmora.sma(np.arange(5.0), big), lambda: velmora.calculate_rsi_warmup(big)):
            with pytest.raises(OverflowError, match="^int too big to convert"):
                call()
    with pytest.raises(OverflowError, match="^out of range integral type conversion attempted"):
        velmora.sma(np.arange(5.0), 2**63 - 1)
    assert "(`int too big to convert` from 2**63 on)" in text

    assert set(velmora.strategy_metadata("solvency_strategy")) == {"id", "name", "category", "description",
                                                                  "default_timeframes"}
    registry = velmora.get_indicator_registry()["indicators"]
    others = [k for k in registry if k not in velmora.__all__]
    aliases = sorted(k for k in others if registry[k]["description"].startswith("Alias for "))
    assert (len(registry), len(set(registry) & set(velmora.__all__)), len(others) - len(aliases)) == (177, 137, 33)
    said = text.split("The indicator registry has 177 descriptors", 1)[1].split("The factor registry", 1)[0]
    assert re.findall(r"`(\w+)`", said) == aliases and f"{len(aliases)} more names" in said


def test_atr_and_adx_start_as_the_warm_up_section_says():
    import numpy as np
    import velmora

    rng = np.random.default_rng(3)
    c = 100 + np.cumsum(rng.normal(0, 1, 80))
    h, lo = c + rng.uniform(0.1, 1, 80), c - rng.uniform(0.1, 1, 80)
    atr = velmora.atr(h, lo, c)["atr_line"]
    adx = velmora.adx(h, lo, c)["adx"]
    assert not np.isnan(atr).any() and atr[0] != 0
    assert adx[0] == 0 and not np.isnan(adx[1:]).any() and (adx[1:] != 0).all()
    assert "ADX gives 0 at the first bar and a value from the second on" in " ".join(
        README.read_text(encoding="utf-8").split())


def test_an_exception_of_the_callers_own_method_reaches_the_caller():
    import numpy as np
    import velmora

    calls = []

    class Period:
        def __index__(self):
            calls.append(1)
            raise KeyboardInterrupt

    with pytest.raises(KeyboardInterrupt) as e:
        velmora.sma(np.arange(10.0), Period())
    assert e.value.__notes__ == ["while processing 'period'"] and calls == [1]

    class Bad:
        def __float__(self):
            calls.append(2)
            raise TypeError("no number here")

    with pytest.raises(TypeError, match="no number here"):
        velmora.sma([1.0, Bad(), 3.0], 2)
    assert calls == [1, 2]
    assert "reaches you as it was raised" in " ".join(README.read_text(encoding="utf-8").split())


def test_the_short_inputs_paragraph_holds():
    """The functions and counts the README names for short inputs are the
    reference's statements."""
    import velmora
    from test_reference import TEXT, entry, strategy_entry

    text = " ".join(README.read_text(encoding="utf-8").split())
    said = text.split("**Short inputs.**", 1)[1].split("**Errors.**", 1)[0]
    assert len(velmora.vs([1.0] * 19)) == 0 and "`len(velmora.vs([1.0] * 19)) == 0`" in said
    short = {name: entry(name).split("\nOn short inputs", 1)[1].split("\n", 1)[0]
             for name in velmora.__all__ if "\nOn short inputs" in entry(name)}
    assert "1 to 14 bars give NaN at every bar;" in short["rsi"] and "1 bar gives 0 at every bar;" in short["obv"]
    indicators = [n for n in short if n in velmora.get_indicator_registry()["indicators"]]
    counts = [sum(what in short[n] for n in indicators) for what in ("NaN at every bar", "0 at every bar")]
    assert f"Of the 137 indicator functions, {counts[0]} give NaN at" in said and \
        f"and {counts[1]} give 0 at every bar of one" in said
    for name in ("vs", "volume_surge"):
        assert "bars give an empty array;" in short[name]
    refusing = sorted(n for n, s in short.items() if "refused" in s)
    assert refusing == sorted(("adx", "z_score", "mcclellan_oscillator"))
    assert all(n in said for n in refusing) and 'Need at least 15, got 14"' in short["adx"]
    technical = velmora.get_strategy_registry()["strategies"]
    refused = [s for s in technical if "\nOn short inputs, with the defaults: 1 " in strategy_entry(s)
               and " refused: " in strategy_entry(s).split("\nOn short inputs", 1)[1].split("\n", 1)[0]]
    assert f"{len(refused)} of the {len(technical)} technical strategies refuse" in said
    assert 'Insufficient data: Insufficient data for RSI strategy"' in strategy_entry("rsi")
    assert TEXT.count("\nOn short inputs") == len(short) + len(refused)
