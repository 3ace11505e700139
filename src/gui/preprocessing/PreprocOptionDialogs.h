#pragma once

#include <string>

class QWidget;

namespace ov {

// The RGB demosaic dialog as the preprocessing window opens it when "Demosaic
// RGB" is switched on by hand: in its preprocessing mode, offering
// SampleFile (none when empty) to open for the preview, centred on Owner.
// True when it closes with OK. (DemosaicRGBByHand takes it as its dialog.)
bool ShowPreprocDemosaicDialog(const std::string& sampleFile, QWidget* owner);

} // namespace ov
