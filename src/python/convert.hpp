// Conversions between Python objects and owned C++ data.
//
// The rule of every reader of Python containers in the module (here, the
// argument road in args.cpp, the configuration reader in indicator_io.cpp,
// the input reader of run_strategy): no borrowed reference is kept across
// anything that can run Python code (a conversion, a method call such as
// str.upper(), an allocation of an object the collector tracks, which can
// start the collector and with it gc callbacks and finalizers). A reader
// takes a reference to each key and value (or list item) it reads, or
// copies it into C++ values, before any such step: that code may change or
// clear the container and free whatever only it held. An array (an exact
// ndarray or a subclass) is held as the object the caller passed and read
// through NumPy's C macros only (its data pointer, dimensions, strides and
// flags, plain reads of the array's fields), either at once, with no Python
// code between the check of its layout and the read, or once every argument
// is converted (args.hpp): no pointer into its memory, and no view of it, is
// kept across Python code, and no subclass method runs on what is read.
//
// A caller's conversion method (__index__, __float__, __array__) is called
// once per conversion of its object, so that one that calls the module
// again runs once per level; the few series elements NumPy reads again when
// it converts a series in place of the element-wise reading are named in
// the README. A failure to convert (TypeError, ValueError,
// OverflowError) may send a reader on to its next form, as documented at
// each; any other exception (KeyboardInterrupt, MemoryError,
// RecursionError, ...) ends the conversion and reaches the caller as it was
// raised (convert::clear_conversion_failure).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/buffers.hpp"
#include "core/config.hpp"
#include "core/json.hpp"
#include "python/python.hpp"

