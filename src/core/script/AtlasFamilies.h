#pragma once

#include "script/BuiltinRegistry.h"

namespace ov {

// The atlas functions of scripts (atlas.*): open, point and date the star
// atlas, turn it into an image, read its stars and objects.
extern const TBuiltinFamily kAtlasFunctions;

} // namespace ov
