#include "documents/drawing/TImg32.h"

#include "base/EOrvetica.h"
#include "platform/ReplacingFile.h"
#include "vcl/TBitmap.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <vector>

namespace ov {

namespace {

constexpr size_t kAlignment = 16;
constexpr size_t kSpareBytes = 64;
constexpr size_t kFileHeaderBytes = 14;
constexpr size_t kInfoHeaderBytes = 40;
constexpr size_t kGreyPaletteBytes = 1024;

void Put16(std::string& out, uint16_t v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

void Put32(std::string& out, uint32_t v)
{
    Put16(out, static_cast<uint16_t>(v & 0xFFFF));
    Put16(out, static_cast<uint16_t>(v >> 16));
}

} // namespace

TImg32::TImg32(bool useBitmap) : UseBitmap(useBitmap) {}

TImg32::~TImg32()
{
    Clear();
}

void TImg32::Clear()
{
    Memory.reset();
    ownBitmap_.reset();
    Bitmap = nullptr;
    Pixels = nullptr;
    Width = Height = Count = 0;
}

void TImg32::SetSize(int32_t w, int32_t h)
{
    if (Pixels != nullptr && w == Width && h == Height) return;
    if (w < 1 || h < 1) {
        Clear();
        Attached = false;
        return;
    }
    if (UseBitmap && !Attached && ownBitmap_ != nullptr) {
        ownBitmap_->SetSize(w, h);
    } else {
        Clear();
        Attached = false;
        if (UseBitmap) {
            ownBitmap_ = std::make_unique<vcl::TBitmap>(w, h, vcl::TPixelFormat::pf32bit);
            Bitmap = ownBitmap_.get();
        } else {
            const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4 + kSpareBytes;
            Memory = std::make_unique<uint8_t[]>(bytes);
            const auto address = reinterpret_cast<uintptr_t>(Memory.get());
            Pixels = reinterpret_cast<uint32_t*>(address + (kAlignment - address % kAlignment) % kAlignment);
        }
    }
    Width = w;
    Height = h;
    Count = w * h;
    if (Bitmap != nullptr) Pixels = Bitmap->Pixels32FromBottom(0);
}

uint32_t* TImg32::AttachBitmap(vcl::TBitmap& bitmap)
{
    if (bitmap.PixelFormat() != vcl::TPixelFormat::pf32bit) throw EOrvetica("BMP not 32 bit");
    Clear();
    Width = bitmap.Width();
    Height = bitmap.Height();
    Count = Width * Height;
    Attached = true;
    UseBitmap = true;
    Bitmap = &bitmap;
    Pixels = Count > 0 ? bitmap.Pixels32FromBottom(0) : nullptr;
    return Pixels;
}

uint32_t* TImg32::PixelPtr(int32_t x, int32_t y)
{
    if (Bitmap != nullptr) return Bitmap->Pixels32FromBottom(y) + x;
    return Pixels + static_cast<ptrdiff_t>(y) * Width + x;
}

const uint32_t* TImg32::PixelPtr(int32_t x, int32_t y) const
{
    if (Bitmap != nullptr) return static_cast<const vcl::TBitmap*>(Bitmap)->Pixels32FromBottom(y) + x;
    return Pixels + static_cast<ptrdiff_t>(y) * Width + x;
}

uint32_t TImg32::GetPixelClamped(int32_t x, int32_t y) const
{
    if (Pixels == nullptr) return 0;
    return *PixelPtr(std::clamp(x, 0, Width - 1), std::clamp(y, 0, Height - 1));
}

bool TImg32::SaveBmp(const std::string& fileName, bool grey) const
{
    const size_t bytesPerPixel = grey ? 1 : 3;
    const size_t stride = (static_cast<size_t>(Width) * bytesPerPixel + 3) / 4 * 4;
    const size_t paletteBytes = grey ? kGreyPaletteBytes : 0;
    const size_t imageBytes = stride * static_cast<size_t>(Height);
    const size_t fileBytes = kFileHeaderBytes + kInfoHeaderBytes + paletteBytes + imageBytes;
    if (fileBytes > std::numeric_limits<uint32_t>::max()) return false;

    std::string head;
    Put16(head, 0x4D42); // "BM"
    Put32(head, static_cast<uint32_t>(fileBytes));
    Put32(head, 0);
    Put32(head, static_cast<uint32_t>(kFileHeaderBytes + kInfoHeaderBytes + paletteBytes));
    Put32(head, kInfoHeaderBytes);
    Put32(head, static_cast<uint32_t>(Width));
    Put32(head, static_cast<uint32_t>(Height)); // positive: bottom row first
    Put16(head, 1);
    Put16(head, static_cast<uint16_t>(8 * bytesPerPixel));
    Put32(head, 0); // no compression
    Put32(head, static_cast<uint32_t>(imageBytes));
    Put32(head, 0);
    Put32(head, 0);
    Put32(head, grey ? 256 : 0);
    Put32(head, 0);
    if (grey)
        for (uint32_t i = 0; i < 256; ++i)
            Put32(head, i * 0x010101u);

    platform::TReplacingFile file(fileName);
    if (!file.Open() || !file.Write(head)) return false;
    std::vector<char> row(stride, '\0');
    for (int32_t y = 0; y < Height; ++y) {
        const uint32_t* pixels = PixelPtr(0, y);
        for (int32_t x = 0; x < Width; ++x) {
            const uint32_t c = pixels[x];
            const uint32_t red = c >> 16 & 0xFF, green = c >> 8 & 0xFF, blue = c & 0xFF;
            if (grey) {
                row[static_cast<size_t>(x)] = static_cast<char>((77 * red + 151 * green + 28 * blue) >> 8);
            } else {
                char* p = row.data() + 3 * static_cast<size_t>(x);
                p[0] = static_cast<char>(blue);
                p[1] = static_cast<char>(green);
                p[2] = static_cast<char>(red);
            }
        }
        if (!file.Write(std::string_view(row.data(), row.size()))) return false;
    }
    return file.Commit(false);
}

} // namespace ov
