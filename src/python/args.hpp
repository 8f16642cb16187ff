// The argument path: every module function with parameters is an ordinary C++
// function whose parameters are argument kinds named after their Python
// parameters,
//
//   PyObject* rsi(Arg<"closings", SeriesArg> closings, Arg<"config", OptConfig> config);
//
// and a row of its family's table binds it: `bind<"rsi(closings, config=None)", &rsi>()`
// gives the signature text (checked against the parameters at compile time),
// the body and how heavy it is (indicators and fundamental strategies make
// these rows from their declarations: python/declared.hpp). One
// non-template dispatcher matches Python arguments to the parameters (by
// position and keyword), converts them in order (attaching the note
// "while processing '{name}'" to a conversion error), reads the arrays it
// holds only after the last conversion (convert_slots) and calls the body.
// Every module function takes this road, run_strategy included (its input
// dict and its configuration are argument kinds of their own): no body
// converts a Python object. Nothing thrown inside a binding reaches the
// interpreter.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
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

#include "core/buffers.hpp"
#include "python/convert.hpp"

namespace velmora {

namespace indicators {
class OptConfig;  // the configuration kind (indicator_io.hpp)
}  // namespace indicators

// Counts of what the calls of this thread did with their inputs and the
// interpreter lock, read by the tests through the C functions that
// probes.cpp exports: the held arrays copied into owned memory, and the
// computations run without the lock.
namespace probes {
inline thread_local std::uint64_t series_copies = 0;
inline thread_local std::uint64_t lock_releases = 0;
}  // namespace probes

// Owned values of a series; resize leaves new values unset for the copy
// that fills them.
using Values = velmora_core::UnsetVector<double>;

// A float series argument: owned values, or a one-dimensional float64 array
// held (a reference kept for the whole call) and read once every argument
// of the call is converted: the caller's array itself (an exact ndarray or
// a subclass alike), or one NumPy made from the argument.
//
// A conversion holds such an array without reading it, and takes no
// pointer into it and no view of it: its data pointer, dimensions and
// strides are taken only by pin(), which the dispatcher calls after the
// last conversion of the call, so that Python code run by any conversion
// (an __index__, a warning hook, a finalizer or gc callback started by an
// allocation, another thread while NumPy casts an argument without the
// lock) may change, reshape, resize or free the array's memory without
// harm. Everything a series reads of the array goes through NumPy's C
// macros (plain reads of its fields): no subclass method runs on it. pin()
// either keeps a pointer into the array (C-contiguous, aligned, native
// order: read in place) or copies its values into owned memory (any other
// layout, and every array of a call that computes without the interpreter
// lock); the reference is kept in both cases until the series is
// destroyed, so that no finalizer runs between one pin and the next.
// Nothing writes through a series; it converts to the span the core
// functions take.
class SeriesArg {
 public:
  SeriesArg() = default;
  SeriesArg(Values values) : owned_(std::move(values)), data_(owned_.data()), size_(owned_.size()) {}
  // A series that will read `array` (a new reference is taken) when pinned.
  static SeriesArg held(PyObject* array) {
    SeriesArg s;
    Py_INCREF(array);
    s.hold_ = PyRef(array);
    s.pending_ = true;
    return s;
  }
  SeriesArg(SeriesArg&& other) noexcept { *this = std::move(other); }
  SeriesArg& operator=(SeriesArg&& other) noexcept {
    if (this != &other) {
      owned_ = std::move(other.owned_);
      hold_ = std::move(other.hold_);
      data_ = other.data_;
      size_ = other.size_;
      pending_ = other.pending_;
      other.data_ = nullptr;
      other.size_ = 0;
      other.pending_ = false;
    }
    return *this;
  }
  SeriesArg(const SeriesArg&) = delete;
  SeriesArg& operator=(const SeriesArg&) = delete;

