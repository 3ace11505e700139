#include "preprocessing/CombineFiles.h"

#include "base/image/TAImage.h"
#include "imagefiles/FileReadAhead.h"
#include "imagefiles/ImaFiles.h"
#include "imagefiles/LoadStatus.h"
#include "imagefiles/OpenImageFile.h"
#include "imaging/Normalization.h"
#include "preprocessing/TSigmaMan.h"

#include <algorithm>
#include <cmath>
#include <sys/stat.h>

namespace ov {

namespace {

// The names of the first Count entries that are read ahead: files, but not
// an attached image (copied at its turn, on the caller's thread) nor the
// clipboard's or a pending picture's name, which the caller's thread reads.
// None without ReadAhead.
std::vector<std::string> ReadAheadNames(const std::vector<TCombineEntry>& list, int32_t count, bool readAhead)
{
    std::vector<std::string> names(static_cast<size_t>(count));
    for (size_t i = 0; readAhead && i < names.size(); ++i) {
        const TCombineEntry& entry = list[i];
        if (entry.Attached == nullptr && entry.FileName != ClipboardFileName &&
            entry.FileName != PendingPictureFileName)
            names[i] = entry.FileName;
    }
    return names;
}

// The entry's image, taken in list order from the read-ahead: the file read,
// or a copy of the attached one; null when the file could not be opened.
std::unique_ptr<TAImage> ImageOf(const TCombineEntry& entry, TFileReadAhead& ahead)
{
    std::unique_ptr<TAImage> image = ahead.Take();
    if (!image) {
        image = std::make_unique<TAImage>();
        if (entry.Attached != nullptr)
            entry.Attached->CopyTo(*image);
        else
            OpenImageFile(entry.FileName, 0, nullptr, *image);
    }
    if ((image->LoadStatus & kStatusNotLoaded) != 0) return nullptr;
    return image;
}

double ExposureOf(const TAImage& image)
{
    bool found = false;
    const double exposure = image.Header.GetExposure(found);
    return found ? exposure : 0.0;
}

// The loop of CombineFiles: the last image, ready to receive the result,
// with the first image's header and the exposure sum; null on any failure.
std::unique_ptr<TAImage> AddAll(const std::vector<TCombineEntry>& list, int32_t count, bool readAhead,
                                TSigmaMan& engine, int32_t normMode, TFitsStrings& firstHeader,
                                double& exposureSum, bool& anyReal)
{
    std::unique_ptr<TAImage> image;
    int32_t width = 0;
    int32_t height = 0;
    bool color = false;
    TNormalizationLevels reference;
    TFileReadAhead ahead(ReadAheadNames(list, count, readAhead));
    for (int32_t i = 0; i < count; ++i) {
        image = ImageOf(list[static_cast<size_t>(i)], ahead);
        if (!image) return nullptr;
        if (i == 0) {
            width = image->Width();
            height = image->Height();
            color = image->IsColor();
            firstHeader = image->Header;
        }
        if (image->Width() != width || image->Height() != height || image->IsColor() != color) return nullptr;
        exposureSum += ExposureOf(*image);
        anyReal = anyReal || image->FloatData;
        if (normMode > 0) {
            if (i == 0)
                reference = GetNormalizationLevels(*image, normMode);
            else
                NormalizeToLevels(*image, normMode, reference);
        }
        if (engine.AddImage(*image, 1.0f) != TSigmaMan::kAdded) return nullptr;
    }
    return image;
}

// A value of any plane that is not a whole number (NaN included).
bool HoldsFractions(const TAImage& image)
{
    for (const TBWImage* plane : {image.Main.get(), image.Red.get(), image.Blue.get()}) {
        if (plane == nullptr) continue;
        const float* const begin = plane->Data;
        const float* const end = begin + plane->Count;
        if (std::any_of(begin, end, [](float v) { return v != std::nearbyint(v); })) return true;
    }
    return false;
}

} // namespace

std::unique_ptr<TAImage> CombineFiles(const std::vector<TCombineEntry>& list, const std::string& tempFolder,
                                      int32_t memoryBudget, bool useSigma, int32_t normMode, double kappa,
                                      bool readAhead)
{
    const auto count = static_cast<int32_t>(std::min<size_t>(list.size(), kMaxCombineEntries));
    if (count == 0) return nullptr;
    TFitsStrings firstHeader;
    double exposureSum = 0.0;
    bool anyReal = false;
    std::unique_ptr<TAImage> result;
    {
        TSigmaMan engine(memoryBudget, tempFolder);
        try {
            result = AddAll(list, count, readAhead, engine, normMode, firstHeader, exposureSum, anyReal);
            // A frame lost on the temporary disk leaves a result that is not
            // the combine of the list.
            if (result &&
                engine.Calculate(useSigma ? kCombineSigmaMean : kCombineMedian, kappa, *result) != 1)
                result.reset();
        } catch (const std::exception&) {
            result.reset();
        }
    }
    if (!result) return nullptr;
    // The result lies in the last frame's image: a median of an even count,
    // or a clipped mean, of whole numbers is not always one.
    result->FloatData = anyReal || HoldsFractions(*result);
    result->Header = firstHeader;
    result->Header.SetCombineInfo(count, 0.0, false, useSigma ? "Sigma" : "Median", exposureSum);
    return result;
}

std::unique_ptr<TAImage> AverageFiles(const std::vector<TCombineEntry>& list, bool readAhead)
{
    const auto count = static_cast<int32_t>(list.size());
    if (count == 0) return nullptr;
    TFileReadAhead ahead(ReadAheadNames(list, count, readAhead));
    std::unique_ptr<TAImage> sum = ImageOf(list[0], ahead);
    if (!sum) return nullptr;
    double exposureSum = ExposureOf(*sum);
    for (int32_t i = 1; i < count; ++i) {
        const std::unique_ptr<TAImage> image = ImageOf(list[static_cast<size_t>(i)], ahead);
        if (!image || image->Width() != sum->Width() || image->Height() != sum->Height()) return nullptr;
        exposureSum += ExposureOf(*image);
        sum->AddImage(*image);
    }
    if (count > 1) {
        sum->MultiplyConstant(1.0 / count);
        sum->RoundValues();
        sum->Header.SetCombineInfo(count, 0.0, false, "Average", exposureSum);
    }
    return sum;
}

bool AllFilesExist(const std::vector<TCombineEntry>& list)
{
    struct stat info;
    return std::all_of(list.begin(), list.end(), [&info](const TCombineEntry& entry) {
        return entry.Attached != nullptr || stat(entry.FileName.c_str(), &info) == 0;
    });
}

} // namespace ov
