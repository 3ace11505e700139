/*
 * Instantiates the field table of TDemosaicOptions from the header's row list.
 */
#include "base/options/TDemosaicOptions.h"

namespace ov {

OV_DEFINE_OPTIONS_FIELDS(TDemosaicOptions, OV_DEMOSAIC_OPTIONS_FIELDS)

} // namespace ov
