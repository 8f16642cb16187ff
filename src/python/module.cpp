// Module definition: the method records in module order (module_order.hpp)
// and module execution.
#include <string_view>
#include <string>
#include <unordered_map>
#include <vector>

#include "python/args.hpp"
#include "python/families.hpp"
#include "python/module_order.hpp"

namespace velmora {

// Checked here alone rather than in module_order.hpp (see there).
static_assert(order::names_unique(), "a module function is named twice in the module order");

namespace {

// The method records in module order, built once and kept for the life of
// the process. Each family table is checked against the module order when
// it compiles (order::table); what is left to go wrong here is a family
// missing from families::all(), reported as the reason the table cannot be
// built.
struct MethodTable {
  std::vector<PyMethodDef> defs;
  std::string error;
};

const MethodTable& method_table() {
  static const auto* table = [] {
    auto* out = new MethodTable();
    std::unordered_map<std::string_view, const Binding*> provided;
    for (auto family : families::all()) {
      for (const Binding& b : family()) {
        if (!provided.emplace(b.name, &b).second && out->error.empty()) {
          out->error = "module function " + std::string(b.name) + " is bound twice";
        }
      }
    }
    static std::vector<std::string> texts;
    texts.reserve(order::kModuleOrder.size() * 2);
    out->defs.reserve(order::kModuleOrder.size() + 1);
    for (const order::Entry& entry : order::kModuleOrder) {
      const std::string_view name = entry.name;
      const auto it = provided.find(name);
      if (it == provided.end()) {
        if (out->error.empty()) out->error = "no binding for module function " + std::string(name);
        continue;
      }
      const Binding& b = *it->second;
      provided.erase(it);
      texts.emplace_back(b.name);
      const char* ml_name = texts.back().c_str();
      texts.emplace_back(std::string(b.signature) + "\n--\n\n" + std::string(b.doc));
      out->defs.push_back(PyMethodDef{ml_name, b.function, b.flags, texts.back().c_str()});
    }
    if (!provided.empty() && out->error.empty()) {
      out->error = "module function " + std::string(provided.begin()->first) + " is not in the module order";
    }
    out->defs.push_back(PyMethodDef{nullptr, nullptr, 0, nullptr});
    return out;
  }();
  return *table;
}

int populate(PyObject* module) {
  const MethodTable& table = method_table();
  if (!table.error.empty()) {
    PyErr_SetString(PyExc_SystemError, table.error.c_str());
    return -1;
  }
  const auto& defs = table.defs;
  for (std::size_t i = 0; i + 1 < defs.size(); ++i) {
    PyRef fn(PyCMethod_New(const_cast<PyMethodDef*>(&defs[i]), nullptr, nullptr, nullptr));
    if (!fn) return -1;
    PyRef name(PyObject_GetAttrString(fn.get(), "__name__"));
    if (!name) return -1;
    if (!PyUnicode_Check(name.get())) {
      PyErr_SetString(PyExc_TypeError, "function name is not a str");
      return -1;
    }
    PyRef all(PyObject_GetAttrString(module, "__all__"));
    if (!all) {
      if (!PyErr_ExceptionMatches(PyExc_AttributeError)) return -1;
      PyErr_Clear();
      all = PyRef(PyList_New(0));
      if (!all || PyObject_SetAttrString(module, "__all__", all.get()) < 0) return -1;
    }
    if (!PyList_Check(all.get())) {
      PyErr_SetString(PyExc_TypeError, "__all__ is not a list");
      return -1;
    }
    if (PyList_Append(all.get(), name.get()) < 0) return -1;
    if (PyObject_SetAttr(module, name.get(), fn.get()) < 0) return -1;
  }
  return 0;
}

int exec_module(PyObject* module) {
  if (!PyModule_Check(module)) {
    PyErr_SetString(PyExc_TypeError, "the object is not a module instance");
    return -1;
  }
  return args::guarded([&]() -> PyObject* { return populate(module) == 0 ? Py_None : nullptr; }) ? 0 : -1;
}

PyModuleDef_Slot kSlots[] = {
    {Py_mod_exec, reinterpret_cast<void*>(&exec_module)},
    {0, nullptr},
};

PyModuleDef kModule = {
    PyModuleDef_HEAD_INIT, "velmora", "", 0, nullptr, kSlots, nullptr, nullptr, nullptr,
};

}  // namespace

}  // namespace velmora

extern "C" __attribute__((visibility("default"))) PyObject* PyInit_velmora() {
  return PyModuleDef_Init(&velmora::kModule);
}
