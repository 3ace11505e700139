/*
 * Instantiates the field table of TFilterWheelOptions from the header's row list.
 */
#include "base/options/TFilterWheelOptions.h"

namespace ov {

OV_DEFINE_OPTIONS_FIELDS(TFilterWheelOptions, OV_FILTER_WHEEL_OPTIONS_FIELDS)

} // namespace ov
