/*
 * Builds the table through which the generic ini reader and writer reach the star-alignment
 * settings.
 */
#include "base/options/TAlignOptions.h"

namespace ov {

// The table is a static constexpr array inside Fields(), so the returned span stays valid for the
// whole run.
OV_DEFINE_OPTIONS_FIELDS(TAlignOptions, OV_ALIGN_OPTIONS_FIELDS)

} // namespace ov
