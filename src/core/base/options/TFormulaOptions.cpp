/*
 * Builds the field tables of both formula classes from their row lists.
 */
#include "base/options/TFormulaOptions.h"

namespace ov {

OV_DEFINE_OPTIONS_FIELDS(TFormulaOptions, OV_FORMULA_OPTIONS_FIELDS)
OV_DEFINE_OPTIONS_FIELDS(TMaskFormulaOptions, OV_MASK_FORMULA_OPTIONS_FIELDS)

} // namespace ov
