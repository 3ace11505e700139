/*
 * Instantiates the field table of TDslrOptions from the header's row list.
 */
#include "base/options/TDslrOptions.h"

namespace ov {

OV_DEFINE_OPTIONS_FIELDS(TDslrOptions, OV_DSLR_OPTIONS_FIELDS)

} // namespace ov
