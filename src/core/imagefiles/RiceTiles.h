#pragma once

#include "base/image/TBWImage.h"
#include "imagefiles/CFitsioLibrary.h"
#include "imagefiles/FitsSamples.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ov {

// Rice-coded tiles decoded here in one checked decode, or checked before
// CFITSIO decodes them. The library's Rice decoder (fits_rdecomp and its
// short and byte forms) tests for the end of a tile's bytes only after each
// block of pixels, so a corrupt tile makes it read past its buffer, up to a
// crash. A tile that passes RiceStreamFits is read by the library within its
// bytes; every other tile makes the library fail (or overrun), so refusing it
// changes nothing for a file the library reads.

// True when decoding Pixels samples of BytePix bytes (1, 2, or 4 for any
// other value, as the library takes it) in blocks of BlockSize pixels from the
// Length bytes at Bytes reads only those bytes: the library's decoder walked
// byte for byte, without its output.
bool RiceStreamFits(const uint8_t* bytes, size_t length, int64_t pixels, int32_t blockSize, int32_t bytePix);

// The same walk storing what the library's decoder stores: Pixels samples at
// Samples, of BytePix bytes each (1, 2, or 4 for any other value) in the
// machine's order, the sample's width wrapping the sums as in the library.
// False, with Samples partly written, exactly where RiceStreamFits is false.
bool RiceDecode(const uint8_t* bytes, size_t length, int64_t pixels, int32_t blockSize, int32_t bytePix,
                void* samples);

// A Rice-coded image whose tiles this reader decodes itself, in one checked
// decode (RiceDecode) in place of the check and CFITSIO's decode after it:
// integer samples, every tile's bytes in the table's one column, tiles one
// plane deep. The tiles are decoded on several threads, straight into the
// plane.
class TRiceImage
{
public:
    enum class TOpen
    {
        // Not Rice coded, or Rice tiles this reader leaves to CFITSIO, every
        // tile that has Rice bytes passing RiceStreamFits within the file,
        // every float tile stored beside them holding its pixels' samples.
        // Tiles of the other codings the library decodes once they can hold
        // what ZBITPIX announces: every gzipped tile inflating to exactly its
        // pixels' samples, HCOMPRESS and PLIO tiles as Rice tiles.
        Library,
        // Tiles this reader decodes (ReadPlane): each lies within the file
        // and has at least the bytes of its first sample and of each block's
        // split, and no two share bytes, so that the planes reserved for
        // them are bounded by the file.
        Decode,
        // A table the walk cannot follow or a tile that cannot be read
        // within its bytes.
        Refused,
    };
    enum class TRead
    {
        Read,
        // A tile that does not decode within its bytes, or a read error.
        Refused,
        // The scale spoils a sample (DecodeSamples).
        Spoilt,
    };

    // The current HDU of File (a compressed image, opened from FileName)
    // whose BITPIX code the header reader found to be Code (8, 16, 32, 64,
    // 33 for -32, 65 for -64). Rice tiles that cannot hold the samples the
    // code announces are refused (the library would convert them as other
    // samples, reading past its buffers), as are blocks of other than 16 or
    // 32 pixels, and so are gzipped, HCOMPRESS and PLIO tiles that cannot
    // hold them; tiles decoded here whose planes would take far more memory
    // than the file are walked whole before the planes are reserved.
    TOpen Open(const TCFitsioLibrary& fits, TCFitsioLibrary::TFile* file, const std::string& fileName,
               int32_t code);
    // After Decode: plane Plane (from 1) into Target, of the image's size,
    // every sample scaled as DecodeSamples scales it; Target is filled
    // completely only when the result is Read.
    TRead ReadPlane(long plane, const TSampleScale& scale, TBWImage& target) const;

private:
    struct TTile
    {
        int64_t At = 0;
        int32_t Bytes = 0;
    };

    std::string fileName_;
    std::vector<TTile> tiles_;
    int32_t blockSize_ = 0;
    int32_t bytePix_ = 0;
    int64_t tileWidth_ = 0;
    int64_t tileHeight_ = 0;
};

} // namespace ov
