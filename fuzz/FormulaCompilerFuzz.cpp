// The formula compiler and machine on any text, for libFuzzer: formulas come
// from scripts and recorded operations. Besides what the sanitizers catch, a
// broken promise stops the run: a compile either succeeds with an end step
// or leaves an error text and no steps, and a compiled formula runs on one
// pixel and on a full set of lanes with the same result in lane 0.

#include "imaging/TMathCompiler.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

void Check(bool promise)
{
    if (!promise) std::abort();
}

bool SameValue(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ov::TMathCompiler c;
    if (!c.Compile(text)) {
        Check(!c.ErrorText().empty() && c.Steps().empty());
        return 0;
    }
    Check(c.ErrorText().empty() && !c.Steps().empty() && c.Steps().back().Routine == nullptr);
    // rnd draws differently on every run.
    if (text.find("rnd") != std::string_view::npos || text.find("RND") != std::string_view::npos) return 0;
    c.DimX = 7;
    c.DimY = 5;
    c.X = 3;
    c.Y = 2;
    c.V = c.Vr = c.Vg = c.Vb = c.M = c.V2 = c.Vr2 = c.Vg2 = c.Vb2 = 1.5f;
    const bool ok = c.Run();
    const double single = c.Result();
    // The same pixel in lane 0 of a full run; the other lanes lie further
    // right, so only they may fail where lane 0 does not.
    float values[ov::kMathLanes];
    for (float& v : values)
        v = 1.5f;
    const ov::TMathLanes lanes{values, values, values, values, values, values, values, values, values};
    const bool lanesOk = c.RunLanes(3, ov::kMathLanes, lanes);
    Check(ok || !lanesOk);
    Check(!lanesOk || SameValue(c.LaneResults()[0], single));
    return 0;
}
