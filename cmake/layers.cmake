# The layers of src/, each one library, which include one another downwards
# only:
#   base <- model <- format <- merge <- addon
# vornik_base, vornik_model, vornik_format, vornik_merge, and the add-on
# module (src/addon/CMakeLists.txt).
#
# A layer's headers are reached only through an include root of its own that
# the build makes: build/layers/<layer>, which holds nothing but a link
# <layer> to src/<layer>. Each library takes its own root and exports it,
# with the roots of the layers below, to the libraries that link it; no
# target is given src/ itself. So `#include "format/x.h"` in a file of the
# model does not resolve, and an include against the direction fails to
# build.

# vornik_layer_root(LAYER): makes LAYER's include root and sets
# VORNIK_<LAYER>_ROOT to it in the caller's scope.
function(vornik_layer_root layer)
  set(root ${PROJECT_BINARY_DIR}/layers/${layer})
  file(MAKE_DIRECTORY ${root})
  # Made again at every configuration, so that it follows a source tree that
  # moved.
  file(REMOVE ${root}/${layer})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${layer} ${root}/${layer} SYMBOLIC)
  string(TOUPPER ${layer} name)
  set(VORNIK_${name}_ROOT ${root} PARENT_SCOPE)
endfunction()
