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
