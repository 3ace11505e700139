#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ov {

class TAImage;

// Stacking a list of images into one: opened one by one through the open
// dispatcher (or copied from an image already open), checked for equal size,
// then combined by median or kappa-sigma clipping (TSigmaMan) or averaged.
// The result carries the first image's header and the combine keywords.
//
//   std::vector<TCombineEntry> list = {{"a.fits"}, {"b.fits"}, {"", &openImage}};
//   std::unique_ptr<TAImage> master = CombineFiles(list, tempFolder, budget, false, 0, 3.0);
//   if (!master) why = AllFilesExist(list) ? "Images are not the same size" : "Cannot find file";

// One image of the list: a file, or an image already open, which is copied
// and never changed; it stays the caller's.
struct TCombineEntry
{
    std::string FileName;
    const TAImage* Attached = nullptr;
};

// The combine keeps the first kMaxCombineEntries entries.
inline constexpr int32_t kMaxCombineEntries = 2000;

// Median ("Median") or, with UseSigma, kappa clipping ("Sigma") of the
// images; NormMode 1 to 3 first brings every image to the first one's levels
// (NormalizeToLevels). Null when the list is empty, an image cannot be
// opened, differs from the first in size or colour, or cannot be stored or
// read back; the engine's block files are gone either way. With ReadAhead
// the next file is read on a thread of its own while the current image is
// added (TFileReadAhead); the result is the same.
std::unique_ptr<TAImage> CombineFiles(const std::vector<TCombineEntry>& list, const std::string& tempFolder,
                                      int32_t memoryBudget, bool useSigma, int32_t normMode, double kappa,
                                      bool readAhead = true);

// The mean of the images, rounded to whole values unless the data are real
// numbers ("Average"). Null when the list is empty, an image cannot be
// opened or differs in size (colour may differ); an error raised while
// opening reaches the caller. ReadAhead as for CombineFiles.
std::unique_ptr<TAImage> AverageFiles(const std::vector<TCombineEntry>& list, bool readAhead = true);

// Every entry without an attached image names an existing file.
bool AllFilesExist(const std::vector<TCombineEntry>& list);

} // namespace ov
