#include "python/args.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velmora::args {

namespace {

PyObject* type_error_not_instance(PyObject* object, const char* expected) {
  if (object == Py_None) {
    PyErr_Format(PyExc_TypeError, "'None' is not an instance of '%s'", expected);
    return nullptr;
  }
  PyRef name(PyType_GetQualName(Py_TYPE(object)));
  if (!name) return nullptr;
  PyErr_Format(PyExc_TypeError, "'%U' object is not an instance of '%s'", name.get(), expected);
  return nullptr;
}

PyArray_Descr* float64_descr() { return PyArray_DescrFromType(NPY_DOUBLE); }

// Copies a one-dimensional native float64 array in logical order (its
// values may be unaligned: they are copied as bytes). Runs no Python code.
Values copy_values(PyArrayObject* arr) {
  const auto n = static_cast<std::size_t>(PyArray_DIM(arr, 0));
  const npy_intp stride = PyArray_STRIDE(arr, 0);
  const char* data = static_cast<const char*>(PyArray_DATA(arr));
  Values out;
  out.resize(n);  // values unset until copied
  if (n == 0) return out;
  if (stride == static_cast<npy_intp>(sizeof(double))) {
    std::memcpy(out.data(), data, n * sizeof(double));
    return out;
  }
  for (std::size_t i = 0; i < n; ++i) std::memcpy(&out[i], data + static_cast<npy_intp>(i) * stride, sizeof(double));
  return out;
}

// A one-dimensional float64 array in the machine's byte order: a series
// holds it and reads it when pinned.
bool holdable(PyArrayObject* arr) {
  return PyArray_NDIM(arr) == 1 && PyArray_TYPE(arr) == NPY_DOUBLE && PyArray_ISNOTSWAPPED(arr);
}

// A holdable array whose values can be read in place as doubles: adjacent
// and aligned.
bool readable_in_place(PyArrayObject* arr) {
  return PyArray_ISALIGNED(arr) && (PyArray_DIM(arr, 0) <= 1 || PyArray_STRIDE(arr, 0) == static_cast<npy_intp>(sizeof(double)));
}

// Try 3: NumPy's own conversion with forced casting, into an exact ndarray
// (no subclass survives, so no __array_finalize__ runs on it).
PyRef numpy_float64(PyObject* object, int ndim) {
  PyRef arr(PyArray_FromAny(object, float64_descr(), 0, 0, NPY_ARRAY_FORCECAST | NPY_ARRAY_ENSUREARRAY, nullptr));
  if (!arr) return arr;
  if (PyArray_NDIM(reinterpret_cast<PyArrayObject*>(arr.get())) != ndim) {
    PyErr_SetString(PyExc_TypeError, "'ndarray' object is not an instance of 'ndarray'");
    return PyRef();
  }
  return arr;
}

// The array a series holds for NumPy's conversion `converted` of an object:
// the converted array itself, except for the plain view NumPy makes of a
// float64 array of a subclass that an __array__ answered: that array then,
// held as a subclass passed directly is, so that its data pointer is taken
// only when the series is pinned.
PyObject* array_to_hold(PyObject* converted) {
  auto* view = reinterpret_cast<PyArrayObject*>(converted);
  PyObject* base = PyArray_BASE(view);
  if (base == nullptr || PyArray_CHKFLAGS(view, NPY_ARRAY_OWNDATA) || !PyArray_Check(base) ||
      PyArray_CheckExact(base)) {
    return converted;
  }
  auto* viewed = reinterpret_cast<PyArrayObject*>(base);
  const bool whole = holdable(viewed) && PyArray_DATA(viewed) == PyArray_DATA(view) &&
                     PyArray_DIM(viewed, 0) == PyArray_DIM(view, 0) &&
                     PyArray_STRIDE(viewed, 0) == PyArray_STRIDE(view, 0);
  return whole ? base : converted;
}

// The elements of a sequence whose float PyFloat_AsDouble reads by value,
// calling no method, and whose value NumPy reads alike.
bool plain_number(PyObject* item) { return PyFloat_CheckExact(item) || PyLong_CheckExact(item) || PyBool_Check(item); }

// The elements NumPy reads by their value, calling no method of theirs that
// PyFloat_AsDouble calls: the plain numbers, floats of any class (whose
// value PyFloat_AsDouble reads directly) and NumPy's scalars (which NumPy
// reads by their dtype).
bool read_by_value(PyObject* item) {
  return plain_number(item) || PyFloat_Check(item) || PyArray_IsScalar(item, Generic);
}

// 1 when `type` defines __array__, __array_interface__ or __array_struct__
// where NumPy looks for them on an instance: in the dicts of the classes of
// the type's __mro__ (an attribute its metaclass answers is not one); 0
// when it does not; -1 with the exception set when reading those dicts
// raised.
int defines_array_interface(PyTypeObject* type) {
  PyRef mro(PyObject_GetAttrString(reinterpret_cast<PyObject*>(type), "__mro__"));
  if (!mro) return -1;
  if (!PyTuple_Check(mro.get())) return 0;
  for (Py_ssize_t i = 0; i < PyTuple_Size(mro.get()); ++i) {
    PyRef dict(PyObject_GetAttrString(PyTuple_GetItem(mro.get(), i), "__dict__"));
    if (!dict) return -1;
    for (const char* name : {"__array__", "__array_interface__", "__array_struct__"}) {
      PyRef key(PyUnicode_FromString(name));
      const int found = key ? PySequence_Contains(dict.get(), key.get()) : -1;
      if (found != 0) return found;
    }
  }
  return 0;
}

// True when PyFloat_AsDouble reads `item` through a method of its type
// (__float__, or __index__ for a type without one): an element that has one
// and is not read by value.
bool read_by_its_method(PyObject* item) {
  PyTypeObject* type = Py_TYPE(item);
  return !read_by_value(item) &&
         (PyType_GetSlot(type, Py_nb_float) != nullptr || PyType_GetSlot(type, Py_nb_index) != nullptr);
}

// 1 when PyFloat_AsDouble reads `item` through a method of its type
// (read_by_its_method) and NumPy, converting a sequence holding it, takes
// it for a plain scalar and calls that method again (float() of the
// element): an int, complex, str or bytes of a subclass, which NumPy takes
// for a scalar whatever else it defines, and any other element but an
// array, a sequence, an object of the buffer interface or one whose type
// defines the array interface (defines_array_interface), which NumPy reads
// as arrays; 0 for every other element (floats, whose value is read
// directly, NumPy's scalars, read by their dtype); -1 with the exception
// set when looking up the array interface raised.
int numpy_calls_its_method(PyObject* item) {
  if (!read_by_its_method(item)) return 0;
  if (PyLong_Check(item) || PyComplex_Check(item) || PyUnicode_Check(item) || PyBytes_Check(item)) return 1;
  if (PyArray_Check(item) || PySequence_Check(item) || PyObject_CheckBuffer(item)) return 0;
  const int defines = defines_array_interface(Py_TYPE(item));
  return defines < 0 ? -1 : 1 - defines;
}

// The same for an element of a one-dimensional object array, which NumPy
// converts as float() converts it, wrapping the error of a sequence (other
// than a str or bytes) in an error of its own: 1 when NumPy calls again the
// method that PyFloat_AsDouble called, and reports its failure as it was
// raised (`failed`: the method raised); 0 for every other element, arrays
// included. Runs no Python code.
bool cast_calls_its_method(PyObject* item, bool failed) {
  if (!read_by_its_method(item) || PyArray_Check(item)) return false;
  return !failed || !PySequence_Check(item) || PyUnicode_Check(item) || PyBytes_Check(item);
}

// An element whose conversion method raised a failure to convert, as NumPy
// sees it when it converts the sequence in the element's place: a plain
// object whose float() raises that very exception again. NumPy then reports
// the element as a second call of the method would have it, without
// calling it. It takes part in garbage collection: the exception and its
// traceback (through it, the frames of the method and its callers) may lead
// back to it.
struct RaisedAgain {
  PyObject_HEAD
  PyObject* type;
  PyObject* value;
  PyObject* traceback;
};

PyObject* raise_again(PyObject* self) {
  auto* r = reinterpret_cast<RaisedAgain*>(self);
  if (r->type == nullptr) {
    PyErr_SetString(PyExc_SystemError, "no exception to raise again");
    return nullptr;
  }
  Py_XINCREF(r->type);
  Py_XINCREF(r->value);
  Py_XINCREF(r->traceback);
  PyErr_Restore(r->type, r->value, r->traceback);
  return nullptr;
}

int visit_raised_again(PyObject* self, visitproc visit, void* arg) {
  auto* r = reinterpret_cast<RaisedAgain*>(self);
  Py_VISIT(reinterpret_cast<PyObject*>(Py_TYPE(self)));  // an instance of a heap type holds its type
  Py_VISIT(r->type);
  Py_VISIT(r->value);
  Py_VISIT(r->traceback);
  return 0;
}

int clear_raised_again(PyObject* self) {
  auto* r = reinterpret_cast<RaisedAgain*>(self);
  Py_CLEAR(r->type);
  Py_CLEAR(r->value);
  Py_CLEAR(r->traceback);
  return 0;
}

void drop_raised_again(PyObject* self) {
  PyObject_GC_UnTrack(self);
  clear_raised_again(self);
  PyTypeObject* type = Py_TYPE(self);
  reinterpret_cast<freefunc>(PyType_GetSlot(type, Py_tp_free))(self);
  Py_DECREF(reinterpret_cast<PyObject*>(type));
}

// The pending exception, taken out of the interpreter's error state and
// held (PyErr_Fetch) until it is dropped or handed to a RaisedAgain.
struct FetchedError {
  PyObject* type = nullptr;
  PyObject* value = nullptr;
  PyObject* traceback = nullptr;
  FetchedError() { PyErr_Fetch(&type, &value, &traceback); }
  ~FetchedError() {
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(traceback);
  }
  FetchedError(const FetchedError&) = delete;
  FetchedError& operator=(const FetchedError&) = delete;
};

// A new RaisedAgain that takes over `error`; nullptr with an exception set
// when it cannot be made.
PyObject* raised_again(FetchedError& error) {
  static PyType_Slot slots[] = {{Py_nb_float, reinterpret_cast<void*>(&raise_again)},
                                {Py_tp_dealloc, reinterpret_cast<void*>(&drop_raised_again)},
                                {Py_tp_traverse, reinterpret_cast<void*>(&visit_raised_again)},
                                {Py_tp_clear, reinterpret_cast<void*>(&clear_raised_again)},
                                {0, nullptr}};
  static PyType_Spec type_shape = {"velmora.RaisedAgain", static_cast<int>(sizeof(RaisedAgain)), 0,
                                   Py_TPFLAGS_DEFAULT | Py_TPFLAGS_DISALLOW_INSTANTIATION | Py_TPFLAGS_HAVE_GC, slots};
  static PyObject* type = nullptr;  // made once, under the interpreter lock, and kept
  if (type == nullptr) type = PyType_FromSpec(&type_shape);
  if (type == nullptr) return nullptr;
  auto* t = reinterpret_cast<PyTypeObject*>(type);
  PyObject* made = reinterpret_cast<allocfunc>(PyType_GetSlot(t, Py_tp_alloc))(t, 0);
  if (made == nullptr) return nullptr;
  auto* r = reinterpret_cast<RaisedAgain*>(made);
  r->type = std::exchange(error.type, nullptr);
  r->value = std::exchange(error.value, nullptr);
  r->traceback = std::exchange(error.traceback, nullptr);
  return made;
}

// An element the element-wise reading converted, and its place.
struct Converted {
  std::size_t index;
  PyRef item;
};

// What NumPy converts in place of a sequence whose element `failed_item`
// (at `failed`) did not convert, the failure to convert pending: the
// sequence itself, unless NumPy would then call again a method that the
// element-wise reading already called. Then the elements, each converted
// one NumPy would call the method of again as its float, the failed one,
// when NumPy would call its method again and report its failure as raised,
// as a RaisedAgain, the other elements as they are:
//   - a list or a tuple: a list of its current items (NumPy's rule:
//     numpy_calls_its_method);
//   - a one-dimensional object array, which NumPy casts element by element
//     (cast_calls_its_method): an exact copy of the array as it is now;
//   - any other array, and a sequence with an array or buffer interface,
//     which NumPy reads instead of its elements: the sequence itself;
//   - any other sequence, which NumPy would iterate again: a list of the
//     items met (a plain number as its float), then the rest of `iterator`.
// No exception pending after; nullptr with an exception set on failure.
PyRef numpy_input(PyObject* object, const std::vector<Converted>& converted, const Values& values,
                  std::size_t failed, PyObject* failed_item, PyObject* iterator) {
  const auto is_object_vector = [](PyObject* o) {
    auto* arr = reinterpret_cast<PyArrayObject*>(o);
    return PyArray_Check(o) && PyArray_NDIM(arr) == 1 && PyArray_TYPE(arr) == NPY_OBJECT;
  };
  const bool object_vector = is_object_vector(object);
  // NumPy's rule for one element, the answer for the type met last kept:
  // most sequences hold one type.
  PyRef last_type;
  int last_calls = 0;
  const auto calls_again = [&](PyObject* item, bool failed_one) -> int {
    if (object_vector) return cast_calls_its_method(item, failed_one) ? 1 : 0;
    auto* type = reinterpret_cast<PyObject*>(Py_TYPE(item));
    if (type != last_type.get()) {
      last_calls = numpy_calls_its_method(item);
      if (last_calls < 0) return -1;
      last_type = PyRef(Py_NewRef(type));
    }
    return last_calls;
  };
  PyRef raised;
  {
    FetchedError failure;  // out of the way of the lookups below
    const int failed_called = calls_again(failed_item, true);
    if (failed_called < 0) return PyRef();
    if (failed_called == 1) {
      raised = PyRef(raised_again(failure));
      if (!raised) return PyRef();
    }
  }
  std::vector<bool> as_float(converted.size(), false);
  bool rebuild = static_cast<bool>(raised);
  for (std::size_t k = 0; k < converted.size(); ++k) {
    const int called = calls_again(converted[k].item.get(), false);
    if (called < 0) return PyRef();
    as_float[k] = called == 1;
    rebuild = rebuild || as_float[k];
  }
  const auto itself = [&] {
    Py_INCREF(object);
    return PyRef(object);
  };
  if (!rebuild) return itself();
  const auto float_at = [&](std::size_t k) { return PyRef(PyFloat_FromDouble(values[converted[k].index])); };
  if (iterator == nullptr) {
    // A list or a tuple: its items as they are now, each converted one where
    // it still is replaced.
    const bool list = PyList_Check(object);
    PyRef out(PyList_New(0));  // the one allocation that can start the collector, made before the reading
    if (!out) return PyRef();
    const Py_ssize_t n = list ? PyList_Size(object) : PyTuple_Size(object);
    for (Py_ssize_t i = 0; i < n; ++i) {
      PyObject* item = list ? PyList_GetItem(object, i) : PyTuple_GetItem(object, i);
      if (item == nullptr || PyList_Append(out.get(), item) < 0) return PyRef();
    }
    for (std::size_t k = 0; k < converted.size(); ++k) {
      const auto i = static_cast<Py_ssize_t>(converted[k].index);
      if (!as_float[k] || i >= n || PyList_GetItem(out.get(), i) != converted[k].item.get()) continue;
      PyRef value = float_at(k);
      if (!value || PyList_SetItem(out.get(), i, value.release()) < 0) return PyRef();
    }
    const auto i = static_cast<Py_ssize_t>(failed);
    if (raised && i < n && PyList_GetItem(out.get(), i) == failed_item) {
      if (PyList_SetItem(out.get(), i, raised.release()) < 0) return PyRef();
    }
    return out;
  }
  if (object_vector) {
    // The stand-in's allocation above can run Python code (the collector):
    // the array is taken as it is now, and an array that is no longer an
    // object vector is NumPy's to convert. The copy is this call's alone,
    // and nothing from here runs Python code: a replaced element is still
    // held (by `converted`, or the caller's reference to the failed one),
    // and a float's allocation does not start the collector.
    if (!is_object_vector(object)) return itself();
    PyRef copy(PyArray_FromArray(reinterpret_cast<PyArrayObject*>(object), PyArray_DescrFromType(NPY_OBJECT),
                                 NPY_ARRAY_ENSURECOPY | NPY_ARRAY_ENSUREARRAY | NPY_ARRAY_CARRAY));
    if (!copy) return PyRef();
    auto* const items = static_cast<PyObject**>(PyArray_DATA(reinterpret_cast<PyArrayObject*>(copy.get())));
    const auto n = static_cast<std::size_t>(PyArray_DIM(reinterpret_cast<PyArrayObject*>(copy.get()), 0));
    const auto replace = [&](std::size_t i, PyObject* was, PyRef value) {
      if (!value) return false;
      if (i < n && items[i] == was) {
        PyObject* replaced = std::exchange(items[i], value.release());
        Py_DECREF(replaced);
      }
      return true;
    };
    for (std::size_t k = 0; k < converted.size(); ++k) {
      if (as_float[k] && !replace(converted[k].index, converted[k].item.get(), float_at(k))) return PyRef();
    }
    // `raised` itself is let go only on return, with the copy whole: the
    // exception it may hold last can run finalizers when it goes.
    if (raised && !replace(failed, failed_item, PyRef(Py_NewRef(raised.get())))) return PyRef();
    return copy;
  }
  if (PyArray_Check(object) || PyObject_CheckBuffer(object)) return itself();
  const int defines = defines_array_interface(Py_TYPE(object));
  if (defines != 0) return defines < 0 ? PyRef() : itself();
  PyRef out(PyList_New(0));
  if (!out) return PyRef();
  std::size_t k = 0;
  for (std::size_t i = 0; i < failed; ++i) {
    PyRef value;
    if (k < converted.size() && converted[k].index == i) {
      if (as_float[k]) {
        value = float_at(k);
      } else {
        Py_INCREF(converted[k].item.get());
        value = PyRef(converted[k].item.get());
      }
      ++k;
    } else {
      value = PyRef(PyFloat_FromDouble(values[i]));
    }
    if (!value || PyList_Append(out.get(), value.get()) < 0) return PyRef();
  }
  if (PyList_Append(out.get(), raised ? raised.get() : failed_item) < 0) return PyRef();
  while (PyObject* raw = PyIter_Next(iterator)) {
    PyRef item(raw);
    if (PyList_Append(out.get(), item.get()) < 0) return PyRef();
  }
  if (PyErr_Occurred()) return PyRef();
  return out;
}

// Try 2: every element through Python's float conversion (PyFloat_AsDouble:
// __float__, or __index__ for a type without one, called once per element).
// The values; nullopt when an element does not convert (a TypeError,
// ValueError or OverflowError), with `fallback` set to what NumPy converts
// instead (numpy_input), or when the sequence does not iterate, with
// `fallback` set to the sequence (which NumPy iterates again when it fails
// part-way); py_error for any other exception, which the call raises as it
// is.
PyResult<std::optional<Values>> sequence_floats(PyObject* object, PyRef& fallback) {
  Values out;
  std::vector<Converted> converted;
  const auto itself = [&]() -> PyResult<std::optional<Values>> {
    if (!convert::clear_conversion_failure()) return py_error;
    Py_INCREF(object);
    fallback = PyRef(object);
    return std::optional<Values>();
  };
  const auto not_converted = [&](std::size_t i, PyObject* item, PyObject* iterator) -> PyResult<std::optional<Values>> {
    if (!convert::conversion_failure_pending()) return py_error;
    fallback = numpy_input(object, converted, out, i, item, iterator);
    if (!fallback) return py_error;
    return std::optional<Values>();
  };
  if (PyList_Check(object) || PyTuple_Check(object)) {
    const bool list = PyList_Check(object);
    const Py_ssize_t n = list ? PyList_Size(object) : PyTuple_Size(object);
    out.resize(static_cast<std::size_t>(n));  // values unset until written
    double* const values = out.data();
    // Whether the elements of the type met last (held) are read by value:
    // most sequences hold one type.
    PyRef last_type;
    bool last_by_value = false;
    Py_ssize_t i = 0;
    for (; i < (list ? std::min(n, PyList_Size(object)) : n); ++i) {
      PyObject* item = list ? PyList_GetItem(object, i) : PyTuple_GetItem(object, i);
      if (item == nullptr) return itself();
      Py_INCREF(item);
      PyRef hold(item);
      const double d = PyFloat_AsDouble(item);
      if (d == -1.0 && PyErr_Occurred()) {
        out.resize(static_cast<std::size_t>(i));
        return not_converted(static_cast<std::size_t>(i), item, nullptr);
      }
      values[i] = d;
      // The list or tuple is read again if NumPy converts it: only the
      // elements it may take as their floats are kept.
      if (reinterpret_cast<PyObject*>(Py_TYPE(item)) != last_type.get()) {
        last_type = PyRef(Py_NewRef(reinterpret_cast<PyObject*>(Py_TYPE(item))));
        last_by_value = read_by_value(item);
      }
      if (!last_by_value) converted.push_back({static_cast<std::size_t>(i), std::move(hold)});
    }
    out.resize(static_cast<std::size_t>(i));
    return out;
  }
  PyRef it(PyObject_GetIter(object));
  if (!it) return itself();
  for (std::size_t i = 0;; ++i) {
    PyObject* raw = PyIter_Next(it.get());
    if (raw == nullptr) break;
    PyRef item(raw);
    const double d = PyFloat_AsDouble(item.get());
    if (d == -1.0 && PyErr_Occurred()) return not_converted(i, item.get(), it.get());
    // Every element but a plain number is kept: NumPy may be given them.
    if (!plain_number(item.get())) converted.push_back({i, std::move(item)});
    out.push_back(d);
  }
  if (PyErr_Occurred()) return itself();
  return out;
}

}  // namespace

