/*
 * Instantiates the field table of TFocuserOptions from the header's row list.
 */
#include "base/options/TFocuserOptions.h"

namespace ov {

OV_DEFINE_OPTIONS_FIELDS(TFocuserOptions, OV_FOCUSER_OPTIONS_FIELDS)

} // namespace ov
