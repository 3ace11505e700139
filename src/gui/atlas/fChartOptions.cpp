/*
 * Opens the atlas options dialog modally, if there is one.
 */
#include "atlas/fChart.h"
#include "atlas/fOptionsChart.h"

namespace ov {

void TFormChart::ButPrefClick()
{
    if (TFormOptionsChart* options = FormOptionsChart()) options->ShowModal();
}

} // namespace ov
