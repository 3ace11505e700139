#pragma once

class QImage;

namespace ov {

class TAstroDocument;

// The commands of a histogram view's menu that both the stretch dialog and
// the histogram window offer. Those that change the display return true
// when they did; the caller then refreshes its views its own way.

// A ".trf" file's levels, type and curve into the document's display.
bool OpenTransferFunctionInto(TAstroDocument& document);
void SaveTransferFunctionOf(const TAstroDocument& document);
// The display of another image the user picks.
bool CopyTransferFunctionInto(TAstroDocument& document);
void SaveHistogramTextOf(const TAstroDocument& document);
// The histogram picture on a cleared clipboard.
void CopyHistogramPicture(const QImage& bitmap);

} // namespace ov
