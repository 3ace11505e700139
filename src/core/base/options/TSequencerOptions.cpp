/*
 * Supplies the field table of the sequencer settings from their row list.
 */
#include "base/options/TSequencerOptions.h"

namespace ov {

OV_DEFINE_OPTIONS_FIELDS(TSequencerOptions, OV_SEQUENCER_OPTIONS_FIELDS)

} // namespace ov
