/*
 * Expands the autofocus rows into the definitions behind TAutofocusOptions::Fields().
 */
#include "base/options/TAutofocusOptions.h"

namespace ov {

OV_DEFINE_OPTIONS_FIELDS(TAutofocusOptions, OV_AUTOFOCUS_OPTIONS_FIELDS)

} // namespace ov
