#include "python/args.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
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

// Try 2: every element through Python's float conversion; nullopt (no
// exception set) when an element does not convert.
std::optional<Values> sequence_floats(PyObject* object) {
  Values out;
  if (PyList_Check(object) || PyTuple_Check(object)) {
    const bool list = PyList_Check(object);
    const Py_ssize_t n = list ? PyList_Size(object) : PyTuple_Size(object);
    out.reserve(static_cast<std::size_t>(n));
    for (Py_ssize_t i = 0; i < (list ? std::min(n, PyList_Size(object)) : n); ++i) {
      PyObject* item = list ? PyList_GetItem(object, i) : PyTuple_GetItem(object, i);
      Py_XINCREF(item);
      PyRef hold(item);
      const double d = item ? PyFloat_AsDouble(item) : -1.0;
      if (!item || (d == -1.0 && PyErr_Occurred())) {
        PyErr_Clear();
        return std::nullopt;
      }
      out.push_back(d);
    }
    return out;
  }
  PyRef it(PyObject_GetIter(object));
  if (!it) {
    PyErr_Clear();
    return std::nullopt;
  }
  while (PyObject* raw = PyIter_Next(it.get())) {
    PyRef item(raw);
    const double d = PyFloat_AsDouble(item.get());
    if (d == -1.0 && PyErr_Occurred()) {
      PyErr_Clear();
      return std::nullopt;
    }
    out.push_back(d);
  }
  if (PyErr_Occurred()) {
    PyErr_Clear();
    return std::nullopt;
  }
  return out;
}

}  // namespace

PyRef exact_array(PyObject* array) {
  if (PyArray_CheckExact(array)) {
    Py_INCREF(array);
    return PyRef(array);
  }
  return PyRef(PyArray_View(reinterpret_cast<PyArrayObject*>(array), nullptr, &PyArray_Type));
}

PyResult<std::optional<SeriesArg>> hold_float64(PyObject* value) {
  if (!is_ndarray(value) || !holdable(reinterpret_cast<PyArrayObject*>(value))) return std::optional<SeriesArg>();
  PyRef exact = exact_array(value);
  if (!exact) return py_error;
  return std::optional<SeriesArg>(SeriesArg::held(exact.get()));
}

PyResult<SeriesArg> to_series(PyObject* object) {
  if (!ensure_numpy()) return py_error;
  if (PyArray_Check(object)) {
    auto* arr = reinterpret_cast<PyArrayObject*>(object);
    if (holdable(arr)) {
      if (PyArray_CheckExact(object)) return SeriesArg::held(object);
      auto held = hold_float64(object);
      if (!held) return py_error;
      return std::move(**held);
    }
    // Other numeric dtypes cast exactly as element-wise float conversion would.
    if (PyArray_NDIM(arr) == 1 && (PyArray_ISBOOL(arr) || PyArray_ISINTEGER(arr) || PyArray_ISFLOAT(arr))) {
      PyRef cast(numpy_float64(object, 1));
      if (!cast) return py_error;
      return SeriesArg::held(cast.get());
    }
  }
  if (!PyUnicode_Check(object) && PySequence_Check(object)) {
    if (auto s = sequence_floats(object)) return SeriesArg(std::move(*s));
  }
  PyRef arr = numpy_float64(object, 1);
  if (!arr) return py_error;
  return SeriesArg::held(arr.get());
}

PyResult<Matrix> to_matrix(PyObject* object) {
  if (!ensure_numpy()) return py_error;
  // A two-dimensional native float64 array is read as it is; anything else
  // through NumPy's conversion. The array read is checked here, after the
  // conversion's last Python code, and read before any other runs.
  PyRef arr;
  const auto readable = [](PyObject* o) {
    auto* a = reinterpret_cast<PyArrayObject*>(o);
    return PyArray_NDIM(a) == 2 && PyArray_TYPE(a) == NPY_DOUBLE && PyArray_ISNOTSWAPPED(a);
  };
  if (PyArray_Check(object) && readable(object)) {
    arr = exact_array(object);
  } else {
    arr = numpy_float64(object, 2);
  }
  if (!arr) return py_error;
  if (!PyArray_CheckExact(arr.get()) || !readable(arr.get())) {
    PyErr_SetString(PyExc_TypeError, "'ndarray' object is not an instance of 'ndarray'");
    return py_error;
  }
  auto* a = reinterpret_cast<PyArrayObject*>(arr.get());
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