std::optional<SeriesArg> hold_float64(PyObject* value) {
  if (!is_ndarray(value) || !holdable(reinterpret_cast<PyArrayObject*>(value))) return std::nullopt;
  return SeriesArg::held(value);
}

PyResult<SeriesArg> to_series(PyObject* object) {
  if (!ensure_numpy()) return py_error;
  if (PyArray_Check(object)) {
    auto* arr = reinterpret_cast<PyArrayObject*>(object);
    // The caller's array itself, of any class: read when pinned.
    if (holdable(arr)) return SeriesArg::held(object);
    // Other numeric dtypes cast exactly as element-wise float conversion would.
    if (PyArray_NDIM(arr) == 1 && (PyArray_ISBOOL(arr) || PyArray_ISINTEGER(arr) || PyArray_ISFLOAT(arr))) {
      PyRef cast(numpy_float64(object, 1));
      if (!cast) return py_error;
      return SeriesArg::held(cast.get());
    }
  }
  PyRef numpy_source;
  if (!PyUnicode_Check(object) && PySequence_Check(object)) {
    auto s = sequence_floats(object, numpy_source);
    if (!s) return py_error;
    if (*s) return SeriesArg(std::move(**s));
  }
  PyRef arr = numpy_float64(numpy_source ? numpy_source.get() : object, 1);
  if (!arr) return py_error;
  return SeriesArg::held(array_to_hold(arr.get()));
}

