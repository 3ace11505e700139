#pragma once

#include <cstdint>
#include <string>

namespace ov {

class TAImage;

// Tile-compressed FITS images (".fz", or any FITS file whose image sits in a
// compressed binary-table extension), decoded and encoded by CFITSIO
// (CFitsioLibrary.h).

// Fills the planes of Image, which FitsLoadImage has sized from the header
// it read, from the compressed file; the library applies BZERO and BSCALE
// itself. The image taken is the ImageIndex-th HDU (0 and 1 the first) that
// holds an image, counted from the first that is not empty, as the header
// reader counts them; with CubeIndex above 0 plane CubeIndex of it goes to
// the mono image, else a colour image gets planes 1, 2 and 3 as red, green
// and blue. Status:
// - 4096 + 256 when the library cannot be loaded (no later loader may take
//   the file for another format);
// - unchanged when the library cannot open the file or its first HDU is no
//   image;
// - 256 when the image is missing, of another size than the header said, or
//   the library reports any error while reading;
// - else 130, with the solution and calibration taken from the header.
void ReadCompressedFits(TAImage& image, const std::string& fileName, int32_t imageIndex, int32_t cubeIndex);

// Writes the image as a tile-compressed FITS file: an empty primary HDU and
// the image in a compressed extension, tiles of one row, every header card
// that is not a structural, table or compression keyword (and that the
// library takes: it refuses keywords that break the FITS rules). Save code (see
// FitsSamples.h) 33 is compressed with GZIP without quantisation, the others
// with Rice; both are lossless. The file replaces FileName only when it was
// written completely; false otherwise (also without the library).
bool WriteCompressedFits(const TAImage& image, int32_t code, const std::string& fileName);

} // namespace ov
