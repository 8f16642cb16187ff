"""Writes docs/reference.md, the reference of every velmora module function.

Everything comes from the importable module: the functions and their order
from `velmora.__all__`, each signature from `__text_signature__`, each
function's family and description from the registries (indicator registry,
factor registry, `strategy_metadata`) and the technical strategies from the
strategy registry and `get_strategy_defaults()`. The output depends on
nothing else (no date, no path, no version of the machine), so the same
module always gives the same text; tests/python/test_reference.py checks
that the committed file matches.

    PYTHONPATH=build/dev python3 scripts/gen_reference.py            # write
    PYTHONPATH=build/dev python3 scripts/gen_reference.py --check    # compare only
"""
import argparse
import math
import sys
from pathlib import Path

REFERENCE = Path(__file__).resolve().parent.parent / "docs" / "reference.md"
REGENERATE = "PYTHONPATH=<build dir> python3 scripts/gen_reference.py"

# What the functions that no registry describes do: the strategy run, the
# registry queries and the strategy metadata lookups.
FRAME_NOTES = {
    "strategy_metadata": "Metadata record (id, name, category, description, default timeframes) of a "
                         "fundamental, blended or portfolio strategy, by its Python function name.",
    "strategy_defaults": "Default parameters (`params`) and optimisation bounds (`optimization_bounds`) "
                         "of a fundamental, blended or portfolio strategy, by its Python function name.",
    "run_strategy": "Runs a technical strategy, chosen by id, on a dict of bar series; returns int8 "
                    "signals, one per bar (1 buy, -1 sell, 0 none).",
    "get_strategy_registry": "Every technical strategy's descriptor, as `{\"strategies\": {id: descriptor}}`.",
    "get_strategy_by_id": "One technical strategy's descriptor.",
    "get_strategies_by_category": "The descriptors of the technical strategies of one category, as a list.",
    "get_all_categories": "The categories of the technical strategies, sorted.",
    "get_strategy_defaults": "Default parameters and optimisation bounds of every technical strategy, "
                             "keyed by id.",
    "get_factor_registry": "Every factor's descriptor, as `{\"factors\": {id: descriptor}}`.",
    "get_factor_by_id": "One factor's descriptor.",
    "get_factors_by_category": "The descriptors of the factors of one category, as a list.",
    "get_all_factor_categories": "The factor categories, sorted.",
    "get_indicator_registry": "Every indicator's descriptor, as `{\"indicators\": {id: descriptor}}`.",
    "get_indicator_by_id": "One indicator's descriptor.",
    "get_indicators_by_category": "The descriptors of the indicators of one category, as a list.",
    "get_all_indicator_categories": "The indicator categories, sorted.",
}


def cell(text):
    """Text made safe for one markdown table cell."""
    return " ".join(str(text).split()).replace("|", "\\|")


def value_text(value):
    """A default parameter value, written the same way on every run."""
    if isinstance(value, bool):
        return "true" if value else "false"
    if value is None:
        return "null"
    if isinstance(value, float):
        return repr(value) if math.isfinite(value) else str(value)
    if isinstance(value, (int, str)):
        return str(value)
    if hasattr(value, "tolist"):  # an empty array stands for an empty list
        return value_text(value.tolist())
    if isinstance(value, (list, tuple)):
        return "[" + ", ".join(value_text(v) for v in value) + "]"
    if isinstance(value, dict):
        return "{" + ", ".join(f"{k}: {value_text(value[k])}" for k in sorted(value)) + "}"
    return str(value)


def signature(module, name):
    function = getattr(module, name)
    text = getattr(function, "__text_signature__", None)
    if text is None:
        doc = (function.__doc__ or "").strip().splitlines()
        return doc[0] if doc and doc[0].startswith(name + "(") else f"{name}(...)"
    return name + text


def first_paragraph(doc):
    return " ".join((doc or "").strip().split("\n\n")[0].split())


