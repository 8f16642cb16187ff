// The argument road: every module function with parameters is an ordinary C++
// function whose parameter types name the argument kinds,
//
//   PyObject* rsi(Series closings, OptJson config);
//
// and `bind<"rsi", rsi>()` turns it into a module entry that matches Python
// arguments to the parameters of the function's signature text (by position
// and keyword), converts them in order (attaching the note
// "while processing '{name}'" to a conversion error) and calls it. Nothing
// thrown inside a binding reaches the interpreter.
#pragma once

#include <algorithm>
#include <cstdint>
#include <exception>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "python/convert.hpp"

namespace velmora {

// A float series argument. A C-contiguous, aligned, native-order float64
// array is read in place: the series holds a reference to it for the call,
// which runs with the interpreter lock held, so no Python code can change it
// while it is read and no pointer into it outlives the call. Every other
// object is converted once into an owned vector. Nothing writes through a
// series; it converts to the span the core functions take.
class Series {
 public:
  Series() = default;
  Series(std::vector<double> values) : owned_(std::move(values)), data_(owned_.data()), size_(owned_.size()) {}
  // A view of `size` values at `data`, kept alive by a new reference to `array`.
  static Series borrow(PyObject* array, const double* data, std::size_t size) {
    Series s;
    Py_INCREF(array);
    s.hold_ = PyRef(array);
    s.data_ = data;
    s.size_ = size;
    return s;
  }
  Series(Series&& other) noexcept { *this = std::move(other); }
  Series& operator=(Series&& other) noexcept {
    if (this != &other) {
      owned_ = std::move(other.owned_);
      hold_ = std::move(other.hold_);
      data_ = other.data_;
      size_ = other.size_;
      other.data_ = nullptr;
      other.size_ = 0;
    }
    return *this;
  }
  Series(const Series&) = delete;
  Series& operator=(const Series&) = delete;

