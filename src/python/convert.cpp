#define VELMORA_NUMPY_OWNER
#include "python/convert.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "core/numeric.hpp"
#include "indicators/internal.hpp"
#include "indicators/lines.hpp"

namespace velmora {

namespace {

constexpr const char* kUnsupported = "unsupported Python object; expected a JSON-compatible value";

// Guards the recursion of the converters against self-containing containers.
class RecursionGuard {
 public:
  RecursionGuard() : ok_(Py_EnterRecursiveCall(" while converting a Python object") == 0) {}
  ~RecursionGuard() {
    if (ok_) Py_LeaveRecursiveCall();
  }
  bool ok() const { return ok_; }

 private:
  bool ok_;
};

// The UTF-8 text of a str; nullopt when it has none, with the exception
// cleared when the str does not encode, left set for any other failure.
std::optional<std::string> utf8_of(PyObject* str) {
  Py_ssize_t size = 0;
  const char* data = PyUnicode_AsUTF8AndSize(str, &size);
  if (!data) {
    convert::clear_conversion_failure();
    return std::nullopt;
  }
  return std::string(data, static_cast<std::size_t>(size));
}

// 1 when `object` is NumPy's bool scalar (the module of its type is "numpy"
// and its name "bool_" or "bool"), 0 when it is not, -1 with the exception
// set when reading those names raised anything but a failure to convert or
// an AttributeError (a type without a module is not NumPy's). Reading them
// runs Python code only for a type whose metaclass makes it.
int is_numpy_bool(PyObject* object) {
  PyTypeObject* type = Py_TYPE(object);
  PyRef module(PyObject_GetAttrString(reinterpret_cast<PyObject*>(type), "__module__"));
  if (!module) {
    if (PyErr_ExceptionMatches(PyExc_AttributeError)) {
      PyErr_Clear();
      return 0;
    }
    return convert::clear_conversion_failure() ? 0 : -1;
  }
  if (!PyUnicode_Check(module.get()) || PyUnicode_CompareWithASCIIString(module.get(), "numpy") != 0) return 0;
  PyRef name(PyType_GetName(type));
  if (!name) return convert::clear_conversion_failure() ? 0 : -1;
  return PyUnicode_CompareWithASCIIString(name.get(), "bool_") == 0 ||
                 PyUnicode_CompareWithASCIIString(name.get(), "bool") == 0
             ? 1
             : 0;
}

// The int an object stands for through PyNumber_Index (its __index__), into
// `out` when it fits in 64 bits (signed, or unsigned from 2**63 up); `out`
// left empty otherwise, with `index` holding the int __index__ gave when it
// gave one too large, for the float reading (float_of) to take instead of
// calling __index__ again. False with the exception set when __index__
// raised anything but a failure to convert.
bool integer_of(PyObject* object, std::optional<JsonValue>& out, PyRef& index) {
  index = PyRef(PyNumber_Index(object));
  if (!index) return convert::clear_conversion_failure();
  int overflow = 0;
  const long long v = PyLong_AsLongLongAndOverflow(index.get(), &overflow);
  if (overflow == 0) {
    if (v == -1 && PyErr_Occurred()) return convert::clear_conversion_failure();
    out = JsonValue(static_cast<std::int64_t>(v));
    return true;
  }
  if (overflow > 0) {
    const unsigned long long u = PyLong_AsUnsignedLongLong(index.get());
    if (!PyErr_Occurred()) {
      out = JsonValue(static_cast<std::uint64_t>(u));
      return true;
    }
    if (!convert::clear_conversion_failure()) return false;
  }
  return true;
}

// The float an object stands for, as float() reads it: its __float__; for
// a type without one, the int its __index__ gave (`index`, from
// integer_of: __index__ is not called again); a type with neither is not a
// float, and nothing is called. Into `out` when it is one; `out` left
// empty otherwise. False with the exception set when __float__ raised
// anything but a failure to convert.
bool float_of(PyObject* object, const PyRef& index, std::optional<double>& out) {
  double d = -1.0;
  if (PyFloat_Check(object) || PyType_GetSlot(Py_TYPE(object), Py_nb_float) != nullptr) {
    d = PyFloat_AsDouble(object);
  } else if (index) {
    d = PyLong_AsDouble(index.get());
  } else {
    return true;
  }
  if (d == -1.0 && PyErr_Occurred()) return convert::clear_conversion_failure();
  out = d;
  return true;
}

std::optional<JsonValue> convert_any(PyObject* object);

// The values an iterator gives, in order.
std::optional<JsonValue> convert_items(PyObject* iterator) {
  JsonArray out;
  while (PyObject* raw = PyIter_Next(iterator)) {
    PyRef item(raw);
    auto v = convert_any(item.get());
    if (!v) return std::nullopt;
    out.push_back(std::move(*v));
  }
  if (PyErr_Occurred()) return std::nullopt;
  return JsonValue(std::move(out));
}

// The converted value of an object of one of the exact built-in types that
// need no probing (convert::visit_simple); nullopt for every other object,
// also when an int does not fit in 64 bits, so that the general path
// decides those.
bool exact_into(PyObject* object, JsonValue& out) {
  return convert::visit_simple(object, [&](auto value) {
    out = JsonValue(value);
    return true;
  });
}

std::optional<JsonValue> convert_exact(PyObject* object) {
  std::optional<JsonValue> out(std::in_place);
  if (!exact_into(object, *out)) return std::nullopt;
  return out;
}

// Containers nested deeper than this are left to the general path, whose
// recursion guard reports self-containing ones.
constexpr int kPureDepth = 32;

// The value of an object built only of exact dicts (with exact str keys),
// lists and tuples around the values convert_exact takes: such a
// conversion runs no Python code and raises nothing, so it can read the
// containers in place. Nullopt (nothing raised) as soon as any part needs
// the general path.
std::optional<JsonValue> convert_pure(PyObject* object, int depth) {
  if (auto v = convert_exact(object)) return v;
  if (depth >= kPureDepth) return std::nullopt;
  if (PyDict_CheckExact(object)) {
    JsonObject out;
    PyObject* key = nullptr;
    PyObject* value = nullptr;
    Py_ssize_t pos = 0;
    while (PyDict_Next(object, &pos, &key, &value)) {
      const auto text = convert::exact_str_text(key);
      if (!text) return std::nullopt;
      auto v = convert_pure(value, depth + 1);
      if (!v) return std::nullopt;
      out.insert_or_assign(std::string(*text), std::move(*v));
    }
    return JsonValue(std::move(out));
  }
  const bool list = PyList_CheckExact(object);
  if (list || PyTuple_CheckExact(object)) {
    const Py_ssize_t n = list ? PyList_Size(object) : PyTuple_Size(object);
    JsonArray out;
    out.reserve(static_cast<std::size_t>(n));
    for (Py_ssize_t i = 0; i < n; ++i) {
      auto v = convert_pure(list ? PyList_GetItem(object, i) : PyTuple_GetItem(object, i), depth + 1);
      if (!v) return std::nullopt;
      out.push_back(std::move(*v));
    }
    return JsonValue(std::move(out));
  }
  return std::nullopt;
}

std::optional<JsonValue> convert_dict(PyObject* object, std::optional<JsonValue> (*value_of)(PyObject*));

// The array when `object` is a one-dimensional float64 array in native byte
// order (any strides), which a conversion reads value by value; else nullptr.
PyArrayObject* float_vector(PyObject* object) {
  if (!is_ndarray(object)) return nullptr;
  auto* arr = reinterpret_cast<PyArrayObject*>(object);
  const bool plain = PyArray_NDIM(arr) == 1 && PyArray_TYPE(arr) == NPY_DOUBLE && PyArray_ISNOTSWAPPED(arr);
  return plain ? arr : nullptr;
}

// put(i, value) for each value of a float_vector, in order.
template <class Put>
void each_value(PyArrayObject* arr, Put&& put) {
  const auto n = static_cast<std::size_t>(PyArray_DIM(arr, 0));
  const npy_intp stride = PyArray_STRIDE(arr, 0);
  const char* data = static_cast<const char*>(PyArray_DATA(arr));
  for (std::size_t i = 0; i < n; ++i) {
    double d;
    std::memcpy(&d, data + static_cast<npy_intp>(i) * stride, sizeof d);
    put(i, d);
  }
}

std::optional<JsonValue> convert_any(PyObject* object) {
  if (auto v = convert_exact(object)) return v;
  // Exact containers skip the scalar probes, which they never pass.
  const bool exact_container = PyDict_CheckExact(object) || PyList_CheckExact(object) || PyTuple_CheckExact(object);
  if (exact_container) {
    if (auto v = convert_pure(object, 0)) return v;
  }
  bool is_vector = false;
  if (!exact_container) {
    if (PyUnicode_Check(object)) {
      auto s = utf8_of(object);
      if (!s) {
        if (!PyErr_Occurred()) convert::err(kUnsupported);
        return std::nullopt;
      }
      return JsonValue(std::move(*s));
    }
    if (PyBool_Check(object)) return JsonValue(object == Py_True);
    const bool is_array = is_ndarray(object);
    is_vector = is_array && PyArray_NDIM(reinterpret_cast<PyArrayObject*>(object)) > 0;
    // NumPy's float64 scalar is a float with nothing more to probe.
    if (!is_array && ensure_numpy() && Py_TYPE(object) == &PyDoubleArrType_Type) {
      return JsonValue(PyFloat_AsDouble(object));
    }
    if (!is_vector) {
      // A scalar: NumPy's bool, an int (__index__), a float (__float__);
      // what is none of them is tried as a container below.
      if (!PyLong_Check(object) && !PyFloat_Check(object)) {
        const int numpy_bool = is_numpy_bool(object);
        if (numpy_bool < 0) return std::nullopt;
        if (numpy_bool == 1) {
          const int truth = PyObject_IsTrue(object);
          if (truth >= 0) return JsonValue(truth == 1);
          if (!convert::clear_conversion_failure()) return std::nullopt;
        }
      }
      std::optional<JsonValue> integer;
      PyRef index;
      if (!integer_of(object, integer, index)) return std::nullopt;
      if (integer) return integer;
      if (!PyDict_Check(object) && !PyList_Check(object) && !PyTuple_Check(object)) {
        std::optional<double> number;
        if (!float_of(object, index, number)) return std::nullopt;
        if (number) return JsonValue(*number);
      }
    }
  }
  RecursionGuard guard;
  if (!guard.ok()) return std::nullopt;
  if (PyDict_Check(object)) return convert_dict(object, &convert_any);
  if (PyList_Check(object)) {
    JsonArray out;
    const Py_ssize_t start_len = PyList_Size(object);
    out.reserve(static_cast<std::size_t>(start_len));
    for (Py_ssize_t i = 0; i < start_len && i < PyList_Size(object); ++i) {
      PyObject* borrowed = PyList_GetItem(object, i);
      if (!borrowed) return std::nullopt;
      Py_INCREF(borrowed);
      PyRef item(borrowed);
      auto v = convert_any(item.get());
      if (!v) return std::nullopt;
      out.push_back(std::move(*v));
    }
    return JsonValue(std::move(out));
  }
  if (PyTuple_Check(object)) {
    JsonArray out;
    const Py_ssize_t n = PyTuple_Size(object);
    out.reserve(static_cast<std::size_t>(n));
    for (Py_ssize_t i = 0; i < n; ++i) {
      auto v = convert_any(PyTuple_GetItem(object, i));
      if (!v) return std::nullopt;
      out.push_back(std::move(*v));
    }
    return JsonValue(std::move(out));
  }
  if (is_vector) {
    if (PyArrayObject* arr = float_vector(object)) {
      JsonArray out;
      out.reserve(static_cast<std::size_t>(PyArray_DIM(arr, 0)));
      each_value(arr, [&](std::size_t, double d) { out.emplace_back(d); });
      return JsonValue(std::move(out));
    }
  }
  // Any other iterable is a list of its values (its __iter__ called once).
  PyRef it(PyObject_GetIter(object));
  if (!it) {
    if (convert::clear_conversion_failure()) convert::err(kUnsupported);
    return std::nullopt;
  }
  return convert_items(it.get());
}

// A dict (exact or subclass) as an object, read from a snapshot of its items,
// each value by `value_of`.
std::optional<JsonValue> convert_dict(PyObject* object, std::optional<JsonValue> (*value_of)(PyObject*)) {
  // A snapshot of the items: code run while converting a value can change
  // the dict but never make us read a stale entry.
  JsonObject out;
  const bool read = convert::each_item(object, [&](std::string_view key, PyObject* value) {
    std::string k(key);  // copied before the value's conversion
    auto v = value_of(value);
    if (!v) return false;
    out.insert_or_assign(std::move(k), std::move(*v));
    return true;
  });
  if (!read) return std::nullopt;
  return JsonValue(std::move(out));
}

// The float64 vectors that convert_any turns into an array of numbers (one
// dimension, native byte order, any strides), as packed numbers: the same
// values, each non-finite one NaN; every other value as convert_any has it.
// Such an array runs no Python code either way.
std::optional<JsonValue> packed_or_any(PyObject* object) {
  PyArrayObject* arr = float_vector(object);
  if (arr == nullptr) return convert_any(object);
  NumberList xs;
  xs.resize(static_cast<std::size_t>(PyArray_DIM(arr, 0)));
  each_value(arr, [&](std::size_t i, double d) {
    xs[i] = std::isfinite(d) ? d : std::numeric_limits<double>::quiet_NaN();
  });
  return JsonValue::packed(std::move(xs));
}

// --- JsonValue -> Python --------------------------------------------------

// A new reference to the descriptor of `type`. The float64 one, which nearly
// every array takes, is looked up once and kept (NumPy keeps its built-in
// descriptors for the life of the process).
PyArray_Descr* descr(int type) {
  if (type == NPY_DOUBLE) {
    static PyArray_Descr* const f64 = PyArray_DescrFromType(NPY_DOUBLE);
    Py_INCREF(reinterpret_cast<PyObject*>(f64));
    return f64;
  }
  return PyArray_DescrFromType(type);
}

PyObject* new_array(int type, npy_intp length, const void* data, std::size_t bytes) {
  if (!ensure_numpy()) return nullptr;
  npy_intp dims[1] = {length};
  PyObject* arr = PyArray_NewFromDescr(&PyArray_Type, descr(type), 1, dims, nullptr, nullptr, 0, nullptr);
  if (arr && bytes) std::memcpy(PyArray_DATA(reinterpret_cast<PyArrayObject*>(arr)), data, bytes);
  return arr;
}

PyObject* array_to_py(const JsonArray& a) {
  const bool all_numbers = std::all_of(a.begin(), a.end(), [](const JsonValue& v) { return v.is_number() || v.is_null(); });
  if (all_numbers) {
    std::vector<double> xs;
    xs.reserve(a.size());
    for (const auto& v : a) xs.push_back(v.is_null() ? velmora_core::kNaN : v.as_f64());
    return convert::f64_out(xs);
  }
  const bool bools = std::all_of(a.begin(), a.end(), [](const JsonValue& v) { return v.is_bool() || v.is_null(); });
  if (bools) {
    const bool any_null = std::any_of(a.begin(), a.end(), [](const JsonValue& v) { return v.is_null(); });
    if (!any_null) {
      std::vector<npy_bool> bs;
      bs.reserve(a.size());
      for (const auto& v : a) bs.push_back(v.as_bool() ? 1 : 0);
      return new_array(NPY_BOOL, static_cast<npy_intp>(bs.size()), bs.data(), bs.size() * sizeof(npy_bool));
    }
  }
  const bool nested = !a.empty() && std::all_of(a.begin(), a.end(), [](const JsonValue& v) { return v.is_array(); });
  if (nested && !bools) {
    auto matrix = velmora_core::json_matrix(a);
    if (!matrix) return convert::err(matrix.error());
    if (!ensure_numpy()) return nullptr;
    npy_intp dims[2] = {static_cast<npy_intp>(matrix->rows), static_cast<npy_intp>(matrix->columns)};
    PyObject* arr = PyArray_NewFromDescr(&PyArray_Type, descr(NPY_DOUBLE), 2, dims, nullptr, nullptr, 0, nullptr);
    if (arr && !matrix->values.empty()) {
      std::memcpy(PyArray_DATA(reinterpret_cast<PyArrayObject*>(arr)), matrix->values.data(),
                  matrix->values.size() * sizeof(double));
    }
    return arr;
  }
  PyRef list(PyList_New(static_cast<Py_ssize_t>(a.size())));
  if (!list) return nullptr;
  for (std::size_t i = 0; i < a.size(); ++i) {
    PyObject* item = convert::json_to_py(a[i]);
    if (!item) return nullptr;
    PyList_SetItem(list.get(), static_cast<Py_ssize_t>(i), item);  // steals
  }
  return list.release();
}

// Upper-cases one character (UTF-8 sequence) by the Unicode default mapping.
template <class Out>
void append_upper(Out& out, std::string_view ch) {
  require_lock();
  if (ch.size() == 1) {
    const char c = ch[0];
    out.push_back((c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c);
    return;
  }
  PyRef s(PyUnicode_DecodeUTF8(ch.data(), static_cast<Py_ssize_t>(ch.size()), "strict"));
  PyRef upper(s ? PyObject_CallMethod(s.get(), "upper", nullptr) : nullptr);
  std::optional<std::string> text = upper ? utf8_of(upper.get()) : std::nullopt;
  if (!text) {
    PyErr_Clear();
    out.append(ch);
    return;
  }
  out.append(*text);
}

std::size_t utf8_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead >> 5) == 0x6) return 2;
  if ((lead >> 4) == 0xE) return 3;
  if ((lead >> 3) == 0x1E) return 4;
  return 1;
}

