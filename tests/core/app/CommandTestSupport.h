#pragma once

// What the tests of the image commands share: fresh command singletons,
// the stored image empty, and documents in windows that join a fake MDI
// frame as they are made (the newest is active).

#include "app/commands/TOVMaster.h"
#include "base/image/StoredImage.h"
#include "core/app/FakeFrame.h"
#include "core/documents/DocumentTestSupport.h"

namespace ov::test {

class CommandTest : public ShownDocumentTest
{
protected:
    void SetUp() override
    {
        ShownDocumentTest::SetUp();
        InitializeCommands();
        ClearStoredImage();
        windows.Made = [this](TFakeMainChild* window) { frame.Add(window); };
    }
    void TearDown() override
    {
        ClearStoredImage();
        FinalizeCommands();
        ShownDocumentTest::TearDown();
    }

    // A document of that size, every pixel Value, named /data/M31.fit.
    TAstroDocument* Open(int32_t w = 8, int32_t h = 6, float value = 1.0f)
    {
        TAstroDocument* document = Shown(w, h);
        document->Image->Fill(value);
        return document;
    }

    TFakeMDIFrame frame;
};

} // namespace ov::test
