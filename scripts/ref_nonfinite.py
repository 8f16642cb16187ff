"""What a NaN and an infinity in each input series of a function do to its
result, found by calling it (used by gen_reference.py).

    nonfinite_text(module, name) -> text | None
"""


def nonfinite_text(module, name):
    return None