PyResult<Matrix> to_matrix(PyObject* object) {
  if (!ensure_numpy()) return py_error;
  // A two-dimensional native float64 array (of any class) is read as it is;
  // anything else through NumPy's conversion. The array read is checked
  // here, after the conversion's last Python code, and read through NumPy's
  // macros before any other runs.
  const auto readable = [](PyObject* o) {
    auto* a = reinterpret_cast<PyArrayObject*>(o);
    return PyArray_NDIM(a) == 2 && PyArray_TYPE(a) == NPY_DOUBLE && PyArray_ISNOTSWAPPED(a);
  };
  PyRef converted;
  PyObject* read = object;
  if (!PyArray_Check(object) || !readable(object)) {
    converted = numpy_float64(object, 2);
    if (!converted) return py_error;
    read = converted.get();
  }
  if (!readable(read)) {
    PyErr_SetString(PyExc_TypeError, "'ndarray' object is not an instance of 'ndarray'");
    return py_error;
  }
  auto* a = reinterpret_cast<PyArrayObject*>(read);
  const npy_intp rows = PyArray_DIM(a, 0);
  const npy_intp cols = PyArray_DIM(a, 1);
  const npy_intp rs = PyArray_STRIDE(a, 0);
  const npy_intp cs = PyArray_STRIDE(a, 1);
  const char* data = static_cast<const char*>(PyArray_DATA(a));
  Matrix out(static_cast<std::size_t>(rows));
  for (npy_intp r = 0; r < rows; ++r) {
    auto& row = out[static_cast<std::size_t>(r)];
    row.resize(static_cast<std::size_t>(cols));
    for (npy_intp c = 0; c < cols; ++c) std::memcpy(&row[static_cast<std::size_t>(c)], data + r * rs + c * cs, sizeof(double));
  }
  return out;
}

