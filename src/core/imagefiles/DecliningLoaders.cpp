// The loaders of the formats this build does not read yet. Each keeps its
// slot in the table and declines every file (sets no status bit), so the
// dispatcher goes on to the next slot as it does for a file that is not a
// loader's format.

#include "imagefiles/ImaFiles.h"

namespace ov {

void LoadClipboard(const std::string&, int32_t, vcl::TBitmap*, TAImage&) {}
void LoadUserRawFirst(const std::string&, int32_t, vcl::TBitmap*, TAImage&) {}
void LoadBMP(const std::string&, int32_t, vcl::TBitmap*, TAImage&) {}
void LoadAVIFrame(const std::string&, int32_t, vcl::TBitmap*, TAImage&) {}
void LoadJPEG(const std::string&, int32_t, vcl::TBitmap*, TAImage&) {}
void LoadPNG(const std::string&, int32_t, vcl::TBitmap*, TAImage&) {}
void LoadTextImage(const std::string&, int32_t, vcl::TBitmap*, TAImage&) {}
void LoadSBIG(const std::string&, int32_t, vcl::TBitmap*, TAImage&) {}
void LoadPIC(const std::string&, int32_t, vcl::TBitmap*, TAImage&) {}
void LoadDSLRRaw(const std::string&, int32_t, vcl::TBitmap*, TAImage&) {}
void LoadTIFF(const std::string&, int32_t, vcl::TBitmap*, TAImage&) {}
void LoadST4(const std::string&, int32_t, vcl::TBitmap*, TAImage&) {}
void LoadPIX(const std::string&, int32_t, vcl::TBitmap*, TAImage&) {}
void LoadCCD(const std::string&, int32_t, vcl::TBitmap*, TAImage&) {}
void LoadIMG(const std::string&, int32_t, vcl::TBitmap*, TAImage&) {}
void LoadTGA(const std::string&, int32_t, vcl::TBitmap*, TAImage&) {}
void LoadFreeImageOther(const std::string&, int32_t, vcl::TBitmap*, TAImage&) {}
void LoadSER(const std::string&, int32_t, vcl::TBitmap*, TAImage&) {}
void LoadUserRawLast(const std::string&, int32_t, vcl::TBitmap*, TAImage&) {}
void LoadRaw16BySize(const std::string&, int32_t, vcl::TBitmap*, TAImage&) {}

} // namespace ov
