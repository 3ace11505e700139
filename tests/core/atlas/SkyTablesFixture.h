#pragma once

// The atlas's own tables in a folder of the test's: each test gets a fresh
// program folder and tables that have never been loaded, and the files and
// data blocks it writes from the published record layouts.

#include "atlas/DeepSkyLists.h"
#include "atlas/DeepSkyTable.h"
#include "atlas/StarDesignations.h"
#include "atlas/TGCVSCatalog.h"
#include "atlas/THDStarCatalog.h"
#include "atlas/THipCatalog.h"
#include "atlas/TLedaCatalog.h"
#include "atlas/TNGCIC.h"
#include "base/options/TOVOptions.h"
#include "core/platform/TempFolder.h"
#include "ui/CatalogBitmaps.h"
#include "vcl/TBitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ov::test::sky_tables {

inline void ForgetSkyTables()
{
    ResetDeepSkyTable();
    ResetNGCInstance();
    ResetDeepSkyLists();
    ResetLedaCatalog();
    ResetHipCatalog();
    ResetStarDesignations();
    ResetGCVSCatalog();
    ResetHDStarCatalog();
    CatalogBitmaps() = TCatalogBitmaps();
}

// The tables the program ships, as the build copies them beside it.
inline std::string ShippedTablesFolder()
{
    return std::string(ORVETICA_TEST_DATA) + "/../../resources/atlas/";
}

// Bytes as a data block of the shared data module: a 32-bit bitmap 256
// pixels wide holding, from its bottom row up, 0x12345678, the byte count
// and the bytes.
inline vcl::TBitmap PayloadBitmap(const void* data, int32_t count)
{
    std::vector<uint8_t> stream(8 + static_cast<size_t>(count));
    const uint32_t magic = 0x12345678u;
    std::memcpy(stream.data(), &magic, 4);
    std::memcpy(stream.data() + 4, &count, 4);
    std::memcpy(stream.data() + 8, data, static_cast<size_t>(count));
    constexpr int32_t kWidth = 256;
    const size_t rowBytes = kWidth * 4;
    const auto rows = static_cast<int32_t>((stream.size() + rowBytes - 1) / rowBytes);
    vcl::TBitmap bitmap(kWidth, rows, vcl::TPixelFormat::pf32bit);
    for (size_t offset = 0; offset < stream.size(); offset += rowBytes)
        std::memcpy(bitmap.RowFromBottom(static_cast<int32_t>(offset / rowBytes)), stream.data() + offset,
                    std::min(rowBytes, stream.size() - offset));
    return bitmap;
}

template <class TRecord> vcl::TBitmap PayloadBitmap(const std::vector<TRecord>& records)
{
    return PayloadBitmap(records.data(), static_cast<int32_t>(records.size() * sizeof(TRecord)));
}

// The OpenNGC catalogue's header line.
inline constexpr const char* kOpenNGCHeader =
    "Name;Type;RA;Dec;Const;MajAx;MinAx;PosAng;B-Mag;V-Mag;J-Mag;H-Mag;K-Mag;SurfBr;"
    "Hubble;Pax;Pm-RA;Pm-Dec;RadVel;Redshift;Cstar U-Mag\n";

// One catalogue line with the columns the atlas reads and the others empty.
inline std::string OpenNGCLine(const std::string& name, const std::string& type, const std::string& ra,
                               const std::string& dec, const std::string& major = "",
                               const std::string& minor = "", const std::string& pa = "",
                               const std::string& b = "", const std::string& v = "")
{
    return name + ";" + type + ";" + ra + ";" + dec + ";And;" + major + ";" + minor + ";" + pa + ";" + b +
           ";" + v + ";8.71;7.93;7.52;;Sb;;;;-300;-0.001;\n";
}

// IC 1 to Count, galaxies at +10 deg.
inline std::string OpenNGCICRows(int32_t count)
{
    std::string rows;
    for (int32_t n = 1; n <= count; ++n) {
        char name[16];
        std::snprintf(name, sizeof(name), "IC%04d", n);
        rows += OpenNGCLine(name, "G", "00:10:00.00", "+10:00:00.0", "1.00", "0.50", "45", "14.00", "13.00");
    }
    return rows;
}

// Records of the tables, encoded from degrees and magnitudes.
inline TUgcRecord UgcRecord(double ra, double dec, int32_t mag10, int32_t sizeCode, int32_t ratio, int32_t pa)
{
    TUgcRecord r{};
    r.Word0 = static_cast<uint32_t>(std::lround(ra * 1200.0)) | static_cast<uint32_t>(mag10) << 19 |
              static_cast<uint32_t>(ratio) << 27;
    r.Word1 = static_cast<uint32_t>(std::lround((dec + 90.0) * 1200.0)) |
              static_cast<uint32_t>(pa / 2) << 19 | static_cast<uint32_t>(sizeCode) << 26;
    return r;
}

