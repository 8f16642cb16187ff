"""The series elements whose conversion method a call runs twice are the
ones the README lists, and no others.

velmora reads a series element by element; where an element does not
convert, NumPy converts the whole series instead, and reads again the few
kinds of element the README names. Each listed kind is held here by a call
that counts its method's calls (2), beside the same element in a series
where nothing fails (1); a sweep over element kinds x series forms x what
follows the elements holds that every other element's method runs once
(or not at all, where the series is refused before it is read)."""
import re
from pathlib import Path

import numpy as np
import pytest

import velmora
from helpers import Sequence, object_array

README = " ".join((Path(__file__).resolve().parents[2] / "README.md").read_text(encoding="utf-8").split())
X = np.linspace(10.0, 20.0, 8).tolist()


def counting(base, method="__float__", **extra):
    """A class of `base` whose `method` counts its calls and gives the
    instance's value, or raises a failure to convert."""
    def convert(self):
        self.calls += 1
        if self.fails:
            raise ValueError("does not convert")
        return float(self.value) if method == "__float__" else int(self.value)
    return type("Counting", (base,), {method: convert, **extra})


class Meta(type):
    """A metaclass answering __array__: NumPy converts the element through
    its float()."""

    def __array__(cls, dtype=None, copy=None):
        return np.zeros(3)


def _zero_d(self, dtype=None, copy=None):
    return np.array(float(self.value))


ARRAY_SUBCLASS = counting(np.ndarray)

# Elements read through a method of their own: name -> a maker of one
# (value) that counts its calls.
KINDS = {
    "an object": lambda: counting(object)(),
    "__index__ alone": lambda: counting(object, "__index__")(),
    "a float subclass": lambda: counting(float)(1.0),
    "an int subclass": lambda: counting(int)(3),
    "a str subclass": lambda: counting(str)("7"),
    "a bytes subclass": lambda: counting(bytes)(b"7"),
    "a complex subclass": lambda: counting(complex)(3),
    "a NumPy float64 subclass": lambda: counting(np.float64)(1.0),
    "a NumPy int64 subclass": lambda: counting(np.int64)(3),
    "a metaclass answering __array__": lambda: Meta("Counting", (object,), {
        "__float__": lambda self: (setattr(self, "calls", self.calls + 1), float(self.value))[1]})(),
    "__array__ with no dimensions": lambda: counting(object, __array__=_zero_d)(),
    "__array__ of one value": lambda: counting(
        object, __array__=lambda self, dtype=None, copy=None: np.array([float(self.value)]))(),
    "__array_interface__ with no dimensions": lambda: counting(
        object, __array_interface__=property(lambda self: np.array(float(self.value)).__array_interface__))(),
    "an ndarray subclass with no dimensions": lambda: np.array(2.0).view(ARRAY_SUBCLASS),
    "an ndarray subclass of dtype object with no dimensions": lambda: np.array(2.0, dtype=object).view(ARRAY_SUBCLASS),
    "an ndarray subclass of one value": lambda: np.array([2.0]).view(ARRAY_SUBCLASS),
    "an ndarray subclass of one value in two dimensions": lambda: np.array([[2.0]]).view(ARRAY_SUBCLASS),
    "a sequence with __float__": lambda: counting(
        object, __len__=lambda self: 1, __getitem__=lambda self, i: 1.0 if i == 0 else [][i])(),
}


def element(kind, value, fails=False):
    e = KINDS[kind]()
    e.value, e.calls, e.fails = value, 0, fails
    return e


def held(value):
    """An array of dtype object with no dimensions holding `value`."""
    out = np.empty((), dtype=object)
    out[()] = value
    return out


class ObjectArray(np.ndarray):
    pass


FORMS = {
    "list": list,
    "tuple": tuple,
    "list after a float": lambda values: [0.5] + list(values),
    "sequence": Sequence,
    "object array": object_array,
    "object array subclass": lambda values: object_array(values).view(ObjectArray),
}
OBJECT_ARRAYS = ("object array", "object array subclass")

# How each element stands in the series: as it is, held by an array of
# dtype object with no dimensions, or by one of one value.
PLACES = {"as it is": lambda e: e, "held with no dimensions": held, "held in one value": lambda e: object_array([e])}

# What comes before and after the elements: a failure makes NumPy convert
# the whole series.
ENDS = {
    "nothing fails": ([], [2.0]),
    "a text after": ([], ["2.5", 3.0]),
    "None after": ([], [None, 3.0]),
    "a failing element after": ([], "fails"),
    "a failing element first": ("fails", [2.0]),
}


def failing():
    return element("an object", 1.0, fails=True)


NUMPY_SCALARS = ("a NumPy float64 subclass", "a NumPy int64 subclass")


def read_twice(kind, form, place, end):
    """Whether the README's list says the elements' method runs twice."""
    if ENDS[end][1] == [2.0]:
        return False  # velmora reads every element; NumPy reads none
    if place == "held with no dimensions":
        return kind not in NUMPY_SCALARS
    if place != "as it is":
        return False
    if kind in ("__array__ with no dimensions", "__array_interface__ with no dimensions"):
        return form not in OBJECT_ARRAYS
    if kind in ("an ndarray subclass with no dimensions", "an ndarray subclass of dtype object with no dimensions"):
        return True
    if kind in ("an ndarray subclass of one value", "an ndarray subclass of one value in two dimensions"):
        return form in OBJECT_ARRAYS
    return False


