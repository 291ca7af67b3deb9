/*
 * Checks what platform::useSystemStandInsForDesktopFonts() does to Qt's font substitutions when
 * one of the Windows calls listed in the table fails. Before each row, init() records the
 * substitutions made without a fault; the test then puts a failing function in place of one
 * imported call, runs the same code again and compares the two results. QFont keeps its
 * substitutions for the whole process, so they are cleared between the runs, or entries of the
 * first would pass for results of the second.
 */
#include "desktopfonts.h"
#include "importtable.h"

#include <QFont>
#include <QMap>
#include <QTest>

#include <windows.h>

namespace {

using Substitutions = QMap<QString, QStringList>;

Substitutions substitutions()
{
    Substitutions table;
    for (const QString &family : QFont::substitutions())
        table[family] = QFont::substitutes(family);
    return table;
}

void removeSubstitutions()
{
    // The loop runs over the list that QFont returned, not over its live table, so entries can be
    // removed on the way.
    for (const QString &family : QFont::substitutions())
        QFont::removeSubstitutions(family);
}

// Each fails as the call does when the system cannot answer.
BOOL WINAPI failingSystemParametersInfoW(UINT, UINT, PVOID, UINT)
{
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

int WINAPI failingGetObjectW(HANDLE, int, LPVOID)
{
    return 0;
}

HFONT WINAPI failingCreateFontIndirectW(const LOGFONTW *)
{
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
}

HDC WINAPI failingGetDC(HWND)
{
    return nullptr;
}

HGDIOBJ WINAPI failingSelectObject(HDC, HGDIOBJ)
{
    return nullptr;
}

int WINAPI failingGetTextFaceW(HDC, int, LPWSTR)
{
    return 0;
}

} // namespace

class tst_DesktopFonts : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanupTestCase();

    void aFailingCallSubstitutesNothingAmiss_data();
    void aFailingCallSubstitutesNothingAmiss();

private:
    Substitutions m_withoutFaults;
};

void tst_DesktopFonts::init()
{
    // Cleared before the undisturbed run, so that m_withoutFaults holds nothing but what that run
    // adds, and again after it, so that the row starts from an empty table.
    removeSubstitutions();
    platform::useSystemStandInsForDesktopFonts();
    m_withoutFaults = substitutions();
    removeSubstitutions();
}

void tst_DesktopFonts::cleanupTestCase()
{
    removeSubstitutions();
}

void tst_DesktopFonts::aFailingCallSubstitutesNothingAmiss_data()
{
    QTest::addColumn<QByteArray>("dll");
    QTest::addColumn<QByteArray>("function");
    QTest::addColumn<void *>("replacement");
    // False where the fault must leave no substitution at all; true where some may still be made,
    // provided they are right.
    QTest::addColumn<bool>("anyFaceDrawnKnown");

    // The casts to void * hide the signatures from the compiler, so each replacement must match
    // the calling convention and parameters of the real function by hand.
    const auto row = [](const char *dll, const char *function, void *replacement, bool anyFaceDrawnKnown) {
        QTest::newRow(function) << QByteArray(dll) << QByteArray(function) << replacement << anyFaceDrawnKnown;
    };
    // Without the metrics the dialog font is still known, and the other way round.
    row("user32.dll", "SystemParametersInfoW", reinterpret_cast<void *>(&failingSystemParametersInfoW), true);
    row("gdi32.dll", "GetObjectW", reinterpret_cast<void *>(&failingGetObjectW), true);
    row("gdi32.dll", "CreateFontIndirectW", reinterpret_cast<void *>(&failingCreateFontIndirectW), false);
    row("user32.dll", "GetDC", reinterpret_cast<void *>(&failingGetDC), false);
    row("gdi32.dll", "SelectObject", reinterpret_cast<void *>(&failingSelectObject), false);
    row("gdi32.dll", "GetTextFaceW", reinterpret_cast<void *>(&failingGetTextFaceW), false);
}

// A font the system cannot tell about is left to Qt: no face without a name, and no face drawn
// in the screen's own font ("System" on Windows), which is what a font not chosen leaves.
void tst_DesktopFonts::aFailingCallSubstitutesNothingAmiss()
{
    QFETCH(QByteArray, dll);
    QFETCH(QByteArray, function);
    QFETCH(void *, replacement);
    QFETCH(bool, anyFaceDrawnKnown);

    {
        const importtable::Replaced failing(dll.constData(), function.constData(), replacement);
        // Without this a row could pass with no fault at work, since an undisturbed run gives just
        // what m_withoutFaults holds.
        QVERIFY(failing.replaced());
        platform::useSystemStandInsForDesktopFonts();
    }

    const Substitutions made = substitutions();
    if (!anyFaceDrawnKnown)
        QCOMPARE(made, Substitutions());
    // A key missing from m_withoutFaults gives an empty list here, so a substitution that appears
    // only under the fault fails as well.
    for (auto substitution = made.cbegin(); substitution != made.cend(); ++substitution)
        QCOMPARE(substitution.value(), m_withoutFaults.value(substitution.key()));
}

QTEST_MAIN(tst_DesktopFonts)
#include "tst_desktopfonts.moc"
