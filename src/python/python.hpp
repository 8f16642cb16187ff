// The only place that pulls in the CPython and NumPy headers.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#ifndef VELMORA_NUMPY_OWNER
#define NO_IMPORT_ARRAY
#endif
#define PY_ARRAY_UNIQUE_SYMBOL velmora_ARRAY_API
#include <numpy/arrayobject.h>

namespace velmora {

// A new reference that is released when it leaves scope.
class PyRef {
 public:
  PyRef() = default;
  explicit PyRef(PyObject* o) : o_(o) {}
  PyRef(const PyRef&) = delete;
  PyRef& operator=(const PyRef&) = delete;
  PyRef(PyRef&& other) noexcept : o_(other.release()) {}
  PyRef& operator=(PyRef&& other) noexcept {
    if (this != &other) {
      Py_XDECREF(o_);
      o_ = other.release();
    }
    return *this;
  }
  ~PyRef() { Py_XDECREF(o_); }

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
