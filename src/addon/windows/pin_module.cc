// Keeps the add-on's DLL loaded until the process ends. Node.js unloads an
// add-on when the last environment that loaded it ends; when only worker
// threads had loaded it, that happens as the process exits, before the cleanup
// of the threads that ran its code (the pool's, the thread-local parsers), and
// the exit hangs. A DLL pinned when it loads is never unloaded.

#include <windows.h>

namespace {

void pinThisModule() noexcept {
  HMODULE self = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                     reinterpret_cast<LPCWSTR>(&pinThisModule), &self);
}

// Runs when the DLL loads, before Node.js registers the module.
const int pinned = (pinThisModule(), 0);

}  // namespace
