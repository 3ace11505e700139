/*
 * Supplies the field table of the preprocessing settings from their row list.
 */
#include "base/options/TPreprocessingOptions.h"

namespace ov {

OV_DEFINE_OPTIONS_FIELDS(TPreprocessingOptions, OV_PREPROCESSING_OPTIONS_FIELDS)

} // namespace ov
