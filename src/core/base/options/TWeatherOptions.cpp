/*
 * Applies the field definition macro to the list kept in the header.
 */
#include "base/options/TWeatherOptions.h"

namespace ov {

OV_DEFINE_OPTIONS_FIELDS(TWeatherOptions, OV_WEATHER_OPTIONS_FIELDS)

} // namespace ov
