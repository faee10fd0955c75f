// The add-on imports Node-API's functions from "node.exe" through a delay-load
// import library (made from node-api-headers' def/node_api.def), and binds
// that import here, on the first call, to the executable that is running:
// Windows' loader would otherwise look for a file named node.exe, which a
// renamed or embedding executable is not (the load fails with "Module not
// found").

#include <windows.h>
// windows.h first: delayimp.h uses its types.
#include <delayimp.h>

#include <cstring>

namespace {

FARPROC WINAPI bindNodeToRunningExecutable(unsigned notification, PDelayLoadInfo info) {
  if (notification != dliNotePreLoadLibrary || _stricmp(info->szDll, "node.exe") != 0) return nullptr;
  return reinterpret_cast<FARPROC>(GetModuleHandleW(nullptr));
}

}  // namespace

// The delay-load helper asks this hook before it loads a DLL.
extern "C" PfnDliHook __pfnDliNotifyHook2 = bindNodeToRunningExecutable;
