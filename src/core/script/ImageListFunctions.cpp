// The functions on the set of open images and the counters of a batch the
// command layer applies a script to. None of them needs an active image.
#include "script/ImageFamilies.h"

#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImages.h"
#include "app/filters/TAutoProcessor.h"
#include "documents/DocumentResolution.h"
#include "documents/uAstroDoc.h"
#include "script/GenericSupport.h"
#include "script/ImageScriptSupport.h"
#include "vcl/Rounding.h"

#include <string>

namespace ov {

namespace {

// Lets a script count, choose and name the open images, and read its place in a batch run. The
// select functions look a document up through OVMasterImages, bring it to the front and answer
// whether one was found. They also clear p.Document, because CurrentImage would otherwise go on
// using the image that was active before. The batch functions only read ApplyScriptIndex and
// ApplyScriptCount, which are set elsewhere.
void FnImageListCount(TFuncParams& p)
{
    p.Result->SetNumber(CountImageWindows());
}

void FnSelectPrevious(TFuncParams& p)
{
    // With fewer than two windows there is no other image to go to, so the lookup is skipped and
    // the script gets false.
    TAstroDocument* document =
        CountImageWindows() >= 2 ? OVMasterImages->NewestOtherDocument(ActiveDocument()) : nullptr;
    if (document != nullptr) document->BringToFront();
    p.Document = nullptr;
    SetBool(p, document != nullptr);
}

void FnSelectByUser(TFuncParams& p)
{
    // The headless refusal applies only when there is a real choice; with one image or none the
    // call goes on to ChooseImage.
    if (CountImageWindows() >= 2 && RefusedHeadless(p, "imagelist.selectbyuser")) return;
    TAstroDocument* document = OVMasterImages->ChooseImage(nullptr, "", "", 0);
    if (document != nullptr) document->BringToFront();
    p.Document = nullptr;
    SetBool(p, document != nullptr);
}

void FnSelectByIndex(TFuncParams& p)
{
    TAstroDocument* document = OVMasterImages->FindByIndex(RoundClamped(p.Number(0)));
    if (document != nullptr) document->BringToFront();
    p.Document = nullptr;
    SetBool(p, document != nullptr);
}

void FnSelectByName(TFuncParams& p)
{
    TAstroDocument* document = OVMasterImages->FindByFileName(p.TextUtf8(0), true);
    if (document != nullptr) document->BringToFront();
    p.Document = nullptr;
    SetBool(p, document != nullptr);
}

void FnGetNameByUser(TFuncParams& p)
{
    // The limit is above two here, as the active image does not count as an answer: with two open,
    // at most one name can be returned.
    if (CountImageWindows() > 2 && RefusedHeadless(p, "imagelist.getnamebyuser")) return;
    TAstroDocument* active = ActiveDocument();
    TAstroDocument* document = active != nullptr ? OVMasterImages->ChooseImage(active, "", "", 0) : nullptr;
    p.Document = nullptr;
    // No choice and the active image itself both give an empty text, which a script can test for.
    p.Result->SetTextUtf8(document != nullptr && document != active ? document->GetFileName()
                                                                    : std::string());
}

void FnGetNameByIndex(TFuncParams& p)
{
    TAstroDocument* document = OVMasterImages->FindByIndex(RoundClamped(p.Number(0)));
    p.Result->SetTextUtf8(document != nullptr ? document->GetFileName() : std::string());
}

void FnApplyScriptCount(TFuncParams& p)
{
    p.Result->SetNumber(ApplyScriptCount);
}

void FnApplyScriptIndex(TFuncParams& p)
{
    p.Result->SetNumber(ApplyScriptIndex);
}

void FnApplyScriptFirst(TFuncParams& p)
{
    // The index counts from 1. In a batch of one image, index 1 and count 1 make both first and
    // last true.
    SetBool(p, ApplyScriptIndex == 1);
}

void FnApplyScriptLast(TFuncParams& p)
{
    SetBool(p, ApplyScriptIndex == ApplyScriptCount);
}

const TBuiltinRow kImageListRows[] = {
    {"imagelist.count", FnImageListCount, "", nullptr, bcImage},
    {"imagelist.selectprevious", FnSelectPrevious, "", nullptr, bcImage},
    {"imagelist.selectbyuser", FnSelectByUser, "", nullptr, bcImage | bcDialog},
    {"imagelist.selectbyindex", FnSelectByIndex, "n", nullptr, bcImage},
    {"imagelist.selectbyname", FnSelectByName, "s", nullptr, bcImage},
    {"imagelist.getnamebyuser", FnGetNameByUser, "", nullptr, bcImage | bcDialog},
    {"imagelist.getnamebyindex", FnGetNameByIndex, "n", nullptr, bcImage},
    {"applyscript.count", FnApplyScriptCount, ""},
    {"applyscript.index", FnApplyScriptIndex, ""},
    {"applyscript.first", FnApplyScriptFirst, ""},
    {"applyscript.last", FnApplyScriptLast, ""},
};

} // namespace

const TBuiltinFamily kImageListFunctions{"image list and batch", bsFamily, kImageListRows};

} // namespace ov
