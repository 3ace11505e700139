/*
 * Makes and frees the command singletons behind a call count. InitializeCommands creates the
 * owner, whose constructor fills the global pointers the rest of the program uses; the matching
 * FinalizeCommands deletes it, and its destructor empties them again.
 */
#include "app/commands/TOVMaster.h"

#include "app/commands/TOVMasterAnnotation.h"
#include "app/commands/TOVMasterAnnotations.h"
#include "app/commands/TOVMasterImage.h"
#include "app/commands/TOVMasterImages.h"
#include "app/commands/TOVMasterLiveFilter.h"
#include "app/commands/TOVMasterMask.h"
#include "app/commands/TOVMasterModalCommand.h"
#include "app/commands/TOVMasterTool.h"

namespace ov {

namespace {

int32_t initCount = 0;

template <class T> void Free(T*& reference)
{
    // The global is null before the destructor runs, so code called from there finds no
    // half-destroyed object.
    T* object = reference;
    reference = nullptr;
    delete object;
}

} // namespace

TOVMaster::TOVMaster()
{
    OVMasterImage = new TOVMasterImage;
    OVMasterImages = new TOVMasterImages;
    OVMasterAnnotation = new TOVMasterAnnotation;
    OVMasterAnnotations = new TOVMasterAnnotations;
    OVMasterMask = new TOVMasterMask;
    OVMasterLiveFilter = new TOVMasterLiveFilter;
    OVMasterModalCommand = new TOVMasterModalCommand;
    OVMasterTool = new TOVMasterTool;
}

TOVMaster::~TOVMaster()
{
    Free(OVMasterImage);
    Free(OVMasterImages);
    Free(OVMasterAnnotation);
    Free(OVMasterAnnotations);
    Free(OVMasterMask);
    Free(OVMasterLiveFilter);
    Free(OVMasterModalCommand);
    Free(OVMasterTool);
}

void InitializeCommands()
{
    if (initCount++ == 0) OVMaster = new TOVMaster;
}

void FinalizeCommands()
{
    // A surplus call at zero returns without making the count negative. From 2 the count drops to
    // 1 and nothing is freed; from 1 it reaches 0 and the owner goes.
    if (initCount == 0 || --initCount > 0) return;
    Free(OVMaster);
}

} // namespace ov