  const double* data() const { return data_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const double& operator[](std::size_t i) const { return data_[i]; }
  const double* begin() const { return data_; }
  const double* end() const { return data_ + size_; }
  operator std::span<const double>() const { return {data_, size_}; }

  // True while the held array is not yet read (see pin).
  bool pending() const { return pending_; }
  // True when the pending array is no longer a one-dimensional native
  // float64 array (Python code changed its view since it was held): it is
  // converted again before it is read. Runs no Python code.
  bool changed() const;
  // The held array (pending or pinned); nullptr for owned values.
  PyObject* array() const { return hold_.get(); }
  // The number of values, read from the held array while it is pending.
  std::size_t bars() const;
  // Reads the pending array: a pointer into it, or, when `copy` is set or its
  // layout cannot be read in place, a copy of its values. Runs no Python
  // code. False, with nothing raised and nothing read, when the array is no
  // longer a one-dimensional native float64 array (Python code changed its
  // view since it was held): the caller converts it again.
  bool pin(bool copy);

 private:
  Values owned_;
  const double* data_ = nullptr;
  std::size_t size_ = 0;
  PyRef hold_;
  bool pending_ = false;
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

// What a module function does with its inputs once they are converted: the
// one policy deciding, per call, whether the call copies its series and runs
// its computation without the interpreter lock (see releases_lock). A copy
// and a release pay only where the computation costs far more than one copy
// of the inputs: a light call, a short input, or a per-window sum over a
// short window reads its series in place and keeps the lock throughout.
enum class Work {
  // Little next to a copy of its inputs (one pass over the bars): series are
  // read in place and the whole call holds the interpreter lock.
  light,
  // Far more than a copy (windows recomputed per bar with divisions or
  // searches, pattern searches, strategy runs): on inputs of
  // args::kReleaseBars bars or more every series is copied into owned memory
  // before the body runs, and the body's computation runs in `unlocked`, so
  // that other Python threads run meanwhile. Shorter inputs run as light.
  heavy,
  // A few additions and multiplications per window value (weighted or
  // least-squares sums recomputed per window): heavy when the call's window
  // is at least args::kLongWindow values long, light otherwise. The window
  // is the largest integer among the converted arguments: an integer
  // parameter, or a top-level integer of the configuration, whatever Python
  // type carried it (int, NumPy integer, an object with __index__); an
  // omitted window counts as short.
  windowed,
  // Work that grows with an integer parameter as well as with the bars
  // (bars x bins): heavy on inputs of args::kReleaseBars bars or more, and
  // on shorter ones when bars x the largest int argument (as for windowed)
  // comes to args::kReleaseWork or more.
  scaled,
};

template <std::size_t N>
struct FixedString {
  char data[N]{};
  constexpr FixedString(const char (&s)[N]) { std::copy_n(s, N, data); }
  constexpr std::string_view view() const { return {data, N - 1}; }
};

// ---------------------------------------------------------------------------
// Signature texts, read at compile time. A module function's text is the
// line Python shows for it, "name(a, b, c=None)": parameters separated by
// ", ", the optional ones (None when omitted) written "=None" after the
// required ones.

namespace sig {

struct Param {
  std::string_view name;
  bool optional = false;
};

// Plain loops instead of the std::string_view members that use the
// compiler's memchr/memcmp built-ins: those are not constant expressions in
// every build (e.g. under the address sanitizer).
constexpr std::size_t find_in(std::string_view s, std::string_view what) {
  if (what.size() > s.size()) return std::string_view::npos;
  for (std::size_t i = 0; i + what.size() <= s.size(); ++i) {
    std::size_t k = 0;
    while (k < what.size() && s[i + k] == what[k]) ++k;
    if (k == what.size()) return i;
  }
  return std::string_view::npos;
}
constexpr bool same_text(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}
constexpr bool ends_in(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && same_text(s.substr(s.size() - tail.size()), tail);
}

constexpr bool is_identifier(std::string_view s) {
  if (s.empty() || (s[0] >= '0' && s[0] <= '9')) return false;
  for (char c : s) {
    if (!(c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

constexpr std::string_view name_of(std::string_view text) { return text.substr(0, find_in(text, "(")); }

// The text between the parentheses.
constexpr std::string_view list_of(std::string_view text) {
  const auto open = find_in(text, "(");
  return text.substr(open + 1, text.size() - open - 2);
}

constexpr std::size_t count_of(std::string_view text) {
  const std::string_view list = list_of(text);
  return list.empty() ? 0 : 1 + static_cast<std::size_t>(std::count(list.begin(), list.end(), ','));
}

template <std::size_t N>
constexpr std::array<Param, N> params_of(std::string_view text) {
  std::array<Param, N> out{};
  std::string_view rest = list_of(text);
  for (Param& p : out) {
    const auto comma = find_in(rest, ", ");
    std::string_view item = rest.substr(0, comma);
    p.optional = ends_in(item, "=None");
    if (p.optional) item.remove_suffix(5);
    p.name = item;
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 2);
  }
  return out;
}

// True for "name(a, b, c=None)" as described above, no parameter named twice.
constexpr bool well_formed(std::string_view text) {
  const auto open = find_in(text, "(");
  if (open == std::string_view::npos || !ends_in(text, ")") || !is_identifier(text.substr(0, open))) return false;
  std::string_view rest = list_of(text);
  if (find_in(rest, "(") != std::string_view::npos || find_in(rest, ")") != std::string_view::npos) return false;
  std::array<std::string_view, 64> seen{};
  std::size_t n = 0;
  bool optional_seen = false;
  while (!rest.empty()) {
    const auto comma = find_in(rest, ", ");
    std::string_view item = rest.substr(0, comma);
    const bool optional = ends_in(item, "=None");
    if (optional) item.remove_suffix(5);
    if (!is_identifier(item) || (optional_seen && !optional) || n == seen.size()) return false;
    for (std::size_t i = 0; i < n; ++i) {
      if (same_text(seen[i], item)) return false;
    }
    seen[n++] = item;
    optional_seen = optional_seen || optional;
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 2);
    if (rest.empty()) return false;
  }
  return true;
}

}  // namespace sig

// The parsed signature text of one module function.
template <FixedString Text>
struct SignatureText {
  static_assert(sig::well_formed(Text.view()), "malformed signature text: expected \"name(a, b, c=None)\"");
  static constexpr std::string_view text = Text.view();
  static constexpr std::string_view name = sig::name_of(text);
  static constexpr std::size_t size = sig::count_of(text);
  static constexpr std::array<sig::Param, size> params = sig::params_of<size>(text);
  static constexpr std::size_t required = static_cast<std::size_t>(
      std::count_if(params.begin(), params.end(), [](const sig::Param& p) { return !p.optional; }));
};

// ---------------------------------------------------------------------------
// Binding parameters: an argument kind together with the Python parameter
// name it is bound to,
//
//   PyObject* rsi(Arg<"closings", SeriesArg> closings, Arg<"config", OptConfig> config);
//
// An Arg is its kind (a series, an optional integer, ...) for the body. The
// binding row checks its function's parameters against the signature text
// at compile time, place by place: the same name, and "=None" exactly where
// the kind may be omitted (std::optional kinds, the configuration, the raw
// object). A parameter that must be passed although None is accepted is
// declared MustPass<"name", Kind>.

namespace args {

// Kinds that stand for an omitted argument (and for None) themselves.
template <class K>
inline constexpr bool omittable = false;
template <class T>
inline constexpr bool omittable<std::optional<T>> = true;
template <>
inline constexpr bool omittable<indicators::OptConfig> = true;

// The value of an Arg: the kind itself (class kinds) or a wrapper that reads
// as the number (scalar kinds). The default constructor is written out: a
// defaulted one would have every value of a call's arguments zero-filled
// first (value initialisation), the configuration's room for its entries
// included, before the kind's own constructor runs.
template <class K>
struct Holder : K {
  Holder() {}
  Holder(K&& value) : K(std::move(value)) {}
  K& arg_value() { return *this; }
};
template <class K>
  requires std::is_arithmetic_v<K>
struct Holder<K> {
  K value{};
  Holder() = default;
  Holder(K v) : value(v) {}
  operator K() const { return value; }
  K& arg_value() { return value; }
};
// An optional kind is held, not inherited: std::optional's converting
// constructor would take a class derived from std::optional<T> as a T
// whenever T can be made from an optional (JsonValue can), so that handing
// the argument on as std::optional<T> would wrap it instead of moving it.
template <class T>
struct Holder<std::optional<T>> {
  std::optional<T> value;
  Holder() = default;
  Holder(std::optional<T>&& v) : value(std::move(v)) {}
  std::optional<T>& arg_value() { return value; }

  operator std::optional<T>&() & { return value; }
  operator const std::optional<T>&() const& { return value; }
  operator std::optional<T>&&() && { return std::move(value); }

  bool has_value() const { return value.has_value(); }
  explicit operator bool() const { return value.has_value(); }
  T& operator*() & { return *value; }
  const T& operator*() const& { return *value; }
  T&& operator*() && { return *std::move(value); }
  T* operator->() { return &*value; }
  const T* operator->() const { return &*value; }
  template <class U>
  T value_or(U&& fallback) const& {
    return value.value_or(std::forward<U>(fallback));
  }
};

}  // namespace args

template <FixedString Name, class K, bool Required = !args::omittable<K>>
struct Arg : args::Holder<K> {
  static_assert(Required || args::omittable<K>, "a kind that needs a value cannot be an optional parameter");
  using kind = K;
  static constexpr std::string_view name = Name.view();
  static constexpr bool required = Required;
  using args::Holder<K>::Holder;
  Arg() {}  // written out, as Holder's
};

// A parameter of an omittable kind that the caller must still pass
// (positionally or by keyword); None is accepted as for Arg.
template <FixedString Name, class K>
using MustPass = Arg<Name, K, true>;

namespace args {

// Inputs shorter than this many bars never release the lock: the release
// and the copies would cost more than the other threads gain (a heavy
// computation of a few thousand bars takes well under a millisecond).
inline constexpr std::size_t kReleaseBars = std::size_t{1} << 12;
// The shortest window for which a Work::windowed call releases the lock.
inline constexpr std::uint64_t kLongWindow = 64;
// The least bars x parameter for which a Work::scaled call on fewer than
// kReleaseBars bars releases the lock.
inline constexpr std::uint64_t kReleaseWork = kReleaseBars * kLongWindow;

#ifdef VELMORA_LOCK_TIMING
// CPU time of the calling thread, and the part of it spent in `unlocked`.
std::uint64_t thread_cpu_ns() noexcept;
inline thread_local std::uint64_t unlocked_cpu_ns = 0;
// Wall-clock time, and the part of it the calling thread spent waiting to
// take the lock back, and how many times it took it back.
std::uint64_t wall_ns() noexcept;
inline thread_local std::uint64_t lock_wait_ns = 0;
inline thread_local std::uint64_t lock_takes = 0;
#endif

// The interpreter lock released for the life of the object and taken back
// when it ends (also by an exception). Built with VELMORA_LOCK_TIMING
// defined, the thread's CPU time spent meanwhile, the wall-clock time it
// then waits for the lock and the times it takes it back are summed per
// thread (see lock_timing.cpp), so that a benchmark can tell the part of a
// call that holds the lock and what the lock's hand-overs cost it.
class LockReleased {
 public:
  LockReleased() {
    ++probes::lock_releases;
    lock_state::current = lock_state::Lock::released;
  }
  ~LockReleased() {
    lock_state::current = lock_state::Lock::owned;
#ifdef VELMORA_LOCK_TIMING
    unlocked_cpu_ns += thread_cpu_ns() - start_;
    const std::uint64_t asked = wall_ns();
    PyEval_RestoreThread(state_);
    lock_wait_ns += wall_ns() - asked;
    ++lock_takes;
#else
    PyEval_RestoreThread(state_);
#endif
  }
  LockReleased(const LockReleased&) = delete;
  LockReleased& operator=(const LockReleased&) = delete;

 private:
  PyThreadState* state_ = PyEval_SaveThread();
#ifdef VELMORA_LOCK_TIMING
  std::uint64_t start_ = thread_cpu_ns();
#endif
};

}  // namespace args

// Runs f, a computation over owned data that touches no Python object,
// without the interpreter lock when the calling module function's call
// releases it (releases_lock; its inputs are then owned copies); with the
// lock otherwise. The lock
// is taken back before anything else happens, also when f throws
// (args::LockReleased).
template <class F>
auto unlocked(F&& f) -> decltype(f()) {
  if (lock_state::current != lock_state::Lock::owned) return f();
  args::LockReleased released;
  return f();
}

namespace args {

PyResult<SeriesArg> to_series(PyObject* object);
PyResult<Matrix> to_matrix(PyObject* object);
PyResult<U32> to_u32(PyObject* object);
PyResult<F64> to_f64(PyObject* object);
PyResult<Text> to_text(PyObject* object);
PyResult<Json> to_json(PyObject* object);
PyResult<Records> to_records(PyObject* object);

// A series holding `value` itself when it is a one-dimensional native
// float64 ndarray, of any class (SeriesArg::held); nullopt for any other
// object. Runs no Python code.
std::optional<SeriesArg> hold_float64(PyObject* value);
// The most conversions of held arrays that Python code has changed (step 3
// of convert_slots) one call makes before it gives up with TypeError
// "array changed while being converted".
inline constexpr std::size_t kMaxReconversions = 16;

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

// The conversion of a Python argument (nullptr when omitted) to a kind.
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
  static std::uint64_t largest_int(const std::optional<T>& v)
    requires requires(const T& t) { Kind<T>::largest_int(t); }
  {
    return v ? Kind<T>::largest_int(*v) : 0;
  }
};
// Converts a series whose held array Python code has changed (changed())
// again from the array as it is now: 1 when it did, 0 when the series is
// unchanged, -1 with the exception set. The conversion may run Python code.
int reconvert_series(SeriesArg& s);

template <> struct Kind<SeriesArg> {
  // A one-dimensional float64 array (or the float64 array NumPy makes of the
  // argument) is held, not read; any other object is converted into owned
  // values.
  static PyResult<SeriesArg> convert(PyObject* o) { return to_series(o ? o : Py_None); }
  static std::size_t bars(const SeriesArg& s) { return s.bars(); }
  static int recheck(SeriesArg& s) { return reconvert_series(s); }
  static bool pin(SeriesArg& s, bool owned) { return s.pin(owned); }
};
// Declared only: the dispatcher reads the held array of a SeriesArg
// parameter, not of one wrapped in another kind.
template <> struct Kind<std::optional<SeriesArg>>;
template <> struct Kind<Matrix> { static PyResult<Matrix> convert(PyObject* o) { return to_matrix(o ? o : Py_None); } };
template <> struct Kind<U32> {
  static PyResult<U32> convert(PyObject* o) { return to_u32(o ? o : Py_None); }
  static std::uint64_t largest_int(U32 v) { return v; }
};
template <> struct Kind<F64> { static PyResult<F64> convert(PyObject* o) { return to_f64(o ? o : Py_None); } };
template <> struct Kind<Text> { static PyResult<Text> convert(PyObject* o) { return to_text(o ? o : Py_None); } };
template <> struct Kind<Json> { static PyResult<Json> convert(PyObject* o) { return to_json(o ? o : Py_None); } };
template <> struct Kind<Records> { static PyResult<Records> convert(PyObject* o) { return to_records(o ? o : Py_None); } };

// The largest non-negative integer of a JSON value: the value itself, or the
// largest top-level member of an object; 0 when there is none.
std::uint64_t largest_int_of(const JsonValue& value);

// What the dispatcher does with one argument kind, without knowing its type.
struct KindOps {
  // Converts the argument into the value at `out` (a K); false with the
  // exception set. May run Python code; reads no array it holds.
  bool (*convert)(PyObject* object, void* out);
  // The bars of a converted value, for the release decision; nullptr for the
  // kinds that hold none (numbers, texts, the configuration, and the kinds
  // of light functions only).
  std::size_t (*bars)(const void* value);
  // The largest integer of a converted value (a window, bins, a lookback),
  // for the release decision; nullptr for the kinds that hold none.
  std::uint64_t (*largest_int)(const void* value);
  // Kinds that hold arrays (series, and values made of series): converts
  // again what Python code has changed of the held arrays since they were
  // held (1; 0 when nothing changed; -1 with the exception set), which can
  // run Python code (Kind<K>::recheck); nullptr for the other kinds.
  int (*recheck)(void* value);
  // Reads the held arrays (SeriesArg::pin), copies when `owned` as the kind
  // decides; runs no Python code; false only when a held array is not
  // holdable, which the recheck rules out. nullptr for the other kinds.
  bool (*pin)(void* value, bool owned);
  // Converted after every other argument of the call, its failures raised
  // without the note (Kind<K>::convert_last: the input of run_strategy,
  // whose configuration is converted first and whose messages name it).
  bool last;
};

// A kind may convert straight into the value (`convert_to`) instead of
// answering one that is then moved there.
template <class K>
bool convert_into(PyObject* object, void* out) {
  if constexpr (requires(K& value) { Kind<K>::convert_to(object, value); }) {
    return Kind<K>::convert_to(object, *static_cast<K*>(out));
  } else {
    auto r = Kind<K>::convert(object);
    if (!r) return false;
    *static_cast<K*>(out) = std::move(*r);
    return true;
  }
}

template <class K>
std::size_t bars_into(const void* value) {
  return Kind<K>::bars(*static_cast<const K*>(value));
}
template <class K>
std::uint64_t largest_int_into(const void* value) {
  return Kind<K>::largest_int(*static_cast<const K*>(value));
}
template <class K>
constexpr std::size_t (*bars_op())(const void*) {
  if constexpr (requires(const K& value) { Kind<K>::bars(value); }) {
    return &bars_into<K>;
  } else {
    return nullptr;
  }
}
template <class K>
constexpr std::uint64_t (*largest_int_op())(const void*) {
  if constexpr (requires(const K& value) { Kind<K>::largest_int(value); }) {
    return &largest_int_into<K>;
  } else {
    return nullptr;
  }
}
template <class K>
int recheck_into(void* value) {
  return Kind<K>::recheck(*static_cast<K*>(value));
}
template <class K>
bool pin_into(void* value, bool owned) {
  return Kind<K>::pin(*static_cast<K*>(value), owned);
}
template <class K>
constexpr bool holds_arrays() {
  return requires(K& value) { Kind<K>::recheck(value); Kind<K>::pin(value, true); };
}
template <class K>
constexpr bool converted_last() {
  if constexpr (requires { Kind<K>::convert_last; }) {
    return Kind<K>::convert_last;
  } else {
    return false;
  }
}

template <class K>
constexpr int (*recheck_op())(void*) {
  if constexpr (holds_arrays<K>()) {
    return &recheck_into<K>;
  } else {
    return nullptr;
  }
}
template <class K>
constexpr bool (*pin_op())(void*, bool) {
  if constexpr (holds_arrays<K>()) {
    return &pin_into<K>;
  } else {
    return nullptr;
  }
}

template <class K>
inline constexpr KindOps kind_ops{&convert_into<K>, bars_op<K>(),   largest_int_op<K>(),
                                  recheck_op<K>(),   pin_op<K>(), converted_last<K>()};

// The most parameters a module function may have.
inline constexpr std::size_t kMaxParams = 16;

// One module function with parameters, as the dispatcher runs it.
struct CallPlan {
  std::string_view name;
  const std::string_view* params;  // names, in order
  const KindOps* const* kinds;     // one per parameter
  std::size_t size;
  std::size_t required;            // the first `required` parameters must be passed
  Work work;
  // Converts the matched arguments (through convert_slots) and runs the body.
  PyObject* (*call)(const CallPlan& plan, PyObject** slots);
};

// The entry behind every module function with parameters, called by the
// fast convention (the positional arguments, then the keyword arguments
// named by `kwnames`, in one array): matches the arguments to slots by
// position and keyword (TypeError as CPython words it), then runs
// plan.call; no C++ exception leaves it.
PyObject* dispatch(const CallPlan& plan, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) noexcept;

// True when the call of `plan`, with these converted arguments, copies its
// series and computes without the lock, by the policy of Work: never for
// light functions; for heavy ones when the longest input holds kReleaseBars
// bars or more; for windowed ones when moreover the window (the largest
// integer argument) is kLongWindow or longer; for scaled ones as for heavy
// ones, or when the bars times the window come to kReleaseWork. Decided from
// converted values, so the Python type that carried a number or a series
// does not matter. Runs no Python code of its own.
bool releases_lock(const CallPlan& plan, void* const* out);

// The argument road of every call, in one place:
//   1. every slot is converted, in parameter order (a kind that asks for it
//      after the others), into the value at out[i] (note "while processing
//      '{name}'" on failure, whatever the exception: a caller's own
//      exception, a KeyboardInterrupt say, is raised as it came). Arrays are
//      only held, no pointer into them taken (SeriesArg): whatever Python
//      code a conversion runs cannot reach memory this call reads, and
//      every reader takes a reference to (or copies into C++ values) each
//      item it reads before anything that can run Python code;
//   2. the call's policy is decided from the converted values (`owned`:
//      releases_lock);
//   3. a held array that Python code has meanwhile turned into something
//      else (another dtype, shape or byte order) is converted again, and the
//      check starts over, since that conversion can run Python code too;
//      after kMaxReconversions such conversions the call gives up with
//      TypeError;
//   4. last, every held array is read (SeriesArg::pin): a pointer into it,
//      or, when `owned`, a copy. From here until the body's last read of a
//      series no Python code runs: the body converts nothing, and the only
//      Python objects it makes before its computation are exact ndarrays for
//      its results, which run no Python code when made.
// The references taken in step 1 are kept until the values are destroyed,
// after the body returns.
bool convert_slots(const CallPlan& plan, PyObject** slots, void* const* out, bool& owned);

template <class F>
struct FnTraits;
template <class R, class... A>
struct FnTraits<R (*)(A...)> {
  using Args = std::tuple<std::decay_t<A>...>;
  static constexpr std::size_t arity = sizeof...(A);
};

// The lock state (lock_state::current) of one call's body: `owned` when the
// call releases the lock (releases_lock), `held` otherwise; the outer value
// comes back when the body returns. A body can start the collector once its
// computation is over (the dict of a record result), and a module function
// that a gc callback calls then runs as its own call: it never inherits the
// outer call's owned inputs.
class WorkScope {
 public:
  explicit WorkScope(bool owned) {
    lock_state::current = owned ? lock_state::Lock::owned : lock_state::Lock::held;
  }
  ~WorkScope() { lock_state::current = outer_; }
  WorkScope(const WorkScope&) = delete;
  WorkScope& operator=(const WorkScope&) = delete;

 private:
  lock_state::Lock outer_ = lock_state::current;
};

template <class A>
inline constexpr bool is_arg = false;
template <FixedString Name, class K, bool Required>
inline constexpr bool is_arg<Arg<Name, K, Required>> = true;

// One parameter of the binding against the same place of the text.
template <FixedString Text, class A, std::size_t I>
consteval bool parameter_matches() {
  static_assert(is_arg<A>, "a binding's parameters are declared Arg<\"name\", Kind>");
  if constexpr (is_arg<A>) {
    constexpr sig::Param param = SignatureText<Text>::params[I];
    static_assert(sig::same_text(param.name, A::name),
                  "the binding's parameter has another name than the signature text gives");
    static_assert(param.optional || A::required,
                  "the signature text requires a parameter whose kind may be omitted: write it \"=None\" or "
                  "declare it MustPass<...>");
    static_assert(!param.optional || !A::required,
                  "the signature text writes \"=None\" for a parameter that must be passed");
  }
  return true;  // the assertions above are the check
}

template <FixedString Text, auto Fn, std::size_t... I>
consteval bool binding_matches(std::index_sequence<I...>) {
  using Args = typename FnTraits<decltype(Fn)>::Args;
  return (parameter_matches<Text, std::tuple_element_t<I, Args>, I>() && ...);
}

// A binding `Fn` under the signature text `Text`, checked at compile time.
template <FixedString Text, auto Fn, Work W>
struct Bound {
  using Sig = SignatureText<Text>;
  using Traits = FnTraits<decltype(Fn)>;
  static_assert(Traits::arity == Sig::size, "the signature text and the binding differ in the number of parameters");
  static_assert(Sig::size <= kMaxParams, "too many parameters for one module function");
  static_assert(Traits::arity != Sig::size || binding_matches<Text, Fn>(std::make_index_sequence<Sig::size>{}));

  static constexpr auto names = [] {
    std::array<std::string_view, Sig::size> out{};
    for (std::size_t i = 0; i < Sig::size; ++i) out[i] = Sig::params[i].name;
    return out;
  }();

  template <std::size_t... I>
  static constexpr auto kinds_of(std::index_sequence<I...>) {
    return std::array<const KindOps*, sizeof...(I)>{
        &kind_ops<typename std::tuple_element_t<I, typename Traits::Args>::kind>...};
  }
  static constexpr auto kinds = kinds_of(std::make_index_sequence<Sig::size>{});

  template <std::size_t... I>
  static PyObject* call_with(const CallPlan& plan, PyObject** slots, std::index_sequence<I...>) {
    typename Traits::Args values;
    void* const out[] = {static_cast<void*>(&std::get<I>(values).arg_value())...};
    bool owned = false;
    if (!convert_slots(plan, slots, out, owned)) return nullptr;
    WorkScope scope(owned);
    return Fn(std::move(std::get<I>(values))...);
  }
  static PyObject* call(const CallPlan& plan, PyObject** slots) {
    return call_with(plan, slots, std::make_index_sequence<Sig::size>{});
  }

  static constexpr CallPlan plan{Sig::name, names.data(), kinds.data(), Sig::size, Sig::required, W, &call};

  static PyObject* entry(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return dispatch(plan, args, nargs, kwnames);
  }
  static PyObject* noargs_entry(PyObject*, PyObject*) {
    return guarded([] { return Fn(); });
  }
};

}  // namespace args

// One module function as a family file provides it.
struct Binding {
  std::string_view name;       // "rsi"
  std::string_view signature;  // "rsi(closings, config=None)"
  std::string_view doc;        // the text after the signature in __doc__
  PyCFunction function;
  int flags;
};

// One row of a family's table: the module function with the signature text
// `Text`, its body `Fn` (parameters checked against the text), whether the
// body's computation is heavy enough to run without the lock, and its
// documentation.
template <FixedString Text, auto Fn, Work W = Work::light>
inline Binding bind(std::string_view doc = {}) {
  using B = args::Bound<Text, Fn, W>;
  if constexpr (B::Sig::size == 0) {
    return Binding{B::Sig::name, B::Sig::text, doc, &B::noargs_entry, METH_NOARGS | METH_STATIC};
  } else {
    return Binding{B::Sig::name, B::Sig::text, doc,
                   reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&B::entry)),
                   METH_FASTCALL | METH_KEYWORDS | METH_STATIC};
  }
}

}  // namespace velmora
