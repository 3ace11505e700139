#pragma once

#include "astrometry/TSkyProvider.h"
#include "atlas/SameObjectFilter.h"

#include <cstdint>
#include <span>

namespace ov {

class TRefWriter;
struct TObjectField;

// The atlas's deep-sky objects: NGC and IC (from the OpenNGC file, or the
// program's table as UseProgramNGCTable says), UGC, PGC (when
// ShowCatPGC), Sharpless (when ShowCatSharpless) and PK (when ShowCatPK).
// Item numbers as FindDeepSkyObject gives them: NGC/IC table records from
// 0, Sharpless 20,000 + n - 1, PK 30,000 + i, PN G 40,000 + i (never
// handed out), OpenNGC 50,000 + i, UGC 100,000 + n - 1, PGC 1,000,000 + i.
// The objects live in the shared tables; marks too.
class TDeepProvider : public TSkyProvider
{
public:
    // Loads the program's NGC/IC table.
    bool Open() override;
    bool Close() override;
    // The lists in the order above, each object once (a UGC or PGC record
    // at the place of an object listed before is left out; a PK nebula that
    // NGC or IC lists is a hidden record); NGC and IC at
    // most 3 magnitudes fainter than Trunc(MagFaint). StatusText tells, once after each Open, of
    // OpenNGC lines that could not be read, and of a table that is no
    // catalogue at every query.
    int32_t Query(double ra, double dec, double field, double magBright, double magFaint,
                  std::span<TSkyItemRef> refs, int32_t lastIndex, int32_t start, int32_t maxCount) override;
    bool GetItem(int32_t index, TSkyItem& item, bool full) override;
    void SetItemFlag(int32_t index, bool flag) override;

private:
    void QueryDeepSkyTable(const TObjectField& f, double magFaint, TRefWriter& writer);
    void QueryOpenNGC(const TObjectField& f, double magFaint, TRefWriter& writer);
    void QueryUgc(const TObjectField& f, double magFaint, TRefWriter& writer);
    void QueryPGC(const TObjectField& f, double magFaint, TRefWriter& writer);
    static void QuerySharpless(const TObjectField& f, double magFaint, TRefWriter& writer);
    static void QueryPK(const TObjectField& f, double magFaint, TRefWriter& writer);

    static bool GetDeepSkyTableItem(int32_t index, TSkyItem& item);
    static bool GetOpenNGCItem(int32_t index, TSkyItem& item);
    static bool GetUgcItem(int32_t index, TSkyItem& item);
    static bool GetPGCItem(int32_t index, TSkyItem& item);
    static bool GetSharplessItem(int32_t index, TSkyItem& item);
    static bool GetPKItem(int32_t index, TSkyItem& item);

    // The objects the running query listed, so that one listed by NGC or IC
    // is not listed again from UGC or PGC, nor a UGC galaxy from PGC.
    TSameObjectFilter listed_;
    // The skipped OpenNGC lines were told since the last Open.
    bool skippedTold_ = false;
};

} // namespace ov
