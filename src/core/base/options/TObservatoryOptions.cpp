#include "base/options/TObservatoryOptions.h"

namespace ov {

OV_DEFINE_OPTIONS_FIELDS(TObservatoryOptions, OV_OBSERVATORY_OPTIONS_FIELDS)

} // namespace ov
