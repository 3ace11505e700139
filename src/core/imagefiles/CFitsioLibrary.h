#pragma once

#include "platform/LoadedLibrary.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace ov {

// CFITSIO, which decodes and encodes tile-compressed FITS images, loaded by
// name at run time the first time it is needed (platform::TLoadedLibrary).
// When it is missing every other format still works; only compressed FITS
// files fail, with their own message.
//
// Only the entry points the program uses are bound, all by CFITSIO's short
// names.
// The library's long is 64 bits wide on this platform, as the axis arrays
// below assume.
//
//   if (CFitsioLoad()) {
//       const TCFitsioLibrary& fits = CFitsioLibrary();
//       int status = 0;
//       fits.ffdkopn(&file, name.c_str(), TCFitsioLibrary::kReadOnly, &status);
//   }
class TCFitsioLibrary : public platform::TLoadedLibrary
{
public:
    // The library's own file handle; only ever passed back to it.
    using TFile = void;

    // The file looked for on the system's library search path.
    static constexpr const char* kLibraryFile = "libcfitsio.so.10";

    // Values of the library's interface.
    static constexpr int kReadOnly = 0;
    static constexpr int kKeyNotFound = 202;
    // Bytes a card's comment may take, its terminating zero included.
    static constexpr size_t kCommentBytes = 73;
    // Bytes a card's value may take as text, its terminating zero included.
    static constexpr size_t kValueBytes = 71;
    static constexpr int kImageHdu = 0;
    static constexpr int kByte = 11;
    static constexpr int kUShort = 20;
    static constexpr int kShort = 21;
    static constexpr int kInt = 31;
    static constexpr int kFloat = 42;
    static constexpr int kLongLong = 81;
    static constexpr int kDouble = 82;
    static constexpr int kByteImage = 8;
    static constexpr int kShortImage = 16;
    static constexpr int kLongImage = 32;
    static constexpr int kFloatImage = -32;
    // BITPIX 16 with BZERO 32768, written by the library.
    static constexpr int kUShortImage = 20;
    static constexpr int kRice1 = 11;
    static constexpr int kGzip2 = 22;

    explicit TCFitsioLibrary(std::string fileName) : TLoadedLibrary(std::move(fileName)) {}

    float (*ffvers)(float* version) = nullptr;
    // fits_open_diskfile: the name is taken as it stands, without the
    // library's extended file-name syntax.
    int (*ffdkopn)(TFile** file, const char* name, int mode, int* status) = nullptr;
    // fits_create_diskfile: the same for a new file, which must not exist.
    int (*ffdkinit)(TFile** file, const char* name, int* status) = nullptr;
    int (*ffclos)(TFile* file, int* status) = nullptr;
    int (*ffghdt)(TFile* file, int* hduType, int* status) = nullptr;
    int (*ffmrhd)(TFile* file, int move, int* hduType, int* status) = nullptr;
    int (*ffgidm)(TFile* file, int* naxis, int* status) = nullptr;
    int (*ffgisz)(TFile* file, int axes, long* sizes, int* status) = nullptr;
    // fits_read_key_lnglng: a keyword of the current HDU's header as it
    // stands (for a compressed image, the table's own cards).
    int (*ffgkyjj)(TFile* file, const char* keyword, long long* value, char* comment, int* status) = nullptr;
    // fits_read_key_str: a text keyword, without its quotes.
    int (*ffgkys)(TFile* file, const char* keyword, char* value, char* comment, int* status) = nullptr;
    // fits_get_hduaddrll: where the current HDU's header and data begin and
    // where its data end, in bytes from the start of the file.
    int (*ffghadll)(TFile* file, long long* headerStart, long long* dataStart, long long* dataEnd,
                    int* status) = nullptr;
    int (*ffgpxv)(TFile* file, int type, long* firstPixel, long long count, void* nullValue, void* pixels,
                  int* anyNull, int* status) = nullptr;
    // fits_set_bscale: the scale the library applies to the current image's
    // samples as it reads them, in place of its BSCALE and BZERO cards.
    int (*ffpscl)(TFile* file, double scale, double zero, int* status) = nullptr;
    int (*ffcrim)(TFile* file, int bitpix, int axes, long* sizes, int* status) = nullptr;
    int (*ffppx)(TFile* file, int type, long* firstPixel, long long count, void* pixels,
                 int* status) = nullptr;
    int (*ffprec)(TFile* file, const char* card, int* status) = nullptr;
    int (*fits_set_compression_type)(TFile* file, int type, int* status) = nullptr;
    int (*fits_set_quantize_level)(TFile* file, float level, int* status) = nullptr;

private:
    bool Bind() override;
};

// The process-wide binding.
TCFitsioLibrary& CFitsioLibrary();
// CFitsioLibrary().Load().
bool CFitsioLoad();
// Test hook: the process-wide binding becomes a fresh one, not yet loaded,
// that looks for FileName. Nothing may use the old binding any more.
void CFitsioReplaceLibrary(std::string fileName);

} // namespace ov
