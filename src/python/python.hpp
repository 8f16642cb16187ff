// The only place that pulls in the CPython and NumPy headers.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#ifndef VELMORA_NUMPY_OWNER
#define NO_IMPORT_ARRAY
#endif
#define PY_ARRAY_UNIQUE_SYMBOL velmora_ARRAY_API
#include <numpy/arrayobject.h>

#ifdef VELMORA_CHECK_LOCK
#include <cstdio>
#include <cstdlib>
#endif

namespace velmora {

// The one record of what the calling thread's module call may do with the
// interpreter lock: `held`, the lock is held and the call reads its inputs
// in place (every call outside a module function's body, and every light
// call); `owned`, the body of a call whose inputs are owned copies runs, so
// its computation may release the lock (args::WorkScope sets it for one
// call's body and restores the outer value after it); `released`, a
// computation of such a call runs without the lock (args::LockReleased): no
// Python object may be touched.
namespace lock_state {
enum class Lock : unsigned char { held, owned, released };
inline thread_local Lock current = Lock::held;
}  // namespace lock_state

// A build with VELMORA_CHECK_LOCK defined (scripts/sanitize.sh) stops the
// process at once where the binding layer touches a Python object without
// the interpreter lock (every PyRef that holds an object, and the
// conversions to and from Python values, check); other builds check
// nothing.
inline void require_lock() {
#ifdef VELMORA_CHECK_LOCK
  if (lock_state::current == lock_state::Lock::released) {
    std::fputs("velmora: a Python object touched without the interpreter lock\n", stderr);
    std::abort();
  }
#endif
}

// A new reference that is released when it leaves scope.
class PyRef {
 public:
  PyRef() = default;
  explicit PyRef(PyObject* o) : o_(o) {
    if (o_ != nullptr) require_lock();
  }
  PyRef(const PyRef&) = delete;
  PyRef& operator=(const PyRef&) = delete;
  PyRef(PyRef&& other) noexcept : o_(other.release()) {}
  PyRef& operator=(PyRef&& other) noexcept {
    if (this != &other) {
      if (o_ != nullptr) {
        require_lock();
        Py_DECREF(o_);
      }
      o_ = other.release();
    }
    return *this;
  }
  ~PyRef() {
    if (o_ != nullptr) {
      require_lock();
      Py_DECREF(o_);
    }
  }

  PyObject* get() const { return o_; }
  PyObject* release() {
    PyObject* o = o_;
    o_ = nullptr;
    return o;
  }
  explicit operator bool() const { return o_ != nullptr; }

 private:
  PyObject* o_ = nullptr;
};

// Makes NumPy's C interface available; false (with an exception set) when it
// cannot be loaded. Loaded once per process; every later call is one test.
namespace numpy_state {
inline bool loaded = false;  // set under the interpreter lock
bool load();
}  // namespace numpy_state
inline bool ensure_numpy() { return numpy_state::loaded || numpy_state::load(); }
// True for NumPy arrays (and subclasses); false when NumPy is unavailable.
bool is_ndarray(PyObject* object);

}  // namespace velmora