PyResult<U32> to_u32(PyObject* object) {
  PyRef index;
  PyObject* value = object;
  if (!PyLong_Check(object)) {
    index = PyRef(PyNumber_Index(object));
    if (!index) return py_error;
    value = index.get();
  }
  const long long v = PyLong_AsLongLong(value);
  if (v == -1 && PyErr_Occurred()) return py_error;
  if (v < 0 || v > 4294967295LL) {
    PyErr_SetString(PyExc_OverflowError, "out of range integral type conversion attempted");
    return py_error;
  }
  return static_cast<U32>(v);
}

PyResult<F64> to_f64(PyObject* object) {
  const double d = PyFloat_AsDouble(object);
  if (d == -1.0 && PyErr_Occurred()) return py_error;
  return d;
}

PyResult<Text> to_text(PyObject* object) {
  if (!PyUnicode_Check(object)) {
    type_error_not_instance(object, "str");
    return py_error;
  }
  Py_ssize_t size = 0;
  const char* data = PyUnicode_AsUTF8AndSize(object, &size);
  if (!data) return py_error;
  return Text(data, static_cast<std::size_t>(size));
}

PyResult<Json> to_json(PyObject* object) {
  auto v = convert::any_to_json(object);
  if (!v) return py_error;
  return std::move(*v);
}

