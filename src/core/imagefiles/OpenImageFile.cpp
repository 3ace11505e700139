/*
 * Takes a file name to a finished image, or to a status that can be shown as a message. A load
 * holds one process-wide lock while it checks that the file can be read, walks the loader table,
 * and works out range, background and display levels. The steps communicate through the bits of
 * the image's LoadStatus: loaders add to it, and the later steps test it to decide what is left to
 * do. The remaining entry points wrap that one load and turn its status into a pointer, an error
 * box or a text.
 */
#include "imagefiles/OpenImageFile.h"

#include "base/display/TCurvePoints.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "imagefiles/ImaFiles.h"
#include "platform/FileServices.h"
#include "ui/Translate.h"
#include "vcl/MessageBoxes.h"

#include <cerrno>
#include <mutex>
#include <new>
#include <unistd.h>

namespace ov {

namespace {

// The loaders share process-wide state (the pending picture, the raw
// decoders, their read buffers): one load at a time in the whole process. A
// loader that opens another file through the dispatcher may take it again.
std::recursive_mutex& OpenLock()
{
    // A local static is constructed on first use, and the language makes that safe when two
    // threads arrive together.
    static std::recursive_mutex lock;
    return lock;
}

// These names stand for pictures held in memory, so the checks on the disk, before a load and
// after a failed one, are skipped for them.
bool IsSpecialName(const std::string& fileName)
{
    return fileName == ClipboardFileName || fileName == PendingPictureFileName;
}

// Hands the file to the loaders in slot order until one takes it (true) or
// one fails, or none is left (false, with kStatusNotLoaded).
bool WalkLoaders(const std::string& fileName, int32_t frameIndex, vcl::TBitmap* thumbnail, TAImage& image)
{
    for (const TLoaderProc loader : LoaderTable) {
        // The first null slot ends the table; a loader placed behind one is not reached.
        if (loader == nullptr) break;
        // A loader that does not know the file returns without touching the status, and the loop
        // goes on. An exception becomes status bits, so it ends the walk as a failure and does not
        // leave this function.
        try {
            loader(fileName, frameIndex, thumbnail, image);
        } catch (const std::bad_alloc&) {
            image.AddLoadStatus(kStatusNotLoaded | kStatusOutOfMemory);
        } catch (...) {
            image.AddLoadStatus(kStatusNotLoaded);
        }
        if (image.OutOfMemory) image.AddLoadStatus(kStatusOutOfMemory);
        // Failure is tested before success: a loader that set the loaded bit and then threw counts
        // as failed.
        if ((image.LoadStatus & kStatusNotLoaded) != 0) return false;
        if ((image.LoadStatus & kStatusLoaded) != 0) return true;
    }
    image.AddLoadStatus(kStatusNotLoaded);
    return false;
}

// Levels of an image whose header stores none: 0..255 for 8-bit samples,
// else automatic.
void SetDefaultLevels(TAImage& image)
{
    if ((image.LoadStatus & kStatus8Bit) != 0)
        image.SetLevels(0.0f, 255.0f, TAVisu::kCurveLinear);
    else
        image.AutoLevels();
}

void SetLevelsOfLoadedImage(const std::string& fileName, TAImage& image)
{
    if ((image.LoadStatus & kStatusHeaderFromFile) != 0) {
        double black = 0.0;
        double white = 0.0;
        int32_t curve = 0;
        std::string curveText;
        if (!image.Header.GetDisplayLevels(black, white, curve, curveText)) {
            SetDefaultLevels(image);
            return;
        }
        // The curve number comes from the file, so it goes through KnownCurveKind before anything
        // uses it.
        curve = TAVisu::KnownCurveKind(curve);
        if (curve == TAVisu::kCurveCustom) CurveFromText(image.Visu.Curve, curveText);
        image.SetLevels(static_cast<float>(black), static_cast<float>(white), curve);
        return;
    }
    // Reached only when the header did not come from the file. The clipboard's name says nothing
    // about the picture's origin, so it is not recorded.
    if (fileName != ClipboardFileName) image.Header.AddComment(fileName);
    SetDefaultLevels(image);
}

} // namespace

int32_t OpenImageFile(const std::string& fileName, int32_t frameIndex, vcl::TBitmap* thumbnail,
                      TAImage& image)
{
    const std::lock_guard<std::recursive_mutex> guard(OpenLock());
    if (!IsSpecialName(fileName) && !FileIsReadable(fileName)) {
        image.AddLoadStatus(kStatusNotLoaded);
        return image.LoadStatus;
    }
    const bool loaded = WalkLoaders(fileName, frameIndex, thumbnail, image);
    // The bit is a message from the loader to this function: it says that the range is already
    // set. It is read and then cleared before the returns below, so it does not reach the caller.
    const bool rangeTaken = (image.LoadStatus & kStatusRangeTaken) != 0;
    image.LoadStatus &= ~kStatusRangeTaken;
    if (!loaded) return image.LoadStatus;
    // The loader has drawn the preview itself and the image has no pixels to measure, so the
    // finishing steps are skipped.
    if (thumbnail != nullptr && (image.LoadStatus & kStatusThumbnailOnly) != 0) return image.LoadStatus;

    try {
        if (!rangeTaken) image.UpdateMinMax();
        image.UpdateBackground();
    } catch (...) {
        image.AddLoadStatus(kStatusFailed | kStatusNotLoaded);
        return image.LoadStatus;
    }
    if (GlobalOptions.Files.OpenAsFloat) image.FloatData = true;
    SetLevelsOfLoadedImage(fileName, image);
    if (thumbnail != nullptr)
        image.DrawThumbnail(*thumbnail);
    else if ((image.LoadStatus & kStatusHeaderFromFile) == 0)
        image.AddObservatoryKeys();
    return image.LoadStatus;
}

std::unique_ptr<TAImage> OpenImage(const std::string& fileName, int32_t frameIndex, bool showErrors)
{
    auto image = std::make_unique<TAImage>();
    const int32_t status = OpenImageFile(fileName, frameIndex, nullptr, *image);
    if ((status & kStatusLoaded) != 0) return image;
    if (!showErrors) return nullptr;
    // Checked after the load, so a file that vanished meanwhile is told as
    // missing rather than as foreign.
    if (!IsSpecialName(fileName) && !platform::FileExists(fileName))
        ShowCannotFindFile(Translate("Error"), fileName);
    else
        vcl::ShowErrorBox(Translate("Open"), OpenErrorText(status) + "\r" + fileName);
    return nullptr;
}

void ShowCannotFindFile(const std::string& caption, const std::string& fileName)
{
    vcl::ShowErrorBox(caption, Translate("Cannot find file") + ":\r\n" + fileName);
}

std::string OpenImageInto(const std::string& fileName, TAImage& image)
{
    // Status bits accumulate. A loaded bit left from an earlier load would make WalkLoaders report
    // success after the first loader, even if that one had passed the file on.
    image.LoadStatus = 0;
    return OpenErrorText(OpenImageFile(fileName, 0, nullptr, image));
}

std::string OpenErrorText(int32_t status)
{
    // The order of the tests matters because several bits can be set at once: a loaded image gives
    // no message even if it also carries the out-of-memory bit.
    if ((status & kStatusLoaded) != 0) return {};
    if ((status & kStatusOutOfMemory) != 0) return Translate("Out of memory");
    if ((status & kStatusTooLarge) != 0) {
        const std::string side = std::to_string(TAImage::kMaxSide);
        return Translate("Max size is") + " : " + side + " x " + side;
    }
    if ((status & kStatusNoFitsLibrary) != 0) return Translate("Cannot load the plugin for compressed FITS");
    return Translate("Incompatible file format");
}

bool FileIsReadable(const std::string& fileName)
{
    const int fd = platform::OpenRegularFileForReading(fileName);
    if (fd < 0) return false;
    char bytes[4];
    size_t got = 0;
    // A read may deliver fewer bytes than asked for, so the loop collects them, and repeats a call
    // interrupted by a signal. For a 3-byte file got reaches 3, the next read returns 0, and the
    // result is false.
    while (got < sizeof bytes) {
        const ssize_t n = read(fd, bytes + got, sizeof bytes - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    close(fd);
    return got == sizeof bytes;
}

} // namespace ov
