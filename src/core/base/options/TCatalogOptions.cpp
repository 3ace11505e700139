/*
 * Instantiates the field table of TCatalogOptions from the header's row list.
 */
#include "base/options/TCatalogOptions.h"

namespace ov {

OV_DEFINE_OPTIONS_FIELDS(TCatalogOptions, OV_CATALOG_OPTIONS_FIELDS)

} // namespace ov