  const double* data() const { return data_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const double& operator[](std::size_t i) const { return data_[i]; }
  const double* begin() const { return data_; }
  const double* end() const { return data_ + size_; }
  operator std::span<const double>() const { return {data_, size_}; }

  // True when the values live in memory of this series (no array is held).
  bool owned() const { return !hold_; }
  // Copies borrowed values into owned memory and lets go of the array, so
  // that the values can be read without the interpreter lock, into the
  // memory of `storage` when it has room (see prepare_copies).
  void own(std::vector<double> storage = {}) {
    if (owned()) return;
    storage.assign(data_, data_ + size_);
    owned_ = std::move(storage);
    data_ = owned_.data();
    hold_ = PyRef();
  }

 private:
  std::vector<double> owned_;
  const double* data_ = nullptr;
  std::size_t size_ = 0;
  PyRef hold_;
};

// Argument kinds, as the C++ types a binding declares.
using Matrix = std::vector<std::vector<double>>;  // float matrix, one row per asset
using U32 = std::uint32_t;
using OptU32 = std::optional<std::uint32_t>;      // None -> absent
using F64 = double;
using OptF64 = std::optional<double>;
using Text = std::string;
using OptText = std::optional<std::string>;
using Json = JsonValue;                           // any_to_json of the argument
using OptJson = std::optional<JsonValue>;         // None or omitted -> absent
using Records = std::vector<JsonValue>;           // record list, one value per element

// What a module function does with its inputs once they are converted.
enum class Work {
  // Little next to a copy of its inputs (one pass over the bars): series are
  // read in place and the whole call holds the interpreter lock.
  light,
  // Far more than a copy (windows recomputed per bar, pattern searches,
  // strategy runs): every series is copied into owned memory before the
  // body runs, and the body's computation runs in `unlocked`, so that other
  // Python threads run meanwhile.
  heavy,
};

template <std::size_t N>
struct FixedString {
  char data[N]{};
  constexpr FixedString(const char (&s)[N]) { std::copy_n(s, N, data); }
  constexpr std::string_view view() const { return {data, N - 1}; }
};

// A parsed signature line of the function table.
struct Signature {
  std::string_view name;
  std::vector<std::string> params;
  std::size_t required = 0;
};

// The signature of a module function by name (the function table is the one
// source of parameter lists); nullptr for a name the table does not hold.
const Signature* signature_of(std::string_view name);

namespace args {

// True while the body of a heavy module function runs on this thread: its
// inputs are owned, so its computation may run without the interpreter lock.
inline thread_local bool inputs_owned = false;

#ifdef VELMORA_LOCK_TIMING
// CPU time of the calling thread, and the part of it spent in `unlocked`.
std::uint64_t thread_cpu_ns() noexcept;
inline thread_local std::uint64_t unlocked_cpu_ns = 0;
#endif

}  // namespace args

// Runs f, a computation over owned data that touches no Python object,
// without the interpreter lock when the calling module function is declared
// heavy (its inputs are then owned copies); with the lock otherwise. The lock
// is taken back before anything else happens, also when f throws.
//
// Built with VELMORA_LOCK_TIMING defined, the thread's CPU time spent here
// without the lock is summed per thread (see lock_timing.cpp), so that a
// benchmark can tell the part of a call that holds the lock.
template <class F>
auto unlocked(F&& f) -> decltype(f()) {
  if (!args::inputs_owned) return f();
  struct Release {
    PyThreadState* state = PyEval_SaveThread();
#ifdef VELMORA_LOCK_TIMING
    std::uint64_t start = args::thread_cpu_ns();
    ~Release() {
      args::unlocked_cpu_ns += args::thread_cpu_ns() - start;
      PyEval_RestoreThread(state);
    }
#else
    ~Release() { PyEval_RestoreThread(state); }
#endif
  } release;
  return f();
}

namespace args {

PyResult<Series> to_series(PyObject* object);
PyResult<Matrix> to_matrix(PyObject* object);
PyResult<U32> to_u32(PyObject* object);
PyResult<F64> to_f64(PyObject* object);
PyResult<Text> to_text(PyObject* object);
PyResult<Json> to_json(PyObject* object);
PyResult<Records> to_records(PyObject* object);

// Matches positional and keyword arguments to slots (borrowed references;
// nullptr for an empty slot). False with TypeError set on failure.
bool match(const Signature& sig, PyObject* args, PyObject* kwargs, PyObject** slots);

// Re-raises the pending exception with the note "while processing '{name}'".
void add_note(std::string_view parameter);

// Runs f, turning C++ exceptions into Python ones.
template <class F>
PyObject* guarded(F&& f) noexcept {
  try {
    return f();
  } catch (const std::bad_alloc&) {
    return PyErr_NoMemory();
  } catch (const std::exception& e) {
    PyErr_SetString(PyExc_RuntimeError, e.what());
    return nullptr;
  } catch (...) {
    PyErr_SetString(PyExc_RuntimeError, "unexpected internal error");
    return nullptr;
  }
}

template <class T>
struct Kind;

template <class T>
struct Kind<std::optional<T>> {
  static PyResult<std::optional<T>> convert(PyObject* o) {
    if (o == nullptr || o == Py_None) return std::optional<T>{};
    auto r = Kind<T>::convert(o);
    if (!r) return py_error;
    return std::optional<T>(std::move(*r));
  }
};
template <> struct Kind<Series> { static PyResult<Series> convert(PyObject* o) { return to_series(o ? o : Py_None); } };
template <> struct Kind<Matrix> { static PyResult<Matrix> convert(PyObject* o) { return to_matrix(o ? o : Py_None); } };
template <> struct Kind<U32> { static PyResult<U32> convert(PyObject* o) { return to_u32(o ? o : Py_None); } };
template <> struct Kind<F64> { static PyResult<F64> convert(PyObject* o) { return to_f64(o ? o : Py_None); } };
template <> struct Kind<Text> { static PyResult<Text> convert(PyObject* o) { return to_text(o ? o : Py_None); } };
template <> struct Kind<Json> { static PyResult<Json> convert(PyObject* o) { return to_json(o ? o : Py_None); } };
template <> struct Kind<Records> { static PyResult<Records> convert(PyObject* o) { return to_records(o ? o : Py_None); } };

template <class F>
struct FnTraits;
template <class R, class... A>
struct FnTraits<R (*)(A...)> {
  using Args = std::tuple<std::decay_t<A>...>;
  static constexpr std::size_t arity = sizeof...(A);
};

// Sets inputs_owned for one call and restores the outer value (a light
// function called from Python code that a heavy one runs must not release).
class WorkScope {
 public:
  explicit WorkScope(bool owned) : outer_(inputs_owned) { inputs_owned = owned; }
  ~WorkScope() { inputs_owned = outer_; }
  WorkScope(const WorkScope&) = delete;
  WorkScope& operator=(const WorkScope&) = delete;

