"""Fundamental, blended and portfolio strategies: the criteria of each
checklist and what each config key changes, found by calling the strategy
(used by gen_reference.py).

    key_changes(module, name) -> {config key: text} | None
"""


def key_changes(module, name):
    return None