PyResult<Records> to_records(PyObject* object) {
  if (PyUnicode_Check(object) || !PySequence_Check(object)) {
    if (PyUnicode_Check(object)) {
      PyErr_SetString(PyExc_TypeError, "Can't extract `str` to `Vec`");
    } else {
      type_error_not_instance(object, "Sequence");
    }
    return py_error;
  }
  PyRef it(PyObject_GetIter(object));
  if (!it) return py_error;
  Records out;
  while (PyObject* raw = PyIter_Next(it.get())) {
    PyRef item(raw);
    auto v = convert::any_to_json(item.get());
    if (!v) return py_error;
    out.push_back(std::move(*v));
  }
  if (PyErr_Occurred()) return py_error;
  return out;
}

namespace {

std::string quoted_list(const std::vector<std::string_view>& names) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) {
      if (names.size() == 2) out += " and ";
      else if (i + 1 == names.size()) out += ", and ";
      else out += ", ";
    }
    out += "'" + std::string(names[i]) + "'";
  }
  return out;
}

// Matches positional and keyword arguments (the fast convention: `given`
// positional ones, then one per name of `kwnames`) to slots (borrowed
// references; nullptr for an empty slot). False with TypeError set on
// failure.
bool match(const CallPlan& plan, PyObject* const* args, Py_ssize_t given, PyObject* kwnames, PyObject** slots) {
  // The name and a parameter as C text, made only for a message.
  const auto fn = [&] { return std::string(plan.name); };
  const auto param = [&](std::size_t p) { return std::string(plan.params[p]); };
  const std::size_t n = plan.size;
  if (static_cast<std::size_t>(given) > n) {
    const char* verb = given == 1 ? "was" : "were";
    if (plan.required == n) {
      PyErr_Format(PyExc_TypeError, "%s() takes %zu positional arguments but %zd %s given", fn().c_str(), n, given, verb);
    } else {
      PyErr_Format(PyExc_TypeError, "%s() takes from %zu to %zu positional arguments but %zd %s given", fn().c_str(),
                   plan.required, n, given, verb);
    }
    return false;
  }
  for (Py_ssize_t i = 0; i < given; ++i) slots[i] = args[i];
  const Py_ssize_t keywords = kwnames ? PyTuple_Size(kwnames) : 0;
  for (Py_ssize_t i = 0; i < keywords; ++i) {
    PyObject* key = PyTuple_GetItem(kwnames, i);
    if (!key) return false;
    PyObject* value = args[given + i];
    PyRef text(PyObject_Str(key));
    if (!text) return false;
    Py_ssize_t size = 0;
    const char* data = PyUnicode_AsUTF8AndSize(text.get(), &size);
    if (!data) return false;
    const std::string_view k(data, static_cast<std::size_t>(size));
    std::size_t p = 0;
    while (p < n && plan.params[p] != k) ++p;
    if (p == n) {
      PyErr_Format(PyExc_TypeError, "%s() got an unexpected keyword argument '%U'", fn().c_str(), text.get());
      return false;
    }
    if (slots[p] != nullptr) {
      PyErr_Format(PyExc_TypeError, "%s() got multiple values for argument '%s'", fn().c_str(), param(p).c_str());
      return false;
    }
    slots[p] = value;
  }
  std::vector<std::string_view> missing;
  for (std::size_t p = 0; p < plan.required; ++p) {
    if (slots[p] == nullptr) missing.push_back(plan.params[p]);
  }
  if (!missing.empty()) {
    PyErr_Format(PyExc_TypeError, "%s() missing %zu required positional argument%s: %s", fn().c_str(), missing.size(),
                 missing.size() == 1 ? "" : "s", quoted_list(missing).c_str());
    return false;
  }
  return true;
}

}  // namespace

