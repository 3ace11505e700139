// The functions of the target list ("telescope.list.", also spelled
// "targetlist."). Each opens the camera window first; targets count from 1.
#include "script/GenericSupport.h"
#include "script/ObservatoryFamilies.h"
#include "script/TFTelescope.h"

namespace ov {

namespace {

// Reads the script's first argument as a target number. No range is checked here, so the list
// calls receive the converted number as it is.
int32_t ListTargetNumber(const TFuncParams& p)
{
    return ScriptToInt(p.Number(0));
}

void FnListCount(TFuncParams& p)
{
    p.Result->SetNumber(TFTelescopeList::Count());
}

void FnListClear(TFuncParams& p)
{
    TFTelescopeList::Clear();
    SetNone(p);
}

void FnListRa(TFuncParams& p)
{
    double ra = 0.0, dec = 0.0;
    // One call fills both coordinates through its reference arguments; this function returns the
    // first and FnListDec the second.
    TFTelescopeList::GetRaDec(ListTargetNumber(p), ra, dec);
    p.Result->SetNumber(ra);
}

void FnListDec(TFuncParams& p)
{
    double ra = 0.0, dec = 0.0;
    TFTelescopeList::GetRaDec(ListTargetNumber(p), ra, dec);
    p.Result->SetNumber(dec);
}

void FnListRaDec(TFuncParams& p)
{
    double ra = 0.0, dec = 0.0;
    // Both results come from a single reading, so they belong together, which separate calls for
    // ra and dec do not ensure when the target is updated in between.
    TFTelescopeList::GetRaDec(ListTargetNumber(p), ra, dec);
    p.Result->SetNumber(ra);
    p.Result2->SetNumber(dec);
}

void FnListName(TFuncParams& p)
{
    p.Result->SetTextUtf8(TFTelescopeList::Name(ListTargetNumber(p)));
}

// Targets carry no comment of their own.
void FnListComment(TFuncParams& p)
{
    TFTelescopeList::List();
    p.Result->SetTextUtf8("");
}

void FnListDynamic(TFuncParams& p)
{
    SetBool(p, TFTelescopeList::Dynamic(ListTargetNumber(p)));
}

void FnListUpdateDynamic(TFuncParams& p)
{
    // The form "|n" allows a call with no argument or with one: a number updates that target, no
    // argument updates them all.
    const int32_t result = p.ArgCount == 1 ? TFTelescopeList::UpdateDynamicItem(ListTargetNumber(p))
                                           : TFTelescopeList::UpdateDynamicAll();
    // Only a negative result counts as failure; 0 goes back to the script as an ordinary number.
    if (result < 0) return p.Fail("UpdateDynamic: Cannot open the MPCOrb database");
    p.Result->SetNumber(result);
}

void FnListDelete(TFuncParams& p)
{
    TFTelescopeList::Delete(ListTargetNumber(p));
    SetNone(p);
}

void FnListOpen(TFuncParams& p)
{
    // The flag true is all that separates opening from appending, which passes false.
    if (!TFTelescopeList::Open(p.TextUtf8(0), true)) return p.Fail("File not found");
    SetBool(p, true);
}

void FnListAppend(TFuncParams& p)
{
    if (!TFTelescopeList::Open(p.TextUtf8(0), false)) return p.Fail("File not found");
    SetBool(p, true);
}

void FnListSave(TFuncParams& p)
{
    if (!TFTelescopeList::Save(p.TextUtf8(0))) return p.Fail("Cannot write list to disk");
    SetBool(p, true);
}

void FnListSort(TFuncParams& p)
{
    TFTelescopeList::Sort();
    SetNone(p);
}

void FnListAdd(TFuncParams& p)
{
    // The second text exists only in the five-argument form, so ArgCount is tested before it is
    // read; the shorter form passes an empty sequence.
    const std::string sequence = p.ArgCount == 5 ? p.TextUtf8(4) : std::string();
    // Argument 3 is a number used as a flag: 1 is above 0.5 and gives true, 0 gives false.
    TFTelescopeList::Add(p.TextUtf8(0), p.Number(1), p.Number(2), sequence, p.Number(3) > 0.5);
    SetNone(p);
}

// A bar separates alternatives, among names as well as argument forms: "snnn|snnns" takes a text
// and three numbers, with or without a second text. The handlers rely on these forms when they
// index their arguments, so a changed form needs its handler changed too. The rows that take a
// path also carry bcFiles.
const TBuiltinRow kTargetListRows[] = {
    {"telescope.list.count", FnListCount, "", nullptr, bcDevice},
    {"telescope.list.clear", FnListClear, "", nullptr, bcDevice},
    {"telescope.list.ra", FnListRa, "n", nullptr, bcDevice},
    {"telescope.list.dec", FnListDec, "n", nullptr, bcDevice},
    {"telescope.list.radec", FnListRaDec, "n", nullptr, bcDevice},
    {"telescope.list.name|telescope.list.name$", FnListName, "n", nullptr, bcDevice},
    {"telescope.list.comment|telescope.list.comment$", FnListComment, "*", nullptr, bcDevice},
    {"telescope.list.dynamic", FnListDynamic, "n", nullptr, bcDevice},
    {"telescope.list.updatedynamic", FnListUpdateDynamic, "|n", nullptr, bcDevice},
    {"telescope.list.delete", FnListDelete, "n", nullptr, bcDevice},
    {"telescope.list.open", FnListOpen, "s", nullptr, bcDevice | bcFiles},
    {"telescope.list.append", FnListAppend, "s", nullptr, bcDevice | bcFiles},
    {"telescope.list.save", FnListSave, "s", nullptr, bcDevice | bcFiles},
    {"telescope.list.sort", FnListSort, "", nullptr, bcDevice},
    {"telescope.list.add", FnListAdd, "snnn|snnns", nullptr, bcDevice},
};

} // namespace

const TBuiltinFamily kTargetListFunctions{"target list", bsFamily, kTargetListRows};

} // namespace ov
