// Entry point of the Node.js add-on.
#include <node_api.h>

extern "C" NAPI_MODULE_EXPORT napi_value napi_register_module_v1(napi_env env, napi_value exports) {
  (void)env;
  return exports;
}