std::uint64_t largest_int_of(const JsonValue& value) {
  const auto of = [](const JsonValue& v) -> std::uint64_t {
    if (v.is_u64()) return v.as_u64();
    if (v.is_i64()) return v.as_i64() > 0 ? static_cast<std::uint64_t>(v.as_i64()) : 0;
    return 0;
  };
  if (!value.is_object()) return of(value);
  std::uint64_t largest = 0;
  for (const auto& [key, member] : value.as_object()) largest = std::max(largest, of(member));
  return largest;
}

bool releases_lock(const CallPlan& plan, void* const* out) {
  if (plan.work == Work::light) return false;
  std::size_t bars = 0;
  for (std::size_t i = 0; i < plan.size; ++i) {
    if (plan.kinds[i]->bars != nullptr) bars = std::max(bars, plan.kinds[i]->bars(out[i]));
  }
  if (bars >= kReleaseBars && (plan.work == Work::heavy || plan.work == Work::scaled)) return true;
  if (bars == 0 || (bars < kReleaseBars && plan.work != Work::scaled)) return false;
  std::uint64_t window = 0;
  for (std::size_t i = 0; i < plan.size; ++i) {
    if (plan.kinds[i]->largest_int != nullptr) window = std::max(window, plan.kinds[i]->largest_int(out[i]));
  }
  if (plan.work == Work::windowed) return window >= kLongWindow;
  // Work::scaled on fewer than kReleaseBars bars.
  return window >= (kReleaseWork + bars - 1) / bars;
}

