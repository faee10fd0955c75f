#include "format/encoded_map.h"

namespace vornik {

HeldMap HeldMap::deepCopy() const { return HeldMap{map.deepCopy(), encoded}; }

}  // namespace vornik
