/*
 * Instantiates the field table of TDomeOptions from the header's row list.
 */
#include "base/options/TDomeOptions.h"

namespace ov {

OV_DEFINE_OPTIONS_FIELDS(TDomeOptions, OV_DOME_OPTIONS_FIELDS)

} // namespace ov
