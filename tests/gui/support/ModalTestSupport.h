#pragma once

// Answering modal forms in widget tests: a form shown with ShowModal is
// answered from the modal hook, active, so that focus moves and keys arrive
// as a person's would.
//
//   const TModalResult result = ov::test::RunModal(*ask, [&] { ask->ButOK.Click(); });

#include "vcl/TForm.h"

#include <QtTest>

#include <functional>

namespace ov::test {

// Shows Form modally; Act answers it once it is shown and active.
inline vcl::TModalResult RunModal(vcl::TForm& form, const std::function<void()>& act)
{
    vcl::SetModalHook([&](vcl::TForm& shown) {
        if (&shown != &form) return;
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        act();
    });
    const vcl::TModalResult result = form.ShowModal();
    vcl::SetModalHook(nullptr);
    return result;
}

// Answers every form shown with ShowModal from now on with Act, once it is
// shown and active; a form that Act leaves open (a check failed half-way) is
// cancelled, so that the test ends instead of waiting.
inline void AnswerModals(const std::function<void(vcl::TForm&)>& act)
{
    vcl::SetModalHook([act](vcl::TForm& shown) {
        shown.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&shown));
        act(shown);
        if (shown.ModalResult() == vcl::mrNone) shown.SetModalResult(vcl::mrCancel);
    });
}

// The widget a person's key goes to: the form's focused control.
inline QWidget* KeyTarget(vcl::TForm& form)
{
    return form.focusWidget() ? form.focusWidget() : &form;
}

} // namespace ov::test
