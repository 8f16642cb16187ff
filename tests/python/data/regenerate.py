"""Writes the JSON documents of this folder from the built module:

    PYTHONPATH=build/dev python3 tests/python/data/regenerate.py

- orders.json: `velmora.__all__`, and for each category query (indicators,
  technical strategies, factors) the categories in the order the matching
  get_all_* query lists them, each with its entries' ids in answer order.
- hostile_outcomes.json: for every module function, the outcomes of
  test_robustness.hostile_outcomes; each error text is stored once in
  "texts" and an error outcome holds its index there.

The tests compare the module against these files, so they are rewritten only
when a change of those lists or answers is meant."""
import json
import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent))

import velmora  # noqa: E402
from test_robustness import hostile_outcomes  # noqa: E402

CATEGORY_QUERIES = {
    "get_indicators_by_category": "get_all_indicator_categories",
    "get_strategies_by_category": "get_all_categories",
    "get_factors_by_category": "get_all_factor_categories",
}


def orders():
    out = {"__all__": list(velmora.__all__)}
    for query, categories in CATEGORY_QUERIES.items():
        out[query] = {c: [e["id"] for e in getattr(velmora, query)(c)] for c in getattr(velmora, categories)()}
    return out


def outcomes():
    texts, index, table = [], {}, {}
    for name in velmora.__all__:
        calls = []
        for kind, text in hostile_outcomes(name):
            if kind != "ok":
                if text not in index:
                    index[text] = len(texts)
                    texts.append(text)
                text = index[text]
            calls.append([kind, text])
        table[name] = calls
    return {"texts": texts, "outcomes": table}


def write(name, document):
    """JSON with each list of strings or outcomes on one line, so that a
    change shows as the lines of the names it touches."""
    def dump(value, depth):
        pad = " " * depth
        if isinstance(value, dict):
            items = [f"{pad} {json.dumps(k)}: {dump(v, depth + 1)}" for k, v in value.items()]
            return "{\n" + ",\n".join(items) + "\n" + pad + "}"
        if isinstance(value, list) and value and all(isinstance(v, str) for v in value) and depth > 0:
            return "[\n" + ",\n".join(f"{pad} {json.dumps(v, ensure_ascii=False)}" for v in value) + "\n" + pad + "]"
        return json.dumps(value, ensure_ascii=False)

    with open(HERE / f"{name}.json", "w", encoding="utf-8") as f:
        f.write(dump(document, 0) + "\n")


if __name__ == "__main__":
    write("orders", orders())
    write("hostile_outcomes", outcomes())
