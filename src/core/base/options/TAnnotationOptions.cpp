/*
 * Builds the table through which the generic ini reader and writer reach the annotation settings.
 */
#include "base/options/TAnnotationOptions.h"

namespace ov {

OV_DEFINE_OPTIONS_FIELDS(TAnnotationOptions, OV_ANNOTATION_OPTIONS_FIELDS)

} // namespace ov