inline TNebulaRecord NebulaRecord(int32_t code, double ra, double dec)
{
    return {code,
            static_cast<int32_t>(std::lround(ra * 600.0)),
            static_cast<int32_t>(std::lround((dec + 90.0) * 600.0)),
            0,
            0,
            0,
            0};
}

inline TPackedLeda LedaRecord(int32_t pgc, double ra, double dec, int32_t magCode)
{
    TPackedLeda r{};
    r.Word0 = static_cast<uint32_t>(std::lround(ra * 3600.0)) | 10u << 21;
    r.Word1 = static_cast<uint32_t>(std::lround((dec + 90.0) * 3600.0)) | 30u << 20;
    r.Word2 = static_cast<uint32_t>(pgc) | 8u << 22 | static_cast<uint32_t>(magCode) << 26;
    return r;
}

inline TCompHipStar HipStar(int32_t number, double ra, double dec, double mag, int32_t colour)
{
    TCompHipStar s{};
    s.Word0 = static_cast<uint32_t>(std::lround(ra * 45000.0));
    s.Word1 = static_cast<uint32_t>(colour) | static_cast<uint32_t>(std::lround((dec + 90.0) * 45000.0)) << 9;
    s.Word2 = static_cast<uint32_t>(std::lround(mag * 100.0) + 150) | static_cast<uint32_t>(number) << 11;
    return s;
}

inline TGCVSItem VariableStar(uint16_t code, int32_t constellation, double ra, double dec, double mag)
{
    return {static_cast<int32_t>(std::lround(ra * 3600.0)),
            static_cast<int32_t>(std::lround((dec + 90.0) * 3600.0)), code,
            static_cast<uint8_t>(std::lround(mag * 10.0)), static_cast<uint8_t>(constellation)};
}

inline THDCompStar HDStar(double raHours, double dec, double mag)
{
    return {static_cast<uint32_t>(std::lround(raHours * 36000.0)) |
                static_cast<uint32_t>(std::lround((mag + kHDMagnitudeOffset) * 10.0)) << 24,
            static_cast<uint32_t>(std::lround((dec + 90.0) * 3600.0))};
}

// "hdraper.dat" as the table's writer makes it: the header, then Records.
inline std::string HDTableBytes(const std::vector<THDCompStar>& records)
{
    std::string bytes(kHDTableMark, sizeof kHDTableMark);
    const auto word = [&bytes](uint32_t v) {
        for (int32_t i = 0; i < 4; ++i)
            bytes += static_cast<char>(v >> (8 * i));
    };
    word(kHDTableVersion);
    word(static_cast<uint32_t>(records.size()));
    for (const THDCompStar& r : records) {
        word(r.Word0);
        word(r.Word1);
    }
    return bytes;
}

// Every test of the tables runs in a program folder of its own.
class TSkyTablesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedFolder_ = GlobalOptions.ProgramFolder;
        savedAtlas_ = GlobalOptions.Atlas;
        GlobalOptions.ProgramFolder = folder_.Path() + "/";
        ForgetSkyTables();
    }
    void TearDown() override
    {
        GlobalOptions.ProgramFolder = savedFolder_;
        GlobalOptions.Atlas = savedAtlas_;
        ForgetSkyTables();
    }

    // Writes a file below the program folder ("Catalog/OpenNGC/NGC.csv"),
    // making its folders.
    void WriteProgramFile(const std::string& subPath, const void* data, size_t size) const
    {
        const std::filesystem::path path = std::filesystem::path(folder_.Path()) / subPath;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            .write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    void WriteProgramFile(const std::string& subPath, const std::string& text) const
    {
        WriteProgramFile(subPath, text.data(), text.size());
    }
    template <class TRecord>
    void WriteProgramFile(const std::string& subPath, const std::vector<TRecord>& records) const
    {
        WriteProgramFile(subPath, records.data(), records.size() * sizeof(TRecord));
    }
    // Copies a shipped table into the program folder.
    void CopyShippedTable(const std::string& subPath) const
    {
        const std::filesystem::path to = std::filesystem::path(folder_.Path()) / subPath;
        std::filesystem::create_directories(to.parent_path());
        std::filesystem::copy_file(ShippedTablesFolder() + subPath, to);
    }

    platform::test::TTempFolder folder_;

private:
    std::string savedFolder_;
    TAtlasOptions savedAtlas_;
};

} // namespace ov::test::sky_tables
