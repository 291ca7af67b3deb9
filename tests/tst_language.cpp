// Qt's own texts in the real window speak the language of the system that the test runs in, as
// the program's start has them: CTest runs it in English, German, French and Hebrew (LANG, and
// under Wine the Windows language that Wine takes from it). The editor's own texts stay as they are.
#include "editorfixture.h"
#include "qtplatform.h"
#include "qttranslations.h"
#include "savefixture.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// What Qt's translations say, as a player of each language reads it.
struct QtTexts {
    QString language;
    QStringList closeQuestionButtons;
    QStringList valueBoxMenu;
    QStringList openDialog;
};

const QtTexts qtTexts[] = {
    {QStringLiteral("en"),
     {QStringLiteral("&Yes"), QStringLiteral("&No")},
     {QStringLiteral("&Undo"), QStringLiteral("&Redo"), QStringLiteral("Cu&t"), QStringLiteral("&Copy"),
      QStringLiteral("&Paste"), QStringLiteral("Delete"), QStringLiteral("Select All")},
     {QStringLiteral("Look in:"), QStringLiteral("File &name:"), QStringLiteral("&Open"), QStringLiteral("Cancel")}},
    {QStringLiteral("de"),
     {QStringLiteral("&Ja"), QStringLiteral("&Nein")},
     {QStringLiteral("&Rückgängig"), QStringLiteral("Wieder&herstellen"), QStringLiteral("&Ausschneiden"),
      QStringLiteral("&Kopieren"), QStringLiteral("Einf&ügen"), QStringLiteral("Löschen"), QStringLiteral("Alles auswählen")},
     {QStringLiteral("Suchen in:"), QStringLiteral("Datei&name:"), QStringLiteral("&Öffnen"), QStringLiteral("Abbrechen")}},
    {QStringLiteral("fr"),
     {QStringLiteral("&Oui"), QStringLiteral("&Non")},
     {QStringLiteral("&Annuler"), QStringLiteral("&Rétablir"), QStringLiteral("Co&uper"), QStringLiteral("Cop&ier"),
      QStringLiteral("Co&ller"), QStringLiteral("Supprimer"), QStringLiteral("Tout sélectionner")},
     {QStringLiteral("Voir dans :"), QStringLiteral("&Nom de fichier :"), QStringLiteral("&Ouvrir"), QStringLiteral("Annuler")}},
    // A language that Qt writes right to left.
    {QStringLiteral("he"),
     {QStringLiteral("&כן"), QStringLiteral("&לא")},
     {QStringLiteral("&בטל"), QStringLiteral("בצע &שוב"), QStringLiteral("&גזור"), QStringLiteral("הע&תק"),
      QStringLiteral("ה&דבק"), QStringLiteral("מחק"), QStringLiteral("בחר הכל")},
     {QStringLiteral("חפש בתוך:"), QStringLiteral("&שם קובץ:"), QStringLiteral("&פתח"), QStringLiteral("ביטול")}},
};

// The window's own texts, which no language changes.
const QStringList windowTexts{QStringLiteral("&Load"), QStringLiteral("&Save"), QStringLiteral("&About"),
                              QStringLiteral("&Exit")};

const QString closeQuestion = QStringLiteral(
    "This file has been modified! You will abort all modifications if you do not save them!\n"
    "Do you still wish to proceed with this exit?");

// The texts of the system's language; English where Qt has no translation for it, as in C.
const QtTexts &expectedTexts()
{
    const QString language = QLocale::languageToCode(QLocale::system().language());
    for (const QtTexts &texts : qtTexts) {
        if (texts.language == language)
            return texts;
    }
    return qtTexts[0];
}

// Runs `look` on the modal window that `open` opens, once it is there, and closes that window.
void whileModalOpen(const std::function<void()> &open, const std::function<void(QWidget *)> &look)
{
    bool looked = false;
    QTimer::singleShot(0, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal)
            look(modal);
        looked = modal != nullptr;
        if (modal)
            modal->close();
    });
    open();
    QVERIFY2(looked, "no modal window opened");
}

QStringList buttonTexts(const QWidget *parent)
{
    QStringList texts;
    for (const QAbstractButton *button : parent->findChildren<QAbstractButton *>()) {
        if (button->isVisible() && !button->text().isEmpty())
            texts += button->text();
    }
    return texts;
}

} // namespace

class tst_Language : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void runsInTheLanguageItWasGiven();
    void closeQuestionAnswersInTheSystemsLanguage();
    void valueBoxMenuSpeaksTheSystemsLanguage();
    void openDialogSpeaksTheSystemsLanguage();
    void windowKeepsItsOwnTextsAndLayout();

