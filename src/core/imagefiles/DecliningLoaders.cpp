// The loader of the formats this build does not read yet: it keeps its slot
// in the table and declines every file (sets no status bit), so the
// dispatcher goes on to the next slot as it does for a file that is not a
// loader's format.

#include "imagefiles/ImaFiles.h"

namespace ov {

void LoadDSLRRaw(const std::string&, int32_t, vcl::TBitmap*, TAImage&) {}

} // namespace ov