// The camelCase rule, written to `out` (a std::string or a ShortText).
template <class Out>
void write_camel(std::string_view key, Out& out) {
  bool after_underscore = false;
  for (std::size_t i = 0; i < key.size();) {
    const auto lead = static_cast<unsigned char>(key[i]);
    if (lead < 0x80) {
      if (lead == '_') {
        after_underscore = true;
      } else if (after_underscore) {
        out.push_back((lead >= 'a' && lead <= 'z') ? static_cast<char>(lead - 'a' + 'A') : static_cast<char>(lead));
        after_underscore = false;
      } else {
        out.push_back(static_cast<char>(lead));
      }
      ++i;
      continue;
    }
    const std::size_t len = std::min(utf8_length(lead), key.size() - i);
    if (after_underscore) {
      append_upper(out, key.substr(i, len));
      after_underscore = false;
    } else {
      out.append(key.substr(i, len));
    }
    i += len;
  }
}

}  // namespace

std::string convert::camel_key(std::string_view key) {
  std::string out;
  out.reserve(key.size());
  write_camel(key, out);
  return out;
}

bool convert::camel_key(std::string_view key, ShortText& out) {
  out.clear();
  write_camel(key, out);
  return !out.overflowed();
}

namespace convert {

bool SimpleValue::read_into(velmora_core::FieldKind kind, void* target) const {
  using velmora_core::FieldKind;
  const auto put = [target]<class T>(T value) {
    *static_cast<std::optional<T>*>(target) = std::move(value);
    return true;
  };
  switch (kind_) {
    case Kind::null: return true;
    case Kind::integer:
      // Read as a u64 from 0 up and as an i64 below, as JsonValue holds it.
      if (kind == FieldKind::u32 && integer_ >= 0 && integer_ <= 0xFFFFFFFFLL) {
        return put(static_cast<std::uint32_t>(integer_));
      }
      if (kind == FieldKind::i32 && integer_ >= -2147483648LL && integer_ <= 0x7FFFFFFFLL) {
        return put(static_cast<std::int32_t>(integer_));
      }
      if (kind == FieldKind::f64) {
        return put(static_cast<double>(integer_));  // a u64 and an i64 of one value round alike
      }
      return false;
    case Kind::number:
      if (!std::isfinite(number_)) return true;
      return kind == FieldKind::f64 && put(number_);
    case Kind::boolean: return kind == FieldKind::boolean && put(boolean_);
    case Kind::text: return kind == FieldKind::text && put(std::string(text_.view()));
  }
  return false;
}

bool conversion_failure_pending() {
  return PyErr_ExceptionMatches(PyExc_TypeError) || PyErr_ExceptionMatches(PyExc_ValueError) ||
         PyErr_ExceptionMatches(PyExc_OverflowError);
}

bool clear_conversion_failure() {
  if (!PyErr_Occurred()) return true;
  if (!conversion_failure_pending()) return false;
  PyErr_Clear();
  return true;
}

PyObject* err(std::string_view message) {
  require_lock();
  PyRef text(PyUnicode_DecodeUTF8(message.data(), static_cast<Py_ssize_t>(message.size()), "replace"));
  if (text) PyErr_SetObject(PyExc_ValueError, text.get());
  return nullptr;
}

std::optional<JsonValue> any_to_json(PyObject* object) {
  require_lock();
  return convert_any(object);
}

std::optional<JsonValue> config_to_json(PyObject* object) {
  require_lock();
  // convert_any's path for an exact dict, with packed values.
  if (!PyDict_CheckExact(object)) return convert_any(object);
  if (auto v = convert_pure(object, 0)) return v;
  RecursionGuard guard;
  if (!guard.ok()) return std::nullopt;
  return convert_dict(object, &packed_or_any);
}

std::optional<std::string_view> exact_str_text(PyObject* object) {
  if (!PyUnicode_CheckExact(object)) return std::nullopt;
  Py_ssize_t size = 0;
  const char* data = PyUnicode_AsUTF8AndSize(object, &size);
  if (data == nullptr) {
    PyErr_Clear();
    return std::nullopt;
  }
  return std::string_view(data, static_cast<std::size_t>(size));
}

PyObject* finite_or_none(double x) {
  if (std::isfinite(x)) return PyFloat_FromDouble(x);
  Py_INCREF(Py_None);
  return Py_None;
}

PyObject* json_to_py(const JsonValue& value) {
  require_lock();
  struct Visitor {
    PyObject* operator()(std::monostate) const { Py_RETURN_NONE; }
    PyObject* operator()(bool b) const { return PyBool_FromLong(b ? 1 : 0); }
    PyObject* operator()(std::uint64_t u) const { return PyLong_FromUnsignedLongLong(u); }
    PyObject* operator()(std::int64_t i) const { return PyLong_FromLongLong(i); }
    PyObject* operator()(double d) const { return PyFloat_FromDouble(d); }
    PyObject* operator()(const std::string& s) const {
      return PyUnicode_DecodeUTF8(s.data(), static_cast<Py_ssize_t>(s.size()), "replace");
    }
    PyObject* operator()(const JsonArray& a) const { return array_to_py(a); }
    PyObject* operator()(const NumberList& xs) const {
      // As the array it stands for (a NaN a null).
      JsonArray a(xs.begin(), xs.end());
      return array_to_py(a);
    }
    PyObject* operator()(const JsonObject& o) const {
      PyRef dict(PyDict_New());
      if (!dict) return nullptr;
      for (const auto& [k, v] : o) {
        PyRef item(json_to_py(v));
        if (!item) return nullptr;
        PyRef key(PyUnicode_DecodeUTF8(k.data(), static_cast<Py_ssize_t>(k.size()), "replace"));
        if (!key || PyDict_SetItem(dict.get(), key.get(), item.get()) < 0) return nullptr;
      }
      return dict.release();
    }
  };
  return std::visit(Visitor{}, value.storage());
}

PyObject* f64_out(std::span<const double> values) {
  return new_array(NPY_DOUBLE, static_cast<npy_intp>(values.size()), values.data(), values.size_bytes());
}

namespace {

// A one-dimensional float64 array over n values at `data`, which `base`
// keeps alive; the array takes over the reference to `base` (dropped when
// the array cannot be made).
PyObject* array_over(void* data, std::size_t n, PyObject* base) {
  npy_intp dims[1] = {static_cast<npy_intp>(n)};
  PyObject* arr =
      PyArray_NewFromDescr(&PyArray_Type, descr(NPY_DOUBLE), 1, dims, nullptr, data, NPY_ARRAY_CARRAY, nullptr);
  if (!arr) {
    Py_DECREF(base);
    return nullptr;
  }
  if (PyArray_SetBaseObject(reinterpret_cast<PyArrayObject*>(arr), base) < 0) {  // steals base
    Py_DECREF(arr);
    return nullptr;
  }
  return arr;
}

// Hands a vector's memory over to a new array (the capsule owns the vector).
template <class Vector>
PyObject* handed_over(Vector&& values, const char* name) {
  if (!ensure_numpy()) return nullptr;
  auto* owned = new Vector(std::move(values));
  PyObject* base = PyCapsule_New(owned, name, [](PyObject* capsule) {
    delete static_cast<Vector*>(PyCapsule_GetPointer(capsule, PyCapsule_GetName(capsule)));
  });
  if (!base) {
    delete owned;
    return nullptr;
  }
  return array_over(owned->data(), owned->size(), base);
}

// A short series costs less to copy into an array of its own than to hand
// over (which needs a capsule and a second allocation); a long one is handed
// over, so that it is never copied.
constexpr std::size_t kHandOverBytes = std::size_t{1} << 16;

}  // namespace

PyObject* f64_new(std::size_t n, std::span<double>& data) {
  require_lock();
  PyObject* arr = new_array(NPY_DOUBLE, static_cast<npy_intp>(n), nullptr, 0);
  if (arr != nullptr) data = {static_cast<double*>(PyArray_DATA(reinterpret_cast<PyArrayObject*>(arr))), n};
  return arr;
}

namespace {

// A short series copied into an array of its own, a long one handed over.
template <class Vector>
PyObject* copied_or_handed_over(Vector&& values, const char* name) {
  if (values.size() * sizeof(double) < kHandOverBytes) return f64_out(std::span<const double>(values));
  return handed_over(std::move(values), name);
}

}  // namespace

PyObject* f64_out(std::vector<double>&& values) { return copied_or_handed_over(std::move(values), "velmora.buffer"); }

PyObject* f64_out(velmora_core::BufferVector<double>&& values) {
  return copied_or_handed_over(std::move(values), "velmora.series");
}

using indicators_core::finite_or_nan;

PyObject* f64_out_finite(std::span<const double> values) {
  PyObject* arr = new_array(NPY_DOUBLE, static_cast<npy_intp>(values.size()), nullptr, 0);
  if (!arr) return nullptr;
  finite_or_nan(values.data(), values.size(), static_cast<double*>(PyArray_DATA(reinterpret_cast<PyArrayObject*>(arr))));
  return arr;
}

void nan_for_non_finite(std::span<double> values) noexcept { finite_or_nan(values.data(), values.size(), values.data()); }

PyObject* i8_out(std::span<const std::int8_t> values) {
  require_lock();
  return new_array(NPY_BYTE, static_cast<npy_intp>(values.size()), values.data(), values.size_bytes());
}

PyObject* u32_out_owned(std::vector<std::uint32_t> values) {
  return new_array(NPY_UINT, static_cast<npy_intp>(values.size()), values.data(), values.size() * sizeof(std::uint32_t));
}

PyObject* bool_out(std::span<const bool> values) {
  std::vector<npy_bool> bs(values.begin(), values.end());
  return new_array(NPY_BOOL, static_cast<npy_intp>(bs.size()), bs.data(), bs.size() * sizeof(npy_bool));
}

PyObject* bool_new(std::size_t n, std::span<bool>& data) {
  static_assert(sizeof(bool) == sizeof(npy_bool));
  if (n > static_cast<std::size_t>(NPY_MAX_INTP)) return PyErr_NoMemory();
  PyObject* arr = new_array(NPY_BOOL, static_cast<npy_intp>(n), nullptr, 0);
  if (arr != nullptr) data = {static_cast<bool*>(PyArray_DATA(reinterpret_cast<PyArrayObject*>(arr))), n};
  return arr;
}

namespace {

// True when some object key, at any depth, holds an underscore.
bool has_snake_key(const JsonValue& value) {
  if (value.is_array()) {
    // Only arrays and objects hold keys (a long series of numbers is passed
    // over without a call per value).
    for (const auto& e : value.as_array()) {
      if ((e.is_array() || e.is_object()) && has_snake_key(e)) return true;
    }
    return false;
  }
  if (!value.is_object()) return false;
  for (const auto& [key, v] : value.as_object()) {
    if (key.find('_') != std::string::npos || has_snake_key(v)) return true;
  }
  return false;
}

}  // namespace

JsonValue normalize_config(JsonValue value) {
  // Keys already in camelCase (the common case) come out unchanged.
  if (!has_snake_key(value)) return value;
  if (value.is_array()) {
    for (auto& e : value.as_array()) e = normalize_config(std::move(e));
    return value;
  }
  if (!value.is_object()) return value;
  std::vector<std::pair<std::string, JsonValue>> entries;
  auto& object = value.as_object();
  entries.reserve(object.size());
  // Entries come in ascending byte order of their incoming keys; a stable sort
  // of the rewritten keys keeps that order among equal keys, and the last of
  // each run (the greatest incoming key) survives.
  for (auto node = object.begin(); node != object.end(); ++node) {
    std::string key = node->first.find('_') == std::string::npos ? node->first : camel_key(node->first);
    entries.emplace_back(std::move(key), normalize_config(std::move(node->second)));
  }
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  JsonObject out;
  for (auto& [k, v] : entries) out.insert_or_assign(std::move(k), std::move(v));
  return JsonValue(std::move(out));
}

}  // namespace convert

bool is_ndarray(PyObject* object) {
  if (!ensure_numpy()) {
    PyErr_Clear();
    return false;
  }
  return PyArray_Check(object);
}

bool numpy_state::load() {
  // Runs under the interpreter lock; a concurrent first import is harmless.
  if (loaded) return true;
  if (_import_array() < 0) {
    PyErr_Clear();
    PyErr_SetString(PyExc_ImportError, "the NumPy array interface is unavailable");
    return false;
  }
  loaded = true;
  return true;
}

}  // namespace velmora