 private:
  bool outer_;
};

// One past the last slot whose conversion can run Python code (0 when none
// can): everything but omitted arguments, None, exact bools, ints, floats
// and strs, NumPy arrays of numbers, and exact dicts of str keys and such
// scalars.
std::size_t last_active_slot(PyObject* const* slots, std::size_t n);

// Memory for the copies a heavy function makes of the arrays it reads in
// place: for every slot flagged in `series` that holds such an array,
// spare[slot] gets room for its values, its pages faulted in without the
// interpreter lock (see mapped_buffer). Only when the arrays hold 1 MiB or
// more in all; nothing is converted and no Python code runs, and the copies
// are still made under the lock as the arguments are converted.
void prepare_copies(PyObject* const* slots, const bool* series, std::size_t n, std::vector<double>* spare);

template <class T>
void make_owned(T&, std::vector<double>&) {}
inline void make_owned(Series& s, std::vector<double>& spare) { s.own(std::move(spare)); }

template <auto Fn, Work W, std::size_t... I>
PyObject* convert_and_call(const Signature& sig, PyObject** slots, std::index_sequence<I...>) {
  using Args = typename FnTraits<decltype(Fn)>::Args;
  constexpr bool has_series = (std::is_same_v<std::tuple_element_t<I, Args>, Series> || ...);
  // A series read in place must keep the values it had when its turn came:
  // one converted before an argument whose conversion can run Python code
  // (which could write to the array) is copied at once, and so is every
  // series of a heavy function, whose computation runs without the lock.
  std::size_t own_before = 0;  // series at slots below this are copied
  if constexpr (W == Work::heavy) {
    own_before = sizeof...(I);
  } else if constexpr (has_series && sizeof...(I) > 1) {
    const std::size_t active_end = last_active_slot(slots, sizeof...(I));
    own_before = active_end > 0 ? active_end - 1 : 0;
  }
  std::vector<double> spare[sizeof...(I)];
  if constexpr (W == Work::heavy && has_series) {
    constexpr bool is_series[] = {std::is_same_v<std::tuple_element_t<I, Args>, Series>...};
    prepare_copies(slots, is_series, sizeof...(I), spare);
  }
  Args values;
  bool ok = true;
  ((ok = ok && [&] {
     auto r = Kind<std::tuple_element_t<I, Args>>::convert(slots[I]);
     if (!r) {
       add_note(sig.params[I]);
       return false;
     }
     std::get<I>(values) = std::move(*r);
     if (I < own_before) make_owned(std::get<I>(values), spare[I]);
     return true;
   }()),
   ...);
  if (!ok) return nullptr;
  WorkScope scope(W == Work::heavy);
  return Fn(std::move(std::get<I>(values))...);
}

PyObject* signature_mismatch(std::string_view name);

template <FixedString Name, auto Fn, Work W>
PyObject* entry(PyObject*, PyObject* args, PyObject* kwargs) {
  return guarded([&]() -> PyObject* {
    constexpr std::size_t N = FnTraits<decltype(Fn)>::arity;
    static const Signature* sig = signature_of(Name.view());
    if (sig == nullptr || sig->params.size() != N) return signature_mismatch(Name.view());
    PyObject* slots[N > 0 ? N : 1] = {};
    if (!match(*sig, args, kwargs, slots)) return nullptr;
    return convert_and_call<Fn, W>(*sig, slots, std::make_index_sequence<N>{});
  });
}

template <auto Fn>
PyObject* noargs_entry(PyObject*, PyObject*) {
  return guarded([] { return Fn(); });
}

}  // namespace args

// One module function as a family file provides it.
struct Binding {
  std::string_view name;
  PyCFunction function;
  int flags;
};

// One row of a family's table: the module function `Name`, its body `Fn`, and
// whether the body's computation is heavy enough to run without the lock.
template <FixedString Name, auto Fn, Work W = Work::light>
inline Binding bind() {
  if constexpr (args::FnTraits<decltype(Fn)>::arity == 0) {
    return Binding{Name.view(), &args::noargs_entry<Fn>, METH_NOARGS | METH_STATIC};
  } else {
    return Binding{Name.view(), reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&args::entry<Name, Fn, W>)),
                   METH_VARARGS | METH_KEYWORDS | METH_STATIC};
  }
}

}  // namespace velmora