def classify(module):
    """(section title, [(name, description)]) in the order of `__all__`."""
    indicators = module.get_indicator_registry()["indicators"]
    factors = module.get_factor_registry()["factors"]
    sections = {}
    order = []

    def add(title, name, description):
        if title not in sections:
            sections[title] = []
            order.append(title)
        sections[title].append((name, description))

    for name in module.__all__:
        doc = first_paragraph(getattr(module, name).__doc__)
        if name.startswith("calculate_") and name.endswith("warmup"):
            add("Warm-up calculators", name, doc or "Leading bars the indicator needs before its first value.")
        elif name in indicators:
            entry = indicators[name]
            add(f"Indicators: {entry['category']}", name, f"{entry['name']}. {entry['description']}")
        elif name in factors:
            entry = factors[name]
            prices = " Takes price records too." if entry.get("needs_prices") else ""
            add(f"Factors: {entry['category']}", name, f"{entry['name']}. {entry['description']}{prices}")
        elif name in FRAME_NOTES:
            title = "Technical strategy run and registry queries"
            if name.startswith("strategy_"):
                title = "Strategy metadata"
            add(title, name, FRAME_NOTES[name])
        else:
            try:
                entry = module.strategy_metadata(name)
            except (ValueError, TypeError):
                add("Other functions", name, doc)
                continue
            title = ("Blended and portfolio strategies" if entry["category"] == "velmora"
                     else f"{entry['category'].capitalize()} strategies")
            add(title, name, f"{entry['name']}. {entry['description']}")
    return [(title, sections[title]) for title in order]


def anchor(title):
    kept = "".join(c for c in title.lower() if c.isalnum() or c in " -_")
    return kept.replace(" ", "-")


def render(module):
    sections = classify(module)
    strategies = module.get_strategy_registry()["strategies"]
    defaults = module.get_strategy_defaults()
    total = len(module.__all__)
    lines = [
        "# velmora function reference",
        "",
        f"Generated from the module by `scripts/gen_reference.py`; do not edit by hand "
        f"(regenerate with `{REGENERATE}`).",
        "",
        f"The module has {total} functions, listed here in the order of `velmora.__all__` within "
        "each family. A signature shows the parameter names; pass arguments by position. "
        "`config=None` selects the defaults. Descriptions come from the module's registries "
        "(indicator registry, factor registry, `strategy_metadata`). The technical strategies, "
        "run by id through `run_strategy`, are listed after the functions.",
        "",
        "## Contents",
        "",
    ]
    for title, rows in sections:
        lines.append(f"- [{title}](#{anchor(title)}) ({len(rows)})")
    tech = "Technical strategies (run_strategy ids)"
    lines.append(f"- [{tech}](#{anchor(tech)}) ({len(strategies)})")
    lines.append("")
    for title, rows in sections:
        lines += [f"## {title}", "", "| function | description |", "|---|---|"]
        for name, description in rows:
            lines.append(f"| `{cell(signature(module, name))}` | {cell(description)} |")
        lines.append("")
    lines += [
        f"## {tech}",
        "",
        "`run_strategy(id, input, config=None)` with one of these ids; `params` are the defaults "
        "(`get_strategy_defaults()[id][\"params\"]`), which `config` overrides key by key.",
        "",
    ]
    by_category = {}
    for strategy_id in sorted(strategies):
        by_category.setdefault(strategies[strategy_id]["category"], []).append(strategy_id)
    for category in sorted(by_category):
        lines += [f"### {category}", "", "| id | name | description | params |", "|---|---|---|---|"]
        for strategy_id in by_category[category]:
            entry = strategies[strategy_id]
            params = defaults.get(strategy_id, {}).get("params", {})
            param_text = ", ".join(f"{k}={value_text(params[k])}" for k in sorted(params))
            lines.append(f"| `{strategy_id}` | {cell(entry['name'])} | {cell(entry['description'])} | "
                         f"{cell(param_text)} |")
        lines.append("")
    return "\n".join(lines).rstrip("\n") + "\n"


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="fail if the committed file differs")
    parser.add_argument("--output", type=Path, default=REFERENCE)
    args = parser.parse_args(argv)
    import velmora

    text = render(velmora)
    if args.check:
        current = args.output.read_text(encoding="utf-8") if args.output.exists() else ""
        if current != text:
            print(f"{args.output} is stale; regenerate with: {REGENERATE}", file=sys.stderr)
            return 1
        return 0
    args.output.parent.mkdir(parents=True, exist_ok=True)
    args.output.write_text(text, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
