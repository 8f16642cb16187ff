"""docs/reference.md is what scripts/gen_reference.py makes of the module."""
import importlib.util
from pathlib import Path

import velmora

ROOT = Path(__file__).resolve().parents[2]


def load_generator():
    found = importlib.util.spec_from_file_location("gen_reference", ROOT / "scripts" / "gen_reference.py")
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


def test_committed_reference_is_current():
    generator = load_generator()
    committed = generator.REFERENCE.read_text(encoding="utf-8")
    assert generator.render(velmora) == committed, (
        f"docs/reference.md is stale; regenerate it with: {generator.REGENERATE}")


def test_reference_lists_every_function_and_strategy_once():
    text = load_generator().render(velmora)
    for name in velmora.__all__:
        assert text.count(f"| `{name}(") == 1, name
    for strategy_id in velmora.get_strategy_registry()["strategies"]:
        assert text.count(f"| `{strategy_id}` |") == 1, strategy_id
