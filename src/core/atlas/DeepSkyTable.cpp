/*
 * Keeps the program's NGC and IC table in memory and answers questions about its records by index
 * from 0. LoadDeepSkyTable reads the file once and remembers the outcome; the other functions do
 * not load it, and until then see records of zeros. A record's place in the table is its identity,
 * so bad records are blanked and not removed. Marks are kept in the flags of the loaded records
 * and are lost on a reset.
 */
#include "atlas/DeepSkyTable.h"

#include "atlas/TableFiles.h"
#include "platform/FileServices.h"

#include <algorithm>
#include <vector>

namespace ov {

// The cross-index as the catalogue has it, with M110 (NGC 205) after M109.
const std::array<int16_t, kMessierCount> MessierIndex = {
    1952, 7089, 5272, 6121, 5904, 6405, 6475, 6523, 6333,  6254, 6705, 6218, 6205, 6402, 7078, 6611,
    6618, 6613, 6273, 6514, 6531, 6656, 6494, 6603, 12565, 6694, 6853, 6626, 6913, 7099, 224,  221,
    598,  1039, 2168, 1960, 2099, 1912, 7092, 0,    2287,  1976, 1982, 2632, 1,    2437, 2422, 2548,
    4472, 2323, 5194, 7654, 5024, 6715, 6809, 6779, 6720,  4579, 4621, 4649, 4303, 6266, 5055, 4826,
    3623, 3627, 2682, 4590, 6637, 6681, 6838, 6981, 6994,  628,  6864, 650,  1068, 2068, 1904, 6093,
    3031, 3034, 5236, 4374, 4382, 4406, 4486, 4501, 4552,  4569, 4548, 6341, 2447, 4736, 3351, 3368,
    3587, 4192, 4254, 4321, 5457, 5866, 581,  4594, 3379,  4258, 6171, 3556, 3992, 205};

namespace {

constexpr int32_t kDeepSkyFileBytes = kDeepSkyRecordCount * static_cast<int32_t>(sizeof(TDeepSkyRecord));
// Stored magnitudes fill four bits, 0 to 15, with 0 for unknown; 16 therefore sorts an unknown one
// behind all known ones.
constexpr int32_t kUnknownFilterMag = 16;
// The lowest known magnitude, so a marked object passes a magnitude limit as the brightest would.
constexpr int32_t kMarkedFilterMag = 1;
constexpr uint16_t kDeepSkyMarkBit = 1;

struct TDeepSkyTableState
{
    // Full of zero records from the start, so an index is valid before any load. The room must be
    // at least kDeepSkyRecordCount, because DeepSkyRecordAt checks only against that count.
    std::vector<TDeepSkyRecord> Records = std::vector<TDeepSkyRecord>(kDeepSkyTableRoom, TDeepSkyRecord{});
    bool Attempted = false;
    bool Loaded = false;
    int32_t Dropped = 0;
};

TDeepSkyTableState& DeepSkyTableState()
{
    static TDeepSkyTableState state;
    return state;
}

const TDeepSkyRecord* DeepSkyRecordAt(int32_t index)
{
    if (index < 0 || index >= kDeepSkyRecordCount) return nullptr;
    return &DeepSkyTableState().Records[static_cast<size_t>(index)];
}

} // namespace

bool LoadDeepSkyTable()
{
    TDeepSkyTableState& state = DeepSkyTableState();
    // A failed load is remembered too; only ResetDeepSkyTable allows another try.
    if (state.Attempted) return state.Loaded;
    state.Attempted = true;
    std::fill(state.Records.begin(), state.Records.end(), TDeepSkyRecord{});
    // The table is exactly as long as the build wrote it.
    const std::string path = ProgramDataFile("orvetic6.dat");
    // Checking the size first means a file of another length is never read into the records.
    const int64_t got = path.empty() || platform::FileSizeByName(path) != kDeepSkyFileBytes
                            ? -1
                            : ReadTableFile(path, state.Records.data(), kDeepSkyFileBytes);
    state.Loaded = got == kDeepSkyFileBytes;
    // A read that broke off may have filled some records; they are cleared so that no partial
    // table is used.
    if (!state.Loaded) std::fill(state.Records.begin(), state.Records.end(), TDeepSkyRecord{});
    // An object outside the sky (RA in 1e-6 degree below 360, Dec within the
    // poles) is no object: its record reads as a number without one.
    state.Dropped = 0;
    for (TDeepSkyRecord& r : state.Records)
        if (r.RA < 0 || r.RA >= 360000000 || r.Dec < -90000000 || r.Dec > 90000000) {
            r = TDeepSkyRecord{};
            ++state.Dropped;
        }
    return state.Loaded;
}

bool GetDeepSkyObject(int32_t index, double& ra, double& dec, double& mag, int32_t& kind)
{
    const TDeepSkyRecord* r = DeepSkyRecordAt(index);
    // Zero in both coordinates means a number without an object, whether the file had it so or
    // loading blanked it.
    if (r == nullptr || (r->RA == 0 && r->Dec == 0)) return false;
    ra = r->RA * 1e-6;
    dec = r->Dec * 1e-6;
    // One value holds both: 0x5A is magnitude 10 in the low four bits and kind 5 above them.
    const int32_t stored = r->MagKind & 0x0F;
    mag = stored == 0 ? 99.0 : stored;
    kind = r->MagKind >> 4;
    return true;
}

bool DeepSkyPosition(int32_t index, int32_t& ra, int32_t& dec, int32_t& filterMag)
{
    const TDeepSkyRecord* r = DeepSkyRecordAt(index);
    if (r == nullptr) return false;
    // Coordinates stay in 1e-6 degree. Unlike GetDeepSkyObject, this also returns true for an
    // empty record, with RA and Dec 0.
    ra = r->RA;
    dec = r->Dec;
    filterMag = r->MagKind & 0x0F;
    if (filterMag == 0) filterMag = kUnknownFilterMag;
    // Tested last so that a mark overrides the stored magnitude and the unknown one alike.
    if (r->Flags & kDeepSkyMarkBit) filterMag = kMarkedFilterMag;
    return true;
}

bool DeepSkyShape(int32_t index, int32_t& major, int32_t& minor, int32_t& pa)
{
    const TDeepSkyRecord* r = DeepSkyRecordAt(index);
    if (r == nullptr) return false;
    major = r->Major;
    minor = r->Minor;
    // The position angle is stored halved: 45 means 90 degrees.
    pa = 2 * r->PA;
    return true;
}

int32_t DeepSkyTableDroppedRecords()
{
    return DeepSkyTableState().Dropped;
}

std::span<const TDeepSkyRecord> DeepSkyRecords()
{
    return {DeepSkyTableState().Records.data(), static_cast<size_t>(kDeepSkyRecordCount)};
}

bool IsDeepSkyMarked(int32_t index)
{
    const TDeepSkyRecord* r = DeepSkyRecordAt(index);
    return r != nullptr && (r->Flags & kDeepSkyMarkBit) != 0;
}

void SetDeepSkyMark(int32_t index, bool on)
{
    if (index < 0 || index >= kDeepSkyRecordCount) return;
    uint16_t& flags = DeepSkyTableState().Records[static_cast<size_t>(index)].Flags;
    // Changes the mark bit alone; the record's other flags keep their values.
    flags =
        on ? static_cast<uint16_t>(flags | kDeepSkyMarkBit) : static_cast<uint16_t>(flags & ~kDeepSkyMarkBit);
}

void ResetDeepSkyTable()
{
    // Replaces the record vector, so spans from DeepSkyRecords are invalid afterwards.
    DeepSkyTableState() = TDeepSkyTableState();
}

} // namespace ov
