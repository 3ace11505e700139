#pragma once

#include <cstdint>
#include <string>

namespace ov {

// The main window's two save dialogs: the data dialog (the image with its
// header) and the view dialog (what the image window shows).
//
// Data filters: 1 "FITS, *.fit (32/16/8 bit)", 2 "FITS Compressed", 3 "FITS
// Not compressed", 4 "PNG-FITS, *.png (16/8 bit, Adu)", 5 "TIFF, *.tif
// (16/8 bit, Adu)", 6 "ASCII, *.txt (32 bit)", 7 "RAW, *.raw (32 bit)", 8
// "All files, *.*". View filters: 1 "JPEG, *.jpg (8 bit)", 2 "PNG, *.png
// (8 bit)", 3 "PNG, *.png (16 bit)", 4 "TIFF, *.tif (8 bit)", 5 "TIFF, *.tif
// (16 bit)", 6 "BMP, *.bmp (8 bit)", 7 "All files, *.*".

// The filter text of the dialog ("Description|*.ext|...").
std::string SaveDialogFilter(bool data);
// The extension of filter Index (".fit"); empty for "All files" and any
// other index.
std::string SaveDialogExtension(bool data, int32_t filterIndex);
// The name a save writes when the dialog answered Chosen with filter Index:
// a name whose extension the type lists keeps it (the existing "m31.fits"
// the user picked and confirmed overwriting), any other takes the type's.
std::string SaveDialogFileName(bool data, int32_t filterIndex, const std::string& chosen);
// The name the dialog shows when the user picks filter Index while
// TypedName (no folder) is typed: its extension becomes the type's; empty
// (leave it) for a type without one.
std::string SaveDialogTypeChangeName(bool data, int32_t filterIndex, const std::string& typedName);
// The view filters that write 16 bits a sample.
bool SaveDialogIs16BitView(bool data, int32_t filterIndex);
// The FITS compression a data save uses: filter 2 on, 3 off, else Option.
bool SaveDialogCompression(bool data, int32_t filterIndex, bool option);

} // namespace ov
