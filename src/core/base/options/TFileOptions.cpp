/*
 * Instantiates the field table of TFileOptions from the header's row list.
 */
#include "base/options/TFileOptions.h"

namespace ov {

OV_DEFINE_OPTIONS_FIELDS(TFileOptions, OV_FILE_OPTIONS_FIELDS)

} // namespace ov
