/*
 * Checks that a form's texts, hints, items and menus are replaced from a list of key=translation
 * lines. A test puts a language in use, builds a form, runs the walk through TranslateOwner or
 * TranslateForm, and compares what the controls then show. The language and the list of missing
 * texts are shared by the whole program, so both are cleared around each test. Expected texts are
 * compared after the walk, because the controls keep their English text until then. Some tests
 * also read the list of missing texts, which shows what was looked up in vain and in what order.
 */
#include "gui/support/GuiTestMain.h"

#include "ui/MissingTexts.h"
#include "ui/TQKLang.h"
#include "ui/Translate.h"
#include "vcl/TButton.h"
#include "vcl/TCheckBox.h"
#include "vcl/TComboBox.h"
#include "vcl/TEdit.h"
#include "vcl/TForm.h"
#include "vcl/TLabel.h"
#include "vcl/TListBox.h"
#include "vcl/TMenus.h"
#include "vcl/TRadioGroup.h"
#include "vcl/TTimer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <string>
#include <vector>

using namespace ov;
using namespace ov::vcl;

namespace {

using TLines = std::vector<std::string>;

// Makes the language of these file lines the one in use.
void UseLines(const TLines& lines)
{
    // The lines go in through the constructor of TLanguageFile, so no file on disk is needed. The
    // object is shared and const: it cannot be altered through this pointer once it is in use,
    // only replaced by another call.
    SetLanguage(std::make_shared<const TLanguageFile>(lines));
}

// Texts are given as UTF-8 bytes, so accented letters are written as escapes: \xC3\xA9 is one
// character, é, in the result.
QString U(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// A form with one control of each kind the translation walk handles.
class TFormSample : public TForm
{
public:
    // The default member initialisers below have run before this body starts, so the controls
    // already exist here. The texts set are keys of SampleLines; a text without a line there would
    // stay English.
    TFormSample()
    {
        SetText(U("Settings"));
        Label1->SetText(U("Level"));
        Edit1->SetText(U("Name"));
        Button1->SetText(U("Close"));
        Button1->SetHint(U("Closes the window"));
        for (const char* colour : {"Red", "Green", "Blue"})
            Combo1->AddItem(U(colour));
        // Blue, the last entry, is chosen so that a walk which loses the selection while it
        // replaces the items would be noticed.
        Combo1->SetItemIndex(2);
        Check1->SetText(U("Invert"));
    }

    // It is a member and not allocated, so it is destroyed before the TForm part of the object,
    // while its owner still exists. The controls below are handed to the form as their owner and
    // are not deleted here.
    TQKLang QKLang1{this};
    TLabel* Label1 = new TLabel(this);
    TEdit* Edit1 = new TEdit(this);
    TButton* Button1 = new TButton(this);
    TComboBox* Combo1 = new TComboBox(this);
    TCheckBox* Check1 = new TCheckBox(this);
};

// The part before the equals sign is the English key, the part after it the translation. A hex
// escape takes in as many hex digits as follow, so a letter from a to f right after one would be
// swallowed; the g of glages and the t of tre end theirs. Ampersands belong to the key, as in
// &File.
const TLines SampleLines = {"Settings=R\xC3\xA9glages",
                            "Level=Niveau",
                            "Name=Nom",
                            "Close=Fermer",
                            "Closes the window=Ferme la fen\xC3\xAAtre",
                            "Red=Rouge",
                            "Green=Vert",
                            "Blue=Bleu",
                            "Invert=Inverser",
                            "Open=Ouvrir",
                            "&File=&Fichier",
                            "Opens a file=Ouvre un fichier",
                            "Copy=Copier",
                            "Mode=Mode",
                            "Fast=Rapide",
                            "Slow=Lent",
                            "12 abc=12 xyz",
                            "1.5=1,5"};

class TestQKLang : public QObject
{
    Q_OBJECT

private slots:
    // Clearing before a test as well as after it means that a test does not depend on what ran
    // earlier. A failing check leaves the test function at once, so the clearing cannot sit at the
    // end of the tests themselves.
    void init() { Clear(); }
    void cleanup() { Clear(); }

    void translatesCaptionTextsHintsAndItems()
    {
        UseLines(SampleLines);
        TFormSample form;
        // TranslateOwner takes no form: it works on the one given to the constructor, here the
        // form that holds the component.
        form.QKLang1.TranslateOwner();
        QCOMPARE(form.Text(), U("R\xC3\xA9glages"));
        QCOMPARE(form.Label1->Text(), U("Niveau"));
        QCOMPARE(form.Edit1->Text(), U("Nom"));
        QCOMPARE(form.Button1->Text(), U("Fermer"));
        QCOMPARE(form.Button1->Hint(), U("Ferme la fen\xC3\xAAtre"));
        QCOMPARE(form.Check1->Text(), U("Inverser"));
        QCOMPARE(form.Combo1->Item(0), U("Rouge"));
        QCOMPARE(form.Combo1->Item(1), U("Vert"));
        // The third item stays chosen after its items were translated.
        QCOMPARE(form.Combo1->ItemIndex(), 2);
        QCOMPARE(form.Combo1->Text(), U("Bleu"));
    }

    void listsKeepTheirSelectionAndRadioGroupsTheirItems()
    {
        UseLines(SampleLines);
        TForm form;
        TQKLang lang(&form);
        auto* picked = new TListBox(&form);
        auto* unpicked = new TListBox(&form);
        auto* group = new TRadioGroup(&form);
        for (TListBox* list : {picked, unpicked})
            for (const char* colour : {"Red", "Green", "Blue"})
                list->AddItem(U(colour));
        picked->SetItemIndex(2);
        // With nothing chosen, the index has to stay at -1 after the items were replaced, and must
        // not become 0 or the last item.
        unpicked->SetItemIndex(-1);
        group->SetText(U("Mode"));
        group->AddItem(U("Fast"));
        group->AddItem(U("Slow"));
        group->SetItemIndex(1);
        // The form is passed in here, in contrast to TranslateOwner, which finds it by itself.
        lang.TranslateForm(form);
        QCOMPARE(picked->Item(2), U("Bleu"));
        QCOMPARE(picked->ItemIndex(), 2);
        QCOMPARE(unpicked->Item(0), U("Rouge"));
        QCOMPARE(unpicked->ItemIndex(), -1);
        QCOMPARE(group->Item(0), U("Rapide"));
        QCOMPARE(group->Item(1), U("Lent"));
        QCOMPARE(group->ItemIndex(), 1);
    }

    void translatesMainAndPopupMenusWithTheirSubItems()
    {
        UseLines(SampleLines);
        // Locals are destroyed in reverse order, so the menus, items and the translator go before
        // the form that owns them. Declaring the form later would turn that round.
        TForm form;
        TQKLang lang(&form);
        TMainMenu mainMenu(&form);
        TMenuItem file(&form);
        TMenuItem open(&form);
        TPopupMenu popup(&form);
        TMenuItem copy(&form);
        file.SetCaption(U("&File"));
        open.SetCaption(U("Open"));
        open.SetHint(U("Opens a file"));
        mainMenu.Items().Add(&file);
        // Open hangs below File, not directly in the menu, so its translation shows that the walk
        // descends into sub-items.
        file.Add(&open);
        popup.Items().Add(&copy);
        copy.SetCaption(U("Copy"));
        // Creating a main menu with the form as owner was enough to make it the form's menu;
        // nothing here assigns it.
        QCOMPARE(form.Menu, &mainMenu);
        lang.TranslateForm(form);
        QCOMPARE(file.Caption(), U("&Fichier"));
        QCOMPARE(open.Caption(), U("Ouvrir"));
        QCOMPARE(open.Hint(), U("Ouvre un fichier"));
        QCOMPARE(copy.Caption(), U("Copier"));
    }

    void lastLineDecidesAndAnEmptyOverrideResets()
    {
        struct Case
        {
            TLines lines;
            QString shown;
            std::vector<std::string> missing;
        };
        // In the first case the key occurs twice and the later line wins, so Fermer gives way to
        // Quitter. In the last case the only line for Close is empty: no translation ever existed,
        // so the text stays English and also counts as missing.
        const std::vector<Case> cases = {
            {{"Close=Fermer", "Close=Quitter"}, U("Quitter"), {}},
            // The empty line puts the English text back; Close was found, so
            // it is not missing.
            {{"Close=Fermer", "Close="}, U("Close"), {}},
            {{"Close=", "Other=Autre"}, U("Close"), {"Close"}},
        };
        for (const Case& c : cases) {
            // The cases run inside one test function, so init does not run between them. Without
            // this call the missing text of one case would still be listed in the next.
            Clear();
            UseLines(c.lines);
            EnableMissingTexts();
            TForm form;
            TQKLang lang(&form);
            auto* button = new TButton(&form);
            button->SetText(U("Close"));
            lang.TranslateForm(form);
            QCOMPARE(button->Text(), c.shown);
            // The form's empty caption is never recorded.
            QCOMPARE(GlobalMissingTexts.Texts(), c.missing);
        }
    }

    void lineBreakKeyFromALanguageFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("QLng9_FR.ini"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file starts with a UTF-8 byte order mark, which must not become part of the first
        // key. In both halves of a line ^p stands for a line break: Two^plines matches a label
        // with CR LF between the words, and Deux^plignes is shown with CR LF too. The second line
        // also gives TranslateOwner the more than one line it needs.
        file.write("\xEF\xBB\xBFTwo^plines=Deux^plignes\r\nClose=Fermer\r\n");
        // Closing writes out what is still buffered; the load below opens the file by its path and
        // would otherwise find it empty or cut short.
        file.close();
        TForm form;
        TQKLang lang(&form);
        QVERIFY(lang.LoadLanguageFile(path.toStdString()));
        auto* label = new TLabel(&form);
        label->SetText(U("Two\r\nlines"));
        lang.TranslateOwner();
        QCOMPARE(label->Text(), U("Deux\r\nlignes"));
        // A file that cannot be read keeps the language in use.
        QVERIFY(!lang.LoadLanguageFile(dir.filePath(QStringLiteral("none.ini")).toStdString()));
        QCOMPARE(QString::fromStdString(Translate("Close")), U("Fermer"));
    }

    void whichControlTextsAreLookedUp()
    {
        UseLines(SampleLines);
        TForm form;
        TQKLang lang(&form);
        auto* label = new TLabel(&form);
        auto* edit = new TEdit(&form);
        auto* button = new TButton(&form);
        auto* decimal = new TEdit(&form);
        // The same text goes into three kinds of control. Its second character is the digit 2, so
        // the edit and the button keep it, while the label is translated. In 1.5 the second
        // character is a point, so that edit is looked up although its text is a number.
        label->SetText(U("12 abc"));
        edit->SetText(U("12 abc"));
        button->SetText(U("12 abc"));
        decimal->SetText(U("1.5"));
        lang.TranslateForm(form);
        // A label always; other controls not when the second character is a digit.
        QCOMPARE(label->Text(), U("12 xyz"));
        QCOMPARE(edit->Text(), U("12 abc"));
        QCOMPARE(button->Text(), U("12 abc"));
        QCOMPARE(decimal->Text(), U("1,5"));
    }

    void tooShortAndTooLongTextsAreNotLookedUp()
    {
        // These two lengths lie on either side of the limit: 249 characters are still looked up,
        // 250 are not.
        const std::string long250(250, 'a');
        const std::string long249(249, 'a');
        // All three texts have a translation, so one that stays unchanged was left out for its
        // length and not for want of a line. At the lower end a single character is too short.
        UseLines({"A=Un", long250 + "=long", long249 + "=ok"});
        TForm form;
        TQKLang lang(&form);
        auto* one = new TLabel(&form);
        auto* tooLong = new TLabel(&form);
        auto* longest = new TButton(&form);
        one->SetText(U("A"));
        tooLong->SetText(QString::fromStdString(long250));
        longest->SetText(QString::fromStdString(long249));
        lang.TranslateForm(form);
        QCOMPARE(one->Text(), U("A"));
        QCOMPARE(tooLong->Text(), QString::fromStdString(long250));
        QCOMPARE(longest->Text(), U("ok"));
    }

    void translateOwnerNeedsMoreThanOneLine()
    {
        // A language of one line is the border case: TranslateOwner leaves the form alone, while
        // Translate below still finds the line.
        UseLines({"Close=Fermer"});
        TFormSample form;
        form.QKLang1.TranslateOwner();
        QCOMPARE(form.Button1->Text(), U("Close"));
        // Direct lookups still use the single line.
        QCOMPARE(QString::fromStdString(Translate("Close")), U("Fermer"));
        // A component without an owner form translates nothing.
        UseLines(SampleLines);
        TQKLang ownerless(nullptr);
        ownerless.TranslateOwner();
        // The first call left the English texts in place, so the same form can be translated now
        // that the language has enough lines.
        form.QKLang1.TranslateOwner();
        QCOMPARE(form.Button1->Text(), U("Fermer"));
    }

    void walkFollowsTheFormsComponentsInCreationOrder()
    {
        // Each text the walk looks up without a translation is recorded, in
        // the order of the walk.
        UseLines({"x=y", "z=w"});
        // Neither line above matches a text on the form, so whatever the walk looks up ends in the
        // list. That turns the list into a record of its route.
        EnableMissingTexts();
        TForm form;
        form.SetText(U("Caption"));
        TMainMenu menu(&form);
        TMenuItem top(&form);
        top.SetCaption(U("Top"));
        menu.Items().Add(&top);
        auto* first = new TButton(&form);
        first->SetText(U("First"));
        TTimer timer(&form);
        TPopupMenu popup(&form);
        TMenuItem popItem(&form);
        popItem.SetCaption(U("PopItem"));
        popup.Items().Add(&popItem);
        // The translator is itself a component of the form, created between the popup item and the
        // second control, and so it is reported at that place in the expected list.
        TQKLang lang(&form);
        auto* second = new TLabel(&form);
        second->SetText(U("Second"));
        // Qt's order of children differs from the creation order.
        first->raise();
        // A control that no form owns is not visited, wherever it sits.
        auto* stranger = new TButton(nullptr);
        // This sets only the Qt parent. The owner stays null, which keeps the button out of the
        // form's components, while Qt still deletes it together with the form.
        stranger->setParent(&form);
        stranger->SetText(U("Stranger"));

        std::vector<TComponent*> unknown;
        lang.OnUnknownComponent = [&](TComponent* sender) { unknown.push_back(sender); };
        lang.TranslateForm(form);

        const std::vector<std::string> order = {"Caption", "Top", "First", "PopItem", "Second"};
        QCOMPARE(GlobalMissingTexts.Texts(), order);
        // Every component that is no control, popup menus included, in
        // creation order; the menu items too (their menus translated them).
        const std::vector<TComponent*> expected = {&menu, &top, &timer, &popup, &popItem, &lang};
        // The list holds pointers, so this compares identity and order. The button and the label
        // are absent, as controls do not reach the handler.
        QCOMPARE(unknown, expected);
        QCOMPARE(stranger->Text(), U("Stranger"));
    }

    void missingTextsAreCollectedOnce()
    {
        UseLines(SampleLines);
        EnableMissingTexts();
        // Two labels on each of three forms give six lookups but one entry. The second spelling
        // differs only in case and counts as the same text, so the first one seen is kept. Close
        // has a translation and is not listed.
        for (const char* text : {"Untranslated", "untranslated", "Close"}) {
            TForm form;
            // Settings has a translation, so the caption adds nothing to the list.
            form.SetText(U("Settings"));
            TQKLang lang(&form);
            for (int i = 0; i < 2; ++i)
                (new TLabel(&form))->SetText(U(text));
            lang.TranslateOwner();
        }
        QCOMPARE(GlobalMissingTexts.Texts(), std::vector<std::string>{"Untranslated"});
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("missing.txt"));
        QVERIFY(GlobalMissingTexts.Save(path.toStdString()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("Untranslated\r\n"));
        // Collecting was switched on above and is off again once the list has been saved.
        QVERIFY(!GlobalMissingTexts.Enabled());
    }

private:
    // The null pointer leaves no language in use. Both calls are needed, since the list of missing
    // texts is kept apart from the language.
    static void Clear()
    {
        SetLanguage(nullptr);
        GlobalMissingTexts.Reset();
    }
};

} // namespace

// The test class is declared in a .cpp file, so the code that moc generates for Q_OBJECT has to be
// included here, after the class is complete.
ORVETICA_GUI_TEST_MAIN(TestQKLang)
#include "tst_TQKLang.moc"
