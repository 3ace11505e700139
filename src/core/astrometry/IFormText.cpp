/*
 * Keeps the window maker and two window slots in function-local statics, created on first use. The
 * slots are returned by reference, so a caller can set or clear them.
 */
#include "astrometry/IFormText.h"

#include <utility>

namespace ov {

namespace {

TTextWindowMaker& TextWindowMaker()
{
    static TTextWindowMaker maker;
    return maker;
}

} // namespace

void SetTextWindowMaker(TTextWindowMaker maker)
{
    TextWindowMaker() = std::move(maker);
}

IFormText* NewTextWindow(TTextKind kind)
{
    return TextWindowMaker() ? TextWindowMaker()(kind) : nullptr;
}

IFormText*& MpcReportText()
{
    static IFormText* window = nullptr;
    return window;
}

IFormText*& PhotometryDatabaseText()
{
    static IFormText* window = nullptr;
    return window;
}

} // namespace ov
