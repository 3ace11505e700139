/*
 * Supplies the field table of the safety monitor settings from their row list.
 */
#include "base/options/TSafetyMonitorOptions.h"

namespace ov {

OV_DEFINE_OPTIONS_FIELDS(TSafetyMonitorOptions, OV_SAFETY_MONITOR_OPTIONS_FIELDS)

} // namespace ov