namespace velmora {

using velmora_core::JsonArray;
using velmora_core::JsonObject;
using velmora_core::JsonValue;
using velmora_core::NumberList;

// A Python exception has been set; the caller returns nullptr.
struct PyErrorSet {};
template <class T>
using PyResult = std::expected<T, PyErrorSet>;
inline constexpr std::unexpected<PyErrorSet> py_error{PyErrorSet{}};

namespace convert {

// The one error maker of the frame: sets ValueError(message) and answers
// nullptr so that a binding can `return err(...)`.
PyObject* err(std::string_view message);

// For a reader that has a next form to try, or a message of its own, when
// an object does not convert: true, with the pending exception cleared,
// when it is a failure to convert (a TypeError, ValueError or
// OverflowError, subclasses included), or when none is set; false, with the
// exception left set, for any other (KeyboardInterrupt, MemoryError,
// RecursionError, an AttributeError of a faulty method, ...), which the
// reader then raises as it is.
bool clear_conversion_failure();
// True when the pending exception is a failure to convert (as above).
bool conversion_failure_pending();

// Python object -> JsonValue. Nullopt with an exception set on failure.
std::optional<JsonValue> any_to_json(PyObject* object);
// The same for a strategy's configuration: the values of an exact dict that
// are float64 vectors become packed numbers (velmora_core::NumberList), one
// copy of the array, where any_to_json makes a JsonValue of each value.
// Everything else, the messages and the order of the checks as any_to_json.
std::optional<JsonValue> config_to_json(PyObject* object);

// Calls take(key, value) for each item of a dict (exact or subclass), in
// its order, from a snapshot of its items, with the UTF-8 text of the key
// (valid during the call) and the value, both held while `take` runs (it
// may run Python code that changes the dict); "dict keys must be strings"
// (ValueError) for a key that is not a str. False with the exception set,
// by the reader or by `take` (which answers false then).
template <class Take>
bool each_item(PyObject* dict, Take&& take) {
  PyRef items(PyDict_Items(dict));
  if (!items) return false;
  const Py_ssize_t n = PyList_Size(items.get());
  for (Py_ssize_t i = 0; i < n; ++i) {
    PyObject* borrowed = PyList_GetItem(items.get(), i);
    if (borrowed == nullptr) return false;
    Py_INCREF(borrowed);
    PyRef pair(borrowed);
    PyObject* key = PyTuple_GetItem(pair.get(), 0);
    const char* text = nullptr;
    Py_ssize_t size = 0;
    if (PyUnicode_Check(key)) text = PyUnicode_AsUTF8AndSize(key, &size);
    if (text == nullptr) {
      // A str that does not encode is refused as a key of another type;
      // MemoryError and the like are raised as they are.
      if (PyErr_Occurred() && !clear_conversion_failure()) return false;
      err("dict keys must be strings");
      return false;
    }
    if (!take(std::string_view(text, static_cast<std::size_t>(size)), PyTuple_GetItem(pair.get(), 1))) return false;
  }
  return true;
}

// Calls `take` with the C value of None (nullptr), a bool, an exact int
// that fits in 64 bits (std::int64_t), an exact float (double) or an exact
// str (its UTF-8 text, a std::string_view valid while the str lives), and
// answers what `take` answers (true when it took the value); false for any
// other object. The conversion runs no Python code and leaves no exception
// set.
template <class Take>
bool visit_simple(PyObject* object, Take&& take) {
  PyTypeObject* type = Py_TYPE(object);
  if (type == &PyFloat_Type) return take(PyFloat_AsDouble(object));
  if (type == &PyLong_Type) {
    int overflow = 0;
    const long long v = PyLong_AsLongLongAndOverflow(object, &overflow);
    if (overflow == 0 && !(v == -1 && PyErr_Occurred())) return take(static_cast<std::int64_t>(v));
    PyErr_Clear();
    return false;
  }
  if (type == &PyUnicode_Type) {
    Py_ssize_t size = 0;
    const char* data = PyUnicode_AsUTF8AndSize(object, &size);
    if (!data) {
      PyErr_Clear();
      return false;
    }
    return take(std::string_view(data, static_cast<std::size_t>(size)));
  }
  if (object == Py_None) return take(nullptr);
  if (object == Py_True || object == Py_False) return take(object == Py_True);
  return false;
}

// The UTF-8 text of an exact str, viewed in the str's own cache (valid while
// the str lives); nullopt (nothing raised) for any other object or a str
// that does not encode.
std::optional<std::string_view> exact_str_text(PyObject* object);

// A float, or None where the value is not finite (the JSON rule for a
// scalar result), as a new reference.
PyObject* finite_or_none(double x);

// JsonValue -> new Python object (number arrays become float64 arrays).
PyObject* json_to_py(const JsonValue& value);

// New one-dimensional arrays holding a copy of the values.
PyObject* f64_out(std::span<const double> values);
// Takes over the vector's memory (no copy; the array's base owns it and
// frees it when the array dies), except for a short series, which is copied
// into the array's own memory.
PyObject* f64_out(std::vector<double>&& values);
PyObject* f64_out(velmora_core::BufferVector<double>&& values);
// As f64_out, with every non-finite value written as NaN (the JSON rule).
PyObject* f64_out_finite(std::span<const double> values);
// A new one-dimensional float64 array of n values in memory NumPy
// allocates, not yet written: `data` receives a span over its values, for a
// core function that writes its result there (a *_into function). nullptr
// (exception set) on failure.
PyObject* f64_new(std::size_t n, std::span<double>& data);
// The array that write(std::span<double>) fills: f64_new(n), then write.
// When write answers an error (an optional error for which make_error sets
// the Python exception and answers nullptr), the array is dropped and that
// error raised: no partly written result reaches Python.
template <class Write, class MakeError>
PyObject* f64_written(std::size_t n, Write&& write, MakeError&& make_error) {
  std::span<double> data;
  PyObject* arr = f64_new(n, data);
  if (arr == nullptr) return nullptr;
  if constexpr (std::is_void_v<decltype(write(data))>) {
    write(data);
  } else {
    if (auto e = write(data)) {
      Py_DECREF(arr);
      return make_error(*e);
    }
  }
  return arr;
}
template <class Write>
PyObject* f64_written(std::size_t n, Write&& write) {
  return f64_written(n, std::forward<Write>(write), [](const auto&) -> PyObject* { return nullptr; });
}
// Writes NaN over every non-finite value (no Python object involved).
void nan_for_non_finite(std::span<double> values) noexcept;
PyObject* i8_out(std::span<const std::int8_t> values);
PyObject* u32_out_owned(std::vector<std::uint32_t> values);
PyObject* bool_out(std::span<const bool> values);
// A new bool array of n values and its bytes in `data` (bool and npy_bool
// alike hold 0 or 1 in one byte), for a computation that writes them;
// nullptr with an exception set.
PyObject* bool_new(std::size_t n, std::span<bool>& data);

// The first 7 bytes of `text` as a big-endian number (0 past its end),
// shifted up one byte, with the size (at most 255) in the low byte. Two
// texts whose heads differ above the low byte come in that order by bytes;
// two texts of at most 7 bytes are equal exactly when their heads are.
constexpr std::uint64_t text_head(std::string_view text) {
  std::uint64_t head = 0;
  for (std::size_t i = 0; i < 7; ++i) head = (head << 8) | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0u);
  return (head << 8) | std::min<std::size_t>(text.size(), 255);
}
// Byte order of two texts through their heads (text_head): the texts are
// read only when the heads do not decide.
inline int compare_headed(std::uint64_t a_head, std::string_view a, std::uint64_t b_head, std::string_view b) {
  if ((a_head >> 8) != (b_head >> 8)) return (a_head >> 8) < (b_head >> 8) ? -1 : 1;
  if (a.size() <= 7 && b.size() <= 7) return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
  return a.compare(b);
}
inline bool same_headed(std::uint64_t a_head, std::string_view a, std::uint64_t b_head, std::string_view b) {
  return a_head == b_head && (a.size() <= 7 || a == b);
}

// A short text (a key or a value of a config dict) of at most kBytes
// bytes, held in place (no heap); a text that does not fit is marked
// overflowed.
class ShortText {
 public:
  static constexpr std::size_t kBytes = 39;