private:
    QTemporaryDir m_dir;
    platform::QtMessageBoxes m_boxes;
    platform::QtFileChooser m_chooser;
    RecordingProgramEnd m_programEnd;
    RecordingFileSystem m_fileSystem;
    std::unique_ptr<editor::frmMain> m_window;
};

void tst_Language::initTestCase()
{
    platform::speakTheSystemsLanguage();
    QVERIFY(m_dir.isValid());
    savefixture::writeFile(m_dir.filePath(QStringLiteral("slot1.sav")), savefixture::numberedSave());
}

// The real window with the real message boxes and open-file dialog, a save open in it.
void tst_Language::init()
{
    m_window = std::make_unique<editor::frmMain>(
        editor::frmMain::Services{m_boxes, m_chooser, m_programEnd, m_fileSystem});
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->openNamedFile(m_dir.filePath(QStringLiteral("slot1.sav")), QStringLiteral("slot1.sav"));
}

void tst_Language::cleanup()
{
    m_window.reset();
}

// The test must not pass in English where it was to run in another language.
void tst_Language::runsInTheLanguageItWasGiven()
{
    const QString wanted = qEnvironmentVariable("KRV2SGE_TEST_LANGUAGE");
    QVERIFY2(!wanted.isEmpty(), "KRV2SGE_TEST_LANGUAGE names the language that CTest runs the test in");
    QCOMPARE(expectedTexts().language, wanted);
}

void tst_Language::closeQuestionAnswersInTheSystemsLanguage()
{
    auto *gold = m_window->findChild<QLineEdit *>(QStringLiteral("Text1"));
    gold->setFocus();
    QTest::keyClicks(gold, QStringLiteral("7"));
    QStringList buttons;
    QString text;
    QString caption;
    whileModalOpen([&] { m_window->close(); },
                   [&](QWidget *modal) {
                       auto *box = qobject_cast<QMessageBox *>(modal);
                       QVERIFY(box);
                       text = box->text();
                       caption = box->windowTitle();
                       buttons = QStringList{box->button(QMessageBox::Yes)->text(), box->button(QMessageBox::No)->text()};
                       box->button(QMessageBox::No)->click();
                   });

    QCOMPARE(buttons, expectedTexts().closeQuestionButtons);
    QCOMPARE(text, closeQuestion);
    QCOMPARE(caption, QStringLiteral("Korvanth II - SGE"));
    QVERIFY(m_window->isVisible());
}

// The menu that the right mouse button opens in a value box.
void tst_Language::valueBoxMenuSpeaksTheSystemsLanguage()
{
    auto *gold = m_window->findChild<QLineEdit *>(QStringLiteral("Text1"));
    const QPoint middle = gold->rect().center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, middle, gold->mapToGlobal(middle));
    QCoreApplication::sendEvent(gold, &click);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);

    QStringList items;
    for (const QAction *action : menu->actions()) {
        // The key that an item has is told after a tab.
        if (!action->isSeparator())
            items += action->text().section(u'\t', 0, 0);
    }
    menu->close();

    QCOMPARE(items, expectedTexts().valueBoxMenu);
}

// Windows shows its own dialog, which speaks the system's language by itself.
void tst_Language::openDialogSpeaksTheSystemsLanguage()
{
    if (onWindows())
        QSKIP("Windows shows its common dialog, a native window that the toolkit does not see");
    QStringList texts;
    QString title;
    whileModalOpen([&] { QTest::mouseClick(m_window->findChild<QPushButton *>(QStringLiteral("cmdLoad")), Qt::LeftButton); },
                   [&](QWidget *modal) {
                       auto *dialog = qobject_cast<QFileDialog *>(modal);
                       QVERIFY(dialog);
                       title = dialog->windowTitle();
                       for (const char *name : {"lookInLabel", "fileNameLabel"})
                           texts += dialog->findChild<QLabel *>(QLatin1String(name))->text();
                       const auto *buttons = dialog->findChild<QDialogButtonBox *>();
                       texts += buttons->button(QDialogButtonBox::Open)->text();
                       texts += buttons->button(QDialogButtonBox::Cancel)->text();
                   });

    QCOMPARE(texts, expectedTexts().openDialog);
    QCOMPARE(title, QStringLiteral("Please find your Savegame."));
}

// Qt lays a window out right to left for some languages; this one keeps its English form.
void tst_Language::windowKeepsItsOwnTextsAndLayout()
{
    QStringList buttons = buttonTexts(m_window.get());
    buttons.sort();
    QStringList expected = windowTexts;
    expected.sort();
    QCOMPARE(buttons, expected);
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Korvanth II - SGE - File not been modified"));
    QCOMPARE(m_window->layoutDirection(), Qt::LeftToRight);
}

QTEST_MAIN(tst_Language)
#include "tst_language.moc"
