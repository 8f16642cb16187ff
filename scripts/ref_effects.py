"""What each parameter and config key of an indicator, factor or warm-up
function changes, found by calling the function (used by gen_reference.py).

    parameter_changes(module, name) -> {parameter or config key: text} | None
    result_key_sources(module, name) -> {result key: text} | None
"""


def parameter_changes(module, name):
    return None


def result_key_sources(module, name):
    return None
