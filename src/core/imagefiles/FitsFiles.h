#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/image/TBWImage.h"
#include "imagefiles/LoadStatus.h"

namespace ov {

class TAImage;
class TFitsStrings;

// FITS files, the program's main image format: reading an image (plain or
// tile-compressed) into a TAImage, reading only the header, the date of the
// observation, and writing an image (TAImage::SaveToFits, FitsWriter.cpp).
//
// Rows are not turned: the first row of a data unit is row 0 of a plane (the
// open dispatcher turns images whose header says ROWORDER TOP-DOWN). A colour
// image is a data unit with NAXIS3 of 3 or more: its first three planes are
// red, green (Main) and blue.
//
//   TAImage image;
//   FitsLoadImage(image, "/data/M42.fits", 0, GlobalOptions.Files.AllowUnsignedFITS);
//   if (image.LoadStatus & 128) ...

// The load statuses the FITS readers set.
inline constexpr int32_t kFitsStatusLoaded = kStatusLoaded | kStatusHeaderFromFile;
// A FITS file that cannot be read.
inline constexpr int32_t kFitsStatusNotLoaded = kStatusNotLoaded;
inline constexpr int32_t kFitsStatusTooLarge = kStatusNotLoaded | kStatusTooLarge;
// An axis count or BITPIX that cannot be read.
inline constexpr int32_t kFitsStatusBadFormat = kStatusNotLoaded | kStatusFailed;
// A compressed image without its library: not loaded either, so that no later
// loader takes the file for something else.
inline constexpr int32_t kFitsStatusNoLibrary = kStatusNotLoaded | kStatusNoFitsLibrary;

// The image to take out of a data cube at the next FITS read (1 the first; 0
// none). A caller that opens an image file with an image number sets it just
// before; the next FITS read, of whatever file, takes it and sets it back to 0
// before anything else.
extern std::atomic<int32_t> PendingFitsImageIndex;

// Reads the file into Image, which the caller created, and reports through
// Image's load status. ImageIndex picks the image extension of a multi-image
// file (0 and 1 the first); AllowUnsigned reads 16-bit samples without a
// BZERO card as unsigned (option AllowUnsignedFITS).
//
// - A name not ending in ".fits", ".fit", ".fts" or ".fz" (any case), a file
//   that cannot be opened or holds no complete header, and a width or height
//   of 0 leave the status and the image as they are: the file is not this
//   reader's. Otherwise the image's header becomes the file's.
// - An axis count other than 2 or 3 (further axes of length 1 aside), an
//   axis that NAXIS announces without its NAXISn card, a third or further
//   axis of length 0 (no pixels at all), or a BITPIX other than 8, 16, 32,
//   64, -32 and -64: status 1280; so is a BZERO or BSCALE card that holds
//   no finite number (NAN, INF, 1E400, a text, no value) and a BSCALE of 0,
//   plain or compressed alike. A scale card is read as CFITSIO reads it (a
//   value right after "=", a magnitude below the smallest double as 0), an
//   exponent after a lower-case d as astropy reads it, and of two cards the
//   first counts, as for every keyword of the header. A side above 30,000
//   pixels: status 768. The image keeps its size.
// - A data unit that the file does not hold completely (a cut file), and a
//   cube image past the last one: status 256, without sizing the image.
// - Tile-compressed images are read through CFITSIO (ReadCompressedFits;
//   Rice tiles of integer samples are decoded by the reader itself),
//   which sizes the image only once the pixels are decoded; without the
//   library: status 4096 + 256.
// - A scale that spoils a sample read (DecodeSamples): carries it to 2^63 or
//   beyond in magnitude, where the planes would turn it into 0; or a BSCALE
//   so small that it acts as BSCALE 0 on the image, its product turning
//   samples that are normal numbers into 0 and leaving no sample a value
//   (TScaleUnderflow): status 1280, judged on the samples read, the same way
//   for plain and compressed images; the image is left as it was. A few
//   samples whose product underflows among others that keep their values
//   open as 0. A sample that lies beyond 2^63 as it stands (an infinity, a
//   float of 1e20) is the file's own: it opens, and the planes' range pass
//   makes it 0 as it makes any such value; NaN stays the undefined pixel.
// - Otherwise the planes are read, BSCALE and BZERO applied (unsigned
//   integers stored with BZERO 2^15, 2^31 or 2^63 exactly), the solution and
//   calibration taken from the header, and the status is 130. FloatData is
//   set for BITPIX -32 and -64. The image takes the planes only once they
//   are complete.
// Running out of memory for the planes marks Image OutOfMemory and raises
// "Out of memory" (NewReaderPlane); a read error of the data raises "File
// read error". Either way the image keeps its size and pixels.
// With Range, the planes read from the file besides leave as
// TAImage::UpdateMinMax leaves them, and Range gets the extremes that call
// would store, taken as the samples are decoded (FitsReadPlaneAt); Range is
// left as it was for any other outcome.
void FitsLoadImage(TAImage& image, const std::string& fileName, int32_t imageIndex, bool allowUnsigned,
                   std::optional<TBWImage::TMinMax>* range = nullptr);

// Fills Header with the header of the file's image (ImageIndex as above),
// without the data; false for a name without a FITS ending or when no header
// could be read.
bool FitsReadHeaderFile(TFitsStrings& header, const std::string& fileName, int32_t imageIndex);

// The Julian date of the observation from the header's DATE-OBS and TIME-OBS
// (or UT); 0 when the header cannot be read or the date does not parse.
double FitsFileJD(const std::string& fileName);

// One header line as the 80 ASCII bytes of a card: cut to 80 characters or
// blank-filled, every character outside printable ASCII written as "?".
std::string FitsAsciiCard(std::string_view line);

// The header as the bytes of a FITS file: every card up to and including the
// first END (an END card added when there is none), each as FitsAsciiCard,
// except those a primary header must not hold: XTENSION, PCOUNT and GCOUNT,
// and a second card of SIMPLE, BITPIX, NAXIS, NAXISn, BZERO or BSCALE. The
// last block is blank-filled to 2880 bytes.
std::string FitsHeaderBytes(const TFitsStrings& header);

} // namespace ov
