/*
 * Supplies the field table of the raw-file settings from their row list.
 */
#include "base/options/TRawOptions.h"

namespace ov {

OV_DEFINE_OPTIONS_FIELDS(TRawOptions, OV_RAW_OPTIONS_FIELDS)

} // namespace ov
