"""Technical strategies: what each config key changes, the series read, and
the signals given at the defaults, found by running the strategy (used by
gen_reference.py).

    key_changes(module, entry) -> {config key: text} | None
    defaults_signals_text(module, entry) -> text | None
"""


def key_changes(module, entry):
    return None


def defaults_signals_text(module, entry):
    return None
