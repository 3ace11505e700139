/*
 * Expands the automatic-centring rows into the definitions behind TAutocenterOptions::Fields().
 */
#include "base/options/TAutocenterOptions.h"

namespace ov {

OV_DEFINE_OPTIONS_FIELDS(TAutocenterOptions, OV_AUTOCENTER_OPTIONS_FIELDS)

} // namespace ov
