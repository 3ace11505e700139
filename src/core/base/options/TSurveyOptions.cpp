/*
 * Applies the field definition macro to the list kept in the header.
 */
#include "base/options/TSurveyOptions.h"

namespace ov {

OV_DEFINE_OPTIONS_FIELDS(TSurveyOptions, OV_SURVEY_OPTIONS_FIELDS)

} // namespace ov
