#pragma once

#include "imagefiles/FitsSamples.h"

#include <cstdint>
#include <string>

namespace ov {

class TAImage;

// Tile-compressed FITS images (".fz", or any FITS file whose image sits in a
// compressed binary-table extension), decoded and encoded by CFITSIO
// (CFitsioLibrary.h).

// The image a compressed file's header announces, as the FITS reader
// understood it.
struct TFitsImageShape
{
    int32_t Width = 0;
    int32_t Height = 0;
    bool Colour = false;
    // The BITPIX code of the samples (8, 16, 32, 64, 33 for -32, 65 for -64).
    int32_t Code = 0;
};

// Reads the image that the header reader found in a compressed file into
// Image. The library decodes the samples as they stand (Rice tiles of
// integer samples are decoded here, TRiceImage), and Scale (BSCALE and BZERO
// as the header reader read them) is applied as the plain reader applies it
// (DecodeSamples), so that a card means the same in a plain and a compressed
// file whatever the library would make of it. The image taken is the
// ImageIndex-th HDU (0 and 1 the first) that holds an image, counted from the
// first that is not empty, as the header reader counts them; with CubeIndex
// above 0 plane CubeIndex of it goes to the mono image, else a colour image
// gets planes 1, 2 and 3 as red, green and blue. Before anything is allocated
// the file (of FileBytes bytes) must hold an image of Shape's size whose tile
// table lies within the file and has one row per tile (the tiles that ZNAXISn
// and ZTILEn imply); the pixels are decoded into
// planes of their own, which Image takes only once they are complete, so a
// refused read leaves Image's size and pixels as they were. Status:
// - 4096 + 256 when the library cannot be loaded (no later loader may take
//   the file for another format);
// - unchanged when the library cannot open the file or its first HDU is no
//   image;
// - 256 when the tile cards of a compressed image in the file would make the
//   library divide by zero as it passes (a tile side or Rice block size of
//   0), when the image is missing, of another size than Shape, its table
//   lies about its tiles, its tiles (Rice, gzipped, HCOMPRESS or PLIO)
//   cannot hold the samples BITPIX announces, a gzipped tile does not
//   inflate to exactly its pixels' samples, Rice tiles come in blocks of
//   other than 16 or 32 pixels (TRiceImage::Open, before any tile reaches
//   the library), a Rice-coded tile would make the library's decoder read
//   past its bytes (RiceTiles.h; refused before the planes are reserved
//   when its bytes cannot hold its samples), or the library reports any error
//   while reading;
// - 1280 when the scale spoils a sample the library decoded (DecodeSamples)
//   or turns the image into zeros (Scale's Underflow), as for a plain file;
// - else 130: Image has Shape's size and colour, FloatData for floating-point
//   samples, the solution and calibration taken from the header.
// Running out of memory for the planes marks Image OutOfMemory (NewReaderPlane)
// and raises "Out of memory".
void ReadCompressedFits(TAImage& image, const std::string& fileName, int32_t imageIndex, int32_t cubeIndex,
                        const TFitsImageShape& shape, const TSampleScale& scale, int64_t fileBytes);

// Writes the image as a tile-compressed FITS file: an empty primary HDU and
// the image in a compressed extension, tiles of one row, every header card
// that is not a structural, table or compression keyword (and that the
// library takes: it refuses keywords that break the FITS rules). Save code (see
// FitsSamples.h) 33 is compressed with GZIP without quantisation, the others
// with Rice; both are lossless. The file replaces FileName only when it was
// written completely; false otherwise (also without the library).
bool WriteCompressedFits(const TAImage& image, int32_t code, const std::string& fileName);

} // namespace ov