CASES = [(kind, form, place, end) for kind in KINDS for form in FORMS for place in PLACES for end in ENDS]


@pytest.mark.parametrize("kind, form, place, end", CASES)
def test_the_elements_read_twice_are_the_listed_ones(kind, form, place, end):
    elements = [element(kind, v) for v in X]
    before, after = ENDS[end]
    head = [failing()] if before == "fails" else []
    tail = [failing(), 2.0] if after == "fails" else list(after)
    series = FORMS[form](head + [PLACES[place](e) for e in elements] + tail)
    try:
        velmora.sma(series, 5)
    except (ValueError, TypeError):
        pass
    counts = {e.calls for e in elements}
    if read_twice(kind, form, place, end):
        assert counts == {2}
    else:
        assert counts <= {0, 1}, counts


# Each kind the README lists: (the README's words, a call that reads the
# series, the elements whose calls are counted, the count).

def _listed_held():
    e = element("an object", 1.0)
    return [held(e), 2.0, "x"], [e]


def _listed_index_held():
    e = element("__index__ alone", 1.0)
    return [held(e), 2.0, None], [e]


def _listed_array():
    elements = [element("__array__ with no dimensions", v) for v in X]
    return elements + ["x"], elements


def _listed_array_interface():
    elements = [element("__array_interface__ with no dimensions", v) for v in X]
    return tuple(elements) + (None,), elements


def _listed_subclass_any():
    elements = [element("an ndarray subclass with no dimensions", v) for v in X]
    return Sequence(elements + [failing()]), elements


def _listed_subclass_one_value():
    elements = [element("an ndarray subclass of one value", v) for v in X]
    return object_array(elements + ["x"]), elements


def _listed_failing_sequence():
    bad = element("a sequence with __float__", 1.0, fails=True)
    return object_array(X + [bad, 2.0]), [bad]


class _Reshapes:
    """An element whose __float__ gives the array it stands in two
    dimensions (its first call only)."""

    def __init__(self):
        self.calls, self.array = 0, None

    def __float__(self):
        self.calls += 1
        if self.calls == 1:
            self.array.shape = (self.array.size // 2, 2)
        return 1.0


def _reshaped(at, size=10):
    """An array of dtype object of `size` counted elements but one, the one
    at `at` giving it size / 2 rows of two."""
    hook = _Reshapes()
    elements = [element("an object", v) for v in np.linspace(1.0, 2.0, size - 1)]
    series = object_array(elements[:at] + [hook] + elements[at:])
    hook.array = series
    return series, elements[:at] + [hook]


def _listed_reshaped():
    return _reshaped(3)  # 4 elements read, 5 rows


@pytest.mark.parametrize("at", [0, 1, 2, 3, 4, 5, 8])
def test_a_reshape_reads_again_while_rows_remain(at):
    # Of 10 elements, 5 rows of two: the elements read before the reshape
    # and the reshaping one run twice where fewer than 5 were read.
    series, counted = _reshaped(at)
    try:
        velmora.sma(series, 1)
    except (ValueError, TypeError):
        pass
    assert [e.calls for e in counted] == [2 if at + 1 < 5 else 1] * len(counted)


LISTED = {
    "the `__float__` or `__index__` of the value (other than a NumPy scalar) an array of dtype object with no "
    "dimensions holds":
        [_listed_held, _listed_index_held],
    "the `__float__` of an element whose `__array__` or `__array_interface__` answers an array with no dimensions, "
    "in a list, a tuple or another sequence": [_listed_array, _listed_array_interface],
    "the `__float__` of an element that is an ndarray subclass with a `__float__` of its own: one with no "
    "dimensions, in any series; one holding a single value, in an array of dtype object":
        [_listed_subclass_any, _listed_subclass_one_value],
    "a failing `__float__` of an element of an array of dtype object that is itself a sequence":
        [_listed_failing_sequence],
    "where an element's `__float__` gives the array of dtype object being read two dimensions, with more rows "
    "than the elements read so far (that one included), that `__float__` and the `__float__` of every element "
    "read before it": [_listed_reshaped],
}


@pytest.mark.parametrize("words, make", [(w, m) for w, makes in LISTED.items() for m in makes],
                         ids=lambda x: getattr(x, "__name__", None))
def test_each_listed_kind_runs_twice(words, make):
    assert words in README
    series, counted = make()
    try:
        velmora.sma(series, 2)
    except (ValueError, TypeError):
        pass  # NumPy's conversion of the series may refuse it: the count is the same
    assert [e.calls for e in counted] == [2] * len(counted)


def test_the_list_is_the_readmes():
    # The README's list (its items after "These run twice") is the one held
    # here, item for item.
    start = README.index("These run twice, and no others: - ")
    items = re.split(r" - ", README[start:].split("```", 1)[0])[1:]
    assert len(items) == len(LISTED)
    for words in LISTED:
        assert sum(words in item for item in items) == 1, words


@pytest.mark.parametrize("form", ["list", "object array"])
def test_a_listed_kind_runs_once_where_nothing_fails(form):
    # The second reading is NumPy's conversion of the series: where every
    # element converts, velmora reads each once.
    elements = [element("an ndarray subclass of one value" if form == "object array"
                        else "__array__ with no dimensions", v) for v in X]
    velmora.sma(FORMS[form](elements + [2.0]), 2)
    assert [e.calls for e in elements] == [1] * len(elements)