bool convert_slots(const CallPlan& plan, PyObject** slots, void* const* out, bool& owned) {
  for (const bool last : {false, true}) {
    for (std::size_t i = 0; i < plan.size; ++i) {
      if (plan.kinds[i]->last != last) continue;
      if (!plan.kinds[i]->convert(slots[i], out[i])) {
        if (!last) add_note(plan.params[i]);
        return false;
      }
    }
  }
  owned = releases_lock(plan, out);
  // Python code run by a conversion may have changed a held array's view:
  // such an array is converted again from the array as it now is, which can
  // run Python code in turn, so the check starts over. Each conversion turns
  // a caller's array into an exact one only this call holds, so the passes
  // end; a bound stops them all the same.
  std::size_t reconversions = 0;
  for (std::size_t i = 0; i < plan.size;) {
    if (plan.kinds[i]->recheck == nullptr) {
      ++i;
      continue;
    }
    const int converted = plan.kinds[i]->recheck(out[i]);
    if (converted < 0) {
      if (!plan.kinds[i]->last) add_note(plan.params[i]);
      return false;
    }
    if (converted == 0) {
      ++i;
      continue;
    }
    if (++reconversions >= kMaxReconversions) {
      PyErr_SetString(PyExc_TypeError, "array changed while being converted");
      add_note(plan.params[i]);
      return false;
    }
    i = 0;
  }
  // No Python code runs from here until the body's last read of a series.
  for (std::size_t i = 0; i < plan.size; ++i) {
    // Every held array is holdable here (checked above, nothing ran since).
    if (plan.kinds[i]->pin != nullptr && !plan.kinds[i]->pin(out[i], owned)) {
      PyErr_SetString(PyExc_RuntimeError, "unexpected internal error");
      return false;
    }
  }
  return true;
}