  void clear() { size_ = 0; }
  void push_back(char c) {
    if (size_ < kBytes) {
      data_[size_++] = c;
    } else {
      size_ = kOverflowed;
    }
  }
  void append(std::string_view text) {
    if (size_ <= kBytes && text.size() <= kBytes - size_) {
      std::memcpy(data_ + size_, text.data(), text.size());
      size_ = static_cast<std::uint8_t>(size_ + text.size());
    } else {
      size_ = kOverflowed;
    }
  }
  bool assign(std::string_view text) {
    clear();
    append(text);
    return !overflowed();
  }
  bool overflowed() const { return size_ == kOverflowed; }
  std::string_view view() const { return {data_, overflowed() ? std::size_t{0} : std::size_t{size_}}; }

 private:
  static constexpr std::uint8_t kOverflowed = kBytes + 1;
  std::uint8_t size_ = 0;
  char data_[kBytes];
};

// A simple value (see visit_simple) held in place, no heap: None, a bool,
// an int of 64 bits, a float or a str of at most ShortText::kBytes bytes.
class SimpleValue {
 public:
  // Takes the value of `object`; false when it is not simple or a text too
  // long to hold (nothing raised).
  bool assign(PyObject* object) {
    return visit_simple(object, [&](auto value) {
      using T = decltype(value);
      if constexpr (std::is_same_v<T, std::string_view>) {
        kind_ = Kind::text;
        return text_.assign(value);
      } else if constexpr (std::is_same_v<T, std::nullptr_t>) {
        kind_ = Kind::null;
      } else if constexpr (std::is_same_v<T, bool>) {
        kind_ = Kind::boolean;
        boolean_ = value;
      } else if constexpr (std::is_same_v<T, std::int64_t>) {
        kind_ = Kind::integer;
        integer_ = value;
      } else {
        kind_ = Kind::number;
        number_ = value;
      }
      return true;
    });
  }
  // True for the integer 0 (not False, not 0.0).
  bool is_integer_zero() const { return kind_ == Kind::integer && integer_ == 0; }
  // The value when it is a positive integer (not a bool), else 0.
  std::uint64_t positive_integer() const {
    return kind_ == Kind::integer && integer_ > 0 ? static_cast<std::uint64_t>(integer_) : 0;
  }
  // Writes the value into `target`, the std::optional member of a record
  // field of kind `kind`, where the JSON reading of json() would take it
  // without a reason (a null, and a non-finite float, which converts to
  // null, leave it unset); false, with nothing written, for every other
  // value: the JSON reading then gives the reason.
  bool read_into(velmora_core::FieldKind kind, void* target) const;
  // The value as any_to_json converts the object.
  JsonValue json() const {
    switch (kind_) {
      case Kind::null: break;
      case Kind::boolean: return JsonValue(boolean_);
      case Kind::integer: return JsonValue(integer_);
      case Kind::number: return JsonValue(number_);
      case Kind::text: return JsonValue(text_.view());
    }
    return JsonValue();
  }

 private:
  enum class Kind : std::uint8_t { null, boolean, integer, number, text };
  Kind kind_;
  union {
    bool boolean_;
    std::int64_t integer_;
    double number_;
  };
  ShortText text_;
};

// A key in camelCase: every underscore dropped and the character after it
// upper-cased ("k_period" -> "kPeriod").
std::string camel_key(std::string_view key);
// The same into `out`; false when the key does not fit there.
bool camel_key(std::string_view key, ShortText& out);

// Rewrites every object key containing an underscore to camelCase, at every
// depth; on collisions the greatest incoming key wins.
JsonValue normalize_config(JsonValue value);

// Reads an optional, already normalised configuration into R; on failure
// raises ValueError "invalid config: {reason}".
template <velmora_core::ConfigRecord R>
PyResult<std::optional<R>> deserialize_cfg(const std::optional<JsonValue>& config) {
  auto r = velmora_core::read_optional_config<R>(config);
  if (!r) {
    err("invalid config: " + r.error());
    return py_error;
  }
  return std::move(*r);
}

}  // namespace convert
}  // namespace velmora
