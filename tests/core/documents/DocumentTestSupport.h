#pragma once

#include "base/image/MaskUndo.h"
#include "base/options/TOVOptions.h"
#include "core/documents/FakeWindows.h"
#include "documents/forms/IFormFindStars.h"
#include "documents/uAstroDoc.h"
#include "vcl/RecordingUiServices.h"

#include <gtest/gtest.h>

#include <memory>

namespace ov::test {

// Every document test starts from fresh options, counters, mask undo
// buffer and call log, with its boxes recorded.
class DocumentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetGlobalOptions();
        ResetAstroDocUnit();
        ClearMaskUndo();
        CallLog().clear();
        vcl::SetUiServices(&Ui);
    }
    void TearDown() override
    {
        vcl::SetUiServices(nullptr);
        ReleaseFormFindStars();
        SetFormFindStarsFactory(nullptr);
        ResetGlobalOptions();
    }

    // A document without a window whose image has the size, every pixel Value.
    static std::unique_ptr<TAstroDocument> MakeDocument(int32_t w, int32_t h, bool color = false,
                                                        float value = 0.0f)
    {
        std::unique_ptr<TAstroDocument> document = TAstroDocument::CreateBlank(w, h, color, true);
        document->Image->Fill(value);
        return document;
    }

    vcl::TRecordingUiServices Ui;
};

// Documents in windows of their own, with a main window; the windows own
// the documents and free them at the end of the test.
class ShownDocumentTest : public DocumentTest
{
protected:
    // A document of that size in a new window (zoom 2, not shown), named
    // /data/M31.fit; the call log starts empty afterwards.
    TAstroDocument* Shown(int32_t w, int32_t h)
    {
        auto doc = MakeDocument(w, h);
        doc->FilePath = "/data/M31.fit";
        EXPECT_TRUE(doc->CreateView(2, false));
        CallLog().clear();
        return doc.release();
    }

    TFakeWindowFactory windows;
    TFakeMainForm mainForm;
};

} // namespace ov::test