int reconvert_series(SeriesArg& s) {
  if (!s.changed()) return 0;
  PyRef array(s.array());
  Py_INCREF(array.get());
  auto r = to_series(array.get());
  if (!r) return -1;
  s = std::move(*r);
  return 1;
}

PyObject* dispatch(const CallPlan& plan, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) noexcept {
  return guarded([&]() -> PyObject* {
    PyObject* slots[kMaxParams] = {};
    if (!match(plan, args, nargs, kwnames, slots)) return nullptr;
    return plan.call(plan, slots);
  });
}

void add_note(std::string_view parameter) {
  PyObject *type = nullptr, *value = nullptr, *traceback = nullptr;
  PyErr_Fetch(&type, &value, &traceback);
  PyErr_NormalizeException(&type, &value, &traceback);
  if (value) {
    const std::string note = "while processing '" + std::string(parameter) + "'";
    PyRef r(PyObject_CallMethod(value, "add_note", "s", note.c_str()));
    if (!r) PyErr_Clear();
  }
  PyErr_Restore(type, value, traceback);
}

}  // namespace velmora::args

namespace velmora {

std::size_t SeriesArg::bars() const {
  if (!pending_) return size_;
  return static_cast<std::size_t>(PyArray_SIZE(reinterpret_cast<PyArrayObject*>(hold_.get())));
}

bool SeriesArg::changed() const {
  return pending_ && !args::holdable(reinterpret_cast<PyArrayObject*>(hold_.get()));
}

bool SeriesArg::pin(bool copy) {
  if (!pending_) return true;
  auto* arr = reinterpret_cast<PyArrayObject*>(hold_.get());
  if (!args::holdable(arr)) return false;
  pending_ = false;
  if (copy || !args::readable_in_place(arr)) {
    if (copy) ++probes::series_copies;
    owned_ = args::copy_values(arr);
    data_ = owned_.data();
    size_ = owned_.size();
    return true;
  }
  data_ = static_cast<const double*>(PyArray_DATA(arr));
  size_ = static_cast<std::size_t>(PyArray_DIM(arr, 0));
  return true;
}

}  // namespace velmora
