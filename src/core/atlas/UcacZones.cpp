/*
 * Maps a field to numbered zone files and reads such a file in blocks of whole records. Folder,
 * file name and epoch together make the key under which a zone's plate is cached. A reader needs a
 * successful Open before ReadBlock, since Open fixes the record size and the count that end the
 * reading.
 */
#include "atlas/UcacZones.h"

#include "base/NumericHelpers.h"
#include "imagefiles/BinaryReads.h"
#include "platform/FileServices.h"
#include "platform/FolderListing.h"
#include "vcl/EOrvetica.h"
#include "vcl/Format.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cerrno>
#include <numbers>
#include <sys/stat.h>
#include <unistd.h>

namespace ov {

int32_t UcacZonesForField(const TUcacZoneGrid& grid, double dec, double field,
                          std::array<int32_t, kUcacMaxZoneSamples>& zones)
{
    // For UCAC4 with Dec 0 and a field of 0.45 the step is 0.1, so the samples run from -0.7 to
    // 0.7 and give zones 447 to 454. At Dec 90 the centre gives 901, which the clamp brings back
    // to 900.
    const double step = std::min(field / grid.StepDivisor, grid.MaxStep);
    int32_t n = 0;
    for (int32_t i = -grid.Reach; i <= grid.Reach; ++i)
        zones[static_cast<size_t>(n++)] =
            ClampInt(TruncSafe((dec + i * step + 90.0) * grid.ZonesPerDegree) + 1, 1, grid.Zones);
    return n;
}

std::string UcacZoneFileName(int32_t zone)
{
    return vcl::Format("z%.3d", {zone});
}

std::string UcacPlateKey(const std::string& catalogDir, int32_t zone, double epoch)
{
    return catalogDir + UcacZoneFileName(zone) + "_" + vcl::FloatToStr(epoch);
}

std::string FindUcacZoneFile(const std::string& catalogDir, int32_t zone, std::string_view fallback)
{
    const std::string name = UcacZoneFileName(zone);
    std::string path = platform::FindFolderSubPath(catalogDir, name);
    if (path.empty()) path = platform::FindFolderSubPath(catalogDir, std::string(fallback) + "/" + name);
    return path;
}

double UcacZoneMiddle(const TUcacZoneGrid& grid, int32_t zone)
{
    return (zone - 0.5) / grid.ZonesPerDegree - 90.0;
}

TUcacProperMotion::TUcacProperMotion(bool raRateOnSky, double zoneDec)
    : raRateOnSky_(raRateOnSky), dec0_(zoneDec), cos0_(std::cos(zoneDec * std::numbers::pi / 180.0)),
      sin0_(std::sin(zoneDec * std::numbers::pi / 180.0))
{
}

bool TUcacZoneProvider::OpenZones(int32_t capacity)
{
    StatusText.clear();
    ProperMotionEpoch = 2000.0;
    Cache.Plates.SetCapacity(capacity);
    return true;
}

bool TUcacZoneProvider::Close()
{
    Cache.Reset(0);
    return true;
}

TZoneFileReader::~TZoneFileReader()
{
    if (fd_ >= 0) close(fd_);
}

bool TZoneFileReader::Open(const std::string& path, int32_t recordSize)
{
    fd_ = platform::OpenRegularFileForReading(path);
    if (fd_ < 0) return false;
    struct stat st;
    if (fstat(fd_, &st) != 0) return false;
    recordSize_ = recordSize;
    // The division drops a part record at the file's end, and the cap comes before the cast so
    // that a huge file cannot overflow 32 bits.
    count_ = static_cast<int32_t>(
        std::min<int64_t>(static_cast<int64_t>(st.st_size) / recordSize, int64_t{kPlateRecordMask} + 1));
    return true;
}

int32_t TZoneFileReader::ReadBlock(int32_t maxRecords, const uint8_t*& bytes)
{
    const int32_t wanted = std::min(maxRecords, count_ - done_);
    if (wanted <= 0) return 0;
    const size_t size = static_cast<size_t>(wanted) * static_cast<size_t>(recordSize_);
    // The buffer is reused, so the bytes handed out hold only until the next call.
    if (buffer_.size() < size) buffer_.resize(size);
    size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd_, buffer_.data() + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ThrowFileReadError();
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    const int32_t records = static_cast<int32_t>(got / static_cast<size_t>(recordSize_));
    // A short block means the file ended before the count taken in Open; the reader is then
    // finished and the next call answers 0.
    done_ = records < wanted ? count_ : done_ + records;
    bytes = buffer_.data();
    return records;
}

} // namespace ov
