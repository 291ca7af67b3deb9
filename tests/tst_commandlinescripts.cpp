// The built program's command line as scripts use it: numbers in plain digits whatever the locale,
// each option once, output that is written or told as not written, no display, and names that are
// no UTF-8. Each runs the program as a shell starts it.
#include "editorfixture.h"
#include "savefixture.h"
#include "startedprogram.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#ifdef Q_OS_UNIX
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#endif

using savefile::Resource;
using namespace savefixture;
using namespace Qt::StringLiterals;

namespace {

const QString programName = QStringLiteral("krv2sge: ");
const QString noSuchPlayer = QStringLiteral("The player number must be from 1 to 8.");
const QString noDisplay = QStringLiteral("There is no display to show the window on; --show and --player need none.");
const QString goldForm = QStringLiteral("--gold takes a whole number from 0 to 301989887 in plain digits, not \"%1\".");
const QString playerForm = QStringLiteral("--player takes a number from 1 to 8 in plain digits, not \"%1\".");
const QStringList locales{QStringLiteral("C"), QStringLiteral("de_DE.UTF-8"), QStringLiteral("fr_FR.UTF-8")};

// The amounts that a change leaves in player 3 of the numbered save, or none where nothing may change.
struct Amounts
{
    int player = 0;
    quint32 gold = 0;
    quint32 wood = 0;
    quint32 oil = 0;
};

struct Ran
{
    int exitStatus = -1;
    QStringList output;
    QStringList errors;
};

// Where the standard streams of the program go, other than to the test.
enum class Streams { ToTheTest, OutputToAFullDisk, OutputClosed, ErrorClosed, BothClosed, OutputToAClosedPipe };

// What a desktop session, or its absence, puts in the environment.
enum class Desktop { None, XcbNamed, WaylandNamed, DisplayThatIsNotThere, PlatformThatIsNotThere };

// The line `text` of a table row split at its blanks, as a script reads it.
QStringList fieldsOf(const QString &text)
{
    return text.split(u' ', Qt::SkipEmptyParts);
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

#ifdef Q_OS_UNIX
// As the system holds the names, which Qt leaves out where they are no UTF-8.
QList<QByteArray> rawEntriesOf(const QByteArray &folder)
{
    QList<QByteArray> names;
    DIR *entries = ::opendir(folder.constData());
    if (!entries)
        return names;
    while (const dirent *entry = ::readdir(entries)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names += name;
    }
    ::closedir(entries);
    return names;
}
#endif

} // namespace

Q_DECLARE_METATYPE(Amounts)
Q_DECLARE_METATYPE(Streams)
Q_DECLARE_METATYPE(Desktop)

class tst_CommandLineScripts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void helpTellsTheNumbersAndTheStatuses();
    void numbersInPlainDigitsWhateverTheLocale_data();
    void numbersInPlainDigitsWhateverTheLocale();
    void failedWriteEndsWithAFailure_data();
    void failedWriteEndsWithAFailure();
    void windowThatCannotBeShownIsOneLine_data();
    void windowThatCannotBeShownIsOneLine();
    void nameThatIsNoUtf8IsTold_data();
    void nameThatIsNoUtf8IsTold();
    void severalSavesShownAsAShellPassesThem_data();
    void severalSavesShownAsAShellPassesThem();

private:
    [[nodiscard]] QString savePath() const { return m_dir->filePath(QStringLiteral("slot1.sav")); }
    [[nodiscard]] QProcessEnvironment environment(const QString &locale) const;
    [[nodiscard]] Ran run(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
                          Streams streams = Streams::ToTheTest) const;

    QTemporaryDir m_locales;
    QString m_whyNoLocales;
    std::unique_ptr<QTemporaryDir> m_dir;
};

// The locales are made for the test, as a player's system has them, in a folder of its own.
void tst_CommandLineScripts::initTestCase()
{
    QVERIFY(m_locales.isValid());
    if (onWindows())
        return;
    for (const QString &locale : locales.sliced(1)) {
        QProcess localedef;
        localedef.start(QStringLiteral("localedef"), {QStringLiteral("-i"), locale.section(u'.', 0, 0),
                                                      QStringLiteral("-f"), QStringLiteral("UTF-8"),
                                                      m_locales.filePath(locale)});
        if (!localedef.waitForFinished(60000) || localedef.exitStatus() != QProcess::NormalExit
            || localedef.exitCode() != 0)
            m_whyNoLocales = QStringLiteral("localedef could not make %1 (Debian package locales): %2")
                                 .arg(locale, QString::fromLocal8Bit(localedef.readAllStandardError()));
        // Both write a decimal comma, as the C library now tells a program started in them.
        QProcess decimalPoint;
        decimalPoint.setProcessEnvironment(environment(locale));
        decimalPoint.start(QStringLiteral("locale"), {QStringLiteral("decimal_point")});
        if (!decimalPoint.waitForFinished(30000) || decimalPoint.readAllStandardOutput().trimmed() != ",")
            m_whyNoLocales = QStringLiteral("the C library does not take %1 as made by localedef").arg(locale);
    }
}

void tst_CommandLineScripts::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// With no desktop to reach, as in a terminal over ssh or a script from cron.
QProcessEnvironment tst_CommandLineScripts::environment(const QString &locale) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "LANG", "LANGUAGE"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("LC_ALL"), locale);
    environment.insert(QStringLiteral("LOCPATH"), m_locales.path());
    // Desktop sessions provide a runtime folder; without one Qt warns on standard error.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_locales.path());
    return environment;
}

Ran tst_CommandLineScripts::run(const QString &program, const QStringList &arguments,
                                const QProcessEnvironment &environment, Streams streams) const
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(m_dir->path());
    if (streams == Streams::OutputToAFullDisk)
        process.setStandardOutputFile(QStringLiteral("/dev/full"));
#ifdef Q_OS_UNIX
    process.setChildProcessModifier([streams] {
        // A pipe whose reader has gone, as where a script's head has read all it wanted, with the
        // signal's default action, as a shell starts a program.
        int pipeEnds[2] = {-1, -1};
        if (streams == Streams::OutputToAClosedPipe && ::pipe(pipeEnds) == 0) {
            ::dup2(pipeEnds[1], STDOUT_FILENO);
            ::close(pipeEnds[0]);
            ::close(pipeEnds[1]);
            (void)::signal(SIGPIPE, SIG_DFL);
        }
        if (streams == Streams::OutputClosed || streams == Streams::BothClosed)
            ::close(STDOUT_FILENO);
        if (streams == Streams::ErrorClosed || streams == Streams::BothClosed)
            ::close(STDERR_FILENO);
    });
#endif
    // Windows ends printed lines with CR LF.
    process.start(program, arguments, QIODevice::ReadOnly | QIODevice::Text);
    // A program that opened a message box instead would wait for it until it is killed.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(30000);
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), printedLines(process.readAllStandardOutput()), printedLines(process.readAllStandardError())};
}

// What a script's writer reads before relying on either.
void tst_CommandLineScripts::helpTellsTheNumbersAndTheStatuses()
{
    const Ran ran = run(QStringLiteral(KRV2SGE_PROGRAM), {QStringLiteral("--help")}, environment(QStringLiteral("C")));

    QCOMPARE(ran.exitStatus, 0);
    QVERIFY2(ran.output.join(u' ').simplified().contains(u"the player and the amounts are plain whole numbers"),
             qPrintable(ran.output.join(u'\n')));
    const qsizetype statuses = ran.output.indexOf(QStringLiteral("Exit status:"));
    QVERIFY2(statuses > 0, qPrintable(ran.output.join(u'\n')));
    QStringList told;
    for (const QString &line : ran.output.sliced(statuses + 1)) {
        if (const QRegularExpressionMatch status = QRegularExpression(u"^  (\\d)  "_s).match(line); status.hasMatch())
            told += status.captured(1);
    }
    QCOMPARE(told, QStringList({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")}));
}

void tst_CommandLineScripts::numbersInPlainDigitsWhateverTheLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitStatus");
    QTest::addColumn<QString>("error"); // without the usage that follows a misuse
    QTest::addColumn<Amounts>("changed");

    const auto amountRows = [](const QString &locale, const char *locale_name) {
        const auto gold = [&](const char *name, const QString &value, int status, const QString &error,
                              Amounts changed = {}) {
            QTest::addRow("%s-gold-%s", locale_name, name)
                << locale << QStringList{"--player", "3", "--gold", value, "SAVE"} << status << error << changed;
        };
        const auto badGold = [&](const char *name, const QString &value) { gold(name, value, 2, goldForm.arg(value)); };
        badGold("decimal-point", "1.5");
        badGold("decimal-comma", "1,5");
        badGold("grouping-comma", "1,000");
        badGold("grouping-point", "1.000");
        badGold("grouping-space", "1 000");
        badGold("grouping-no-break-space", QStringLiteral("1\u00a0000"));
        badGold("plus-sign", "+2");
        badGold("minus-sign", "-1");
        badGold("minus-zero", "-0");
        badGold("hexadecimal", "0x10");
        badGold("exponent", "1e3");
        badGold("leading-blank", " 5");
        badGold("trailing-blank", "5 ");
        badGold("fullwidth-digit", QStringLiteral("\uff15"));
        badGold("arabic-indic-digits", QStringLiteral("\u0661\u0662"));
        badGold("word", "lots");
        badGold("empty", "");
        badGold("save-name", "slot1.sav");
        // Shown with its control characters as bytes, so that the line stays one and sends the
        // terminal nothing.
        gold("line-break-and-escape", QStringLiteral("1\n\x1b[2J2"), 2, goldForm.arg(QStringLiteral("1\\x0A\\x1B[2J2")));
        gold("leading-zero", "02", 0, {}, {3, 2, 3002, 3003});
        gold("zeros", "0000", 0, {}, {3, 0, 3002, 3003});
        gold("limit", "301989887", 0, {}, {3, 301989887, 3002, 3003});
        gold("limit-plus-one", "301989888", 1, goldRange);
        gold("limit-plus-one-after-zeros", "000301989888", 1, goldRange);
        gold("thirty-digits", "123456789012345678901234567890", 1, goldRange);

        const auto player = [&](const char *name, const QString &value, int status, const QString &error,
                                Amounts changed = {}) {
            QTest::addRow("%s-player-%s", locale_name, name)
                << locale << QStringList{"--player", value, "--wood", "7", "SAVE"} << status << error << changed;
        };
        const auto badPlayer = [&](const char *name, const QString &value) {
            player(name, value, 2, playerForm.arg(value));
        };
        badPlayer("plus-sign", "+3");
        badPlayer("decimal-point", "3.0");
        badPlayer("arabic-indic-digit", QStringLiteral("\u0663"));
        badPlayer("empty", "");
        player("leading-zero-printed-plain", "03", 0, {}, {3, 3001, 7, 3003});
        player("above-8", "9", 1, noSuchPlayer);
        player("thirty-digits-of-zeros-and-3", "000000000000000000000000000003", 0, {}, {3, 3001, 7, 3003});
        player("thirty-digits-above-8", "123456789012345678901234567890", 1, noSuchPlayer);
    };
    for (const QString &locale : locales)
        amountRows(locale, qPrintable(locale.section(u'.', 0, 0)));

    // What the arguments mean does not depend on the locale; once in C is enough.
    const auto misuse = [](const char *name, const QStringList &arguments, const QString &error) {
        QTest::newRow(name) << QStringLiteral("C") << arguments << 2 << error << Amounts{};
    };
    misuse("player-twice", {"--player", "1", "--player", "2", "--gold", "5", "SAVE"},
           "--player can be given only once.");
    misuse("gold-twice", {"--player", "1", "--gold", "1", "--gold", "2", "SAVE"}, "--gold can be given only once.");
    misuse("oil-twice-with-equals", {"--player", "1", "--oil=1", "--oil=1", "SAVE"}, "--oil can be given only once.");
    misuse("show-twice", {"--show", "--show", "SAVE"}, "--show can be given only once.");
    // The save's name taken as the option's value: the option is told, not a missing save.
    misuse("player-takes-the-save-name", {"--player", "MISSING"}, playerForm.arg("MISSING"));
    misuse("gold-takes-the-save-name", {"--player", "1", "--gold", "MISSING"}, goldForm.arg("MISSING"));
}

// Refusals leave the folder as it was: no backup, the save's bytes.
void tst_CommandLineScripts::numbersInPlainDigitsWhateverTheLocale()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitStatus);
    QFETCH(QString, error);
    QFETCH(Amounts, changed);
    if (locale != u"C") {
        if (onWindows())
            QSKIP("A Windows program reads its locale from the user's regional settings, not from LC_ALL");
        if (!m_whyNoLocales.isEmpty())
            QFAIL(qPrintable(m_whyNoLocales));
    }
    writeFile(savePath(), numberedSave());
    const QString missing = m_dir->filePath(QStringLiteral("missing.sav"));
    arguments.replaceInStrings(QStringLiteral("SAVE"), savePath());
    arguments.replaceInStrings(QStringLiteral("MISSING"), missing);
    error.replace(QStringLiteral("MISSING"), missing);

    const Ran ran = run(QStringLiteral(KRV2SGE_PROGRAM), arguments, environment(locale));

    QCOMPARE(ran.exitStatus, exitStatus);
    if (changed.player == 0) {
        QCOMPARE(ran.output, QStringList());
        QCOMPARE(ran.errors.size(), 1);
        // Windows sends a pipe the system's code page, which has no Arabic-Indic digits.
        QCOMPARE(ran.errors.constFirst().section(QStringLiteral(" Usage: "), 0, 0),
                 QString::fromLocal8Bit((programName + error).toLocal8Bit()));
        QCOMPARE(entriesOf(m_dir->path()), QStringList{QStringLiteral("slot1.sav")});
        QCOMPARE(readFile(savePath()), numberedSave());
        return;
    }
    QCOMPARE(ran.errors, QStringList());
    QCOMPARE(ran.output.size(), 2);
    QCOMPARE(fieldsOf(ran.output.at(1)), QStringList({QString::number(changed.player), QString::number(changed.gold),
                                                      QString::number(changed.wood), QString::number(changed.oil)}));
    QCOMPARE(readFile(savePath()), withAmounts(numberedSave(), changed.player, changed.gold, changed.wood, changed.oil));
    QCOMPARE(readFile(m_dir->filePath(QStringLiteral("slot1.bak"))), numberedSave());
}

void tst_CommandLineScripts::failedWriteEndsWithAFailure_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Streams>("streams");
    QTest::addColumn<int>("exitStatus");
    QTest::addColumn<QString>("error"); // how the one line on standard error begins, where it is open
    QTest::addColumn<bool>("changes");

    const QString notWritten = QStringLiteral("cannot write the output: ");
    QTest::newRow("show-to-a-full-disk") << QStringList{"--show", "SAVE"} << Streams::OutputToAFullDisk << 1
                                         << notWritten + "No space left on device" << false;
    QTest::newRow("show-output-closed") << QStringList{"--show", "SAVE"} << Streams::OutputClosed << 1 << notWritten
                                        << false;
    QTest::newRow("show-both-closed") << QStringList{"--show", "SAVE"} << Streams::BothClosed << 1 << "" << false;
    QTest::newRow("show-to-a-closed-pipe") << QStringList{"--show", "SAVE"} << Streams::OutputToAClosedPipe << 1
                                           << notWritten + "Broken pipe" << false;
    QTest::newRow("show-of-two-saves-to-a-closed-pipe")
        << QStringList{"--show", "SAVE", "SAVE"} << Streams::OutputToAClosedPipe << 1 << notWritten + "Broken pipe"
        << false;
    QTest::newRow("help-to-a-full-disk") << QStringList{"--help"} << Streams::OutputToAFullDisk << 1 << notWritten
                                         << false;
    QTest::newRow("version-output-closed") << QStringList{"--version"} << Streams::OutputClosed << 1 << notWritten
                                           << false;
    // The change is on the disk; only its line was not printed, and the one line says so.
    const QString saved = QStringLiteral("The change was saved in SAVE; ") + notWritten;
    QTest::newRow("change-to-a-full-disk") << QStringList{"--player", "3", "--gold", "5", "SAVE"}
                                           << Streams::OutputToAFullDisk << 1 << saved + "No space left on device" << true;
    QTest::newRow("change-output-closed") << QStringList{"--player", "3", "--gold", "5", "SAVE"}
                                          << Streams::OutputClosed << 1 << saved << true;
    QTest::newRow("change-to-a-closed-pipe") << QStringList{"--player", "3", "--gold", "5", "SAVE"}
                                             << Streams::OutputToAClosedPipe << 1 << saved + "Broken pipe" << true;
    // A failure keeps its status; with nowhere to tell it, nothing opens a message box instead.
    QTest::newRow("misuse-error-closed") << QStringList{"--frobnicate", "SAVE"} << Streams::ErrorClosed << 2 << ""
                                         << false;
    QTest::newRow("repeated-option-error-closed")
        << QStringList{"--show", "--show", "SAVE"} << Streams::ErrorClosed << 2 << "" << false;
    QTest::newRow("missing-save-error-closed")
        << QStringList{"--show", "MISSING"} << Streams::ErrorClosed << 1 << "" << false;
    QTest::newRow("refused-change-error-closed")
        << QStringList{"--player", "3", "--gold", "301989888", "SAVE"} << Streams::ErrorClosed << 1 << "" << false;
}

// Under the offscreen platform, where a message box would open and wait.
void tst_CommandLineScripts::failedWriteEndsWithAFailure()
{
    QFETCH(QStringList, arguments);
    QFETCH(Streams, streams);
    QFETCH(int, exitStatus);
    QFETCH(QString, error);
    QFETCH(bool, changes);
    if (onWindows())
        QSKIP("Windows has no /dev/full, and gives a program handles rather than descriptors to close");
    writeFile(savePath(), numberedSave());
    arguments.replaceInStrings(QStringLiteral("SAVE"), savePath());
    arguments.replaceInStrings(QStringLiteral("MISSING"), m_dir->filePath(QStringLiteral("missing.sav")));
    error.replace(QStringLiteral("SAVE"), savePath());
    QProcessEnvironment offscreen = environment(QStringLiteral("C"));
    offscreen.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    const Ran ran = run(QStringLiteral(KRV2SGE_PROGRAM), arguments, offscreen, streams);

    QCOMPARE(ran.exitStatus, exitStatus);
    QCOMPARE(ran.output, QStringList());
    if (error.isEmpty()) {
        QCOMPARE(ran.errors, QStringList());
    } else {
        QCOMPARE(ran.errors.size(), 1);
        QVERIFY2(ran.errors.constFirst().startsWith(programName + error), qPrintable(ran.errors.constFirst()));
    }
    // Not a byte of the output in the save or the backup, whichever descriptor they were given.
    const QByteArray expected = changes ? withAmounts(numberedSave(), 3, 5, 3002, 3003) : numberedSave();
    QCOMPARE(readFile(savePath()), expected);
    QCOMPARE(QFile::exists(m_dir->filePath(QStringLiteral("slot1.bak"))), changes);
    if (changes)
        QCOMPARE(readFile(m_dir->filePath(QStringLiteral("slot1.bak"))), numberedSave());
}

void tst_CommandLineScripts::windowThatCannotBeShownIsOneLine_data()
{
    QTest::addColumn<Desktop>("desktop");
    QTest::addColumn<bool>("withSave");
    QTest::addColumn<QString>("told"); // how the one line begins

    QTest::newRow("no-display") << Desktop::None << false << noDisplay;
    QTest::newRow("no-display-with-a-save") << Desktop::None << true << noDisplay;
    QTest::newRow("xcb-named-with-no-display") << Desktop::XcbNamed << true << noDisplay;
    QTest::newRow("wayland-named-with-no-display") << Desktop::WaylandNamed << false << noDisplay;
    QTest::newRow("display-that-is-not-there") << Desktop::DisplayThatIsNotThere << true << noDisplay;
    // Where the display is there but Qt's platform is not, Qt's own words for it.
    QTest::newRow("platform-that-is-not-there")
        << Desktop::PlatformThatIsNotThere << true
        << "The window cannot be shown: Could not find the Qt platform plugin \"nosuchplatform\"";
}

// Rather than Qt's advice to reinstall and a core dump.
void tst_CommandLineScripts::windowThatCannotBeShownIsOneLine()
{
    QFETCH(Desktop, desktop);
    QFETCH(bool, withSave);
    QFETCH(QString, told);
    if (onWindows())
        QSKIP("Every Windows program has a desktop");
    writeFile(savePath(), numberedSave());
    QProcessEnvironment environment = this->environment(QStringLiteral("C"));
    if (desktop == Desktop::XcbNamed)
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    if (desktop == Desktop::WaylandNamed)
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    // No X server listens on so high a number.
    if (desktop == Desktop::DisplayThatIsNotThere || desktop == Desktop::PlatformThatIsNotThere)
        environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":4093"));
    if (desktop == Desktop::PlatformThatIsNotThere)
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("nosuchplatform"));

    const Ran ran = run(QStringLiteral(KRV2SGE_PROGRAM), withSave ? QStringList{savePath()} : QStringList(), environment);

    QCOMPARE(ran.exitStatus, 1);
    QCOMPARE(ran.output, QStringList());
    QCOMPARE(ran.errors.size(), 1);
    QVERIFY2(ran.errors.constFirst().startsWith(programName + told), qPrintable(ran.errors.constFirst()));
    QCOMPARE(readFile(savePath()), numberedSave());
    QCOMPARE(entriesOf(m_dir->path()), QStringList{QStringLiteral("slot1.sav")});
}

void tst_CommandLineScripts::nameThatIsNoUtf8IsTold_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("told"); // the line that tells of the name

    const QString told = QStringLiteral("The name spiel\\xE4.sav is not UTF-8, so this editor cannot open the file: "
                                        "rename it and try again.");
    QTest::newRow("show") << QStringList{"--show"} << KRV2SGE_PROGRAM << programName + told;
    QTest::newRow("change") << QStringList{"--player", "1", "--gold", "5"} << KRV2SGE_PROGRAM << programName + told;
    // The program's own start, which reports each message box once the window is up.
    QTest::newRow("window") << QStringList() << KRV2SGE_STARTED_WINDOW << "message: " + told;
}

// Copied from an older system, in Latin-1; the file is there and must be left as it is.
void tst_CommandLineScripts::nameThatIsNoUtf8IsTold()
{
    QFETCH(QStringList, options);
    QFETCH(QString, program);
    QFETCH(QString, told);
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(m_dir->path()) + "/spiel\xe4.sav";
    const int file = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    QVERIFY(file >= 0);
    const QByteArray save = numberedSave();
    QCOMPARE(::write(file, save.constData(), static_cast<size_t>(save.size())), save.size());
    QCOMPARE(::close(file), 0);
    // QTemporaryDir cannot remove a name that Qt cannot read.
    const auto removeTheSave = qScopeGuard([&name] { ::unlink(name.constData()); });
    QProcessEnvironment environment = this->environment(QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Only a shell passes a name as the bytes it is; the test's own arguments would be UTF-8.
    const QStringList shell{QStringLiteral("-c"), QStringLiteral("exec \"$@\" \"$(printf 'spiel\\344.sav')\""),
                            QStringLiteral("sh"), program};

    const Ran ran = run(QStringLiteral("/bin/sh"), shell + options, environment);

    QVERIFY2((program == KRV2SGE_PROGRAM ? ran.errors : ran.output).contains(told),
             qPrintable((ran.output + ran.errors).join(u'\n')));
    QCOMPARE(ran.exitStatus, program == KRV2SGE_PROGRAM ? 1 : 0);
    const int reading = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(reading >= 0);
    QByteArray after(save.size() + 1, '\0');
    QCOMPARE(::read(reading, after.data(), static_cast<size_t>(after.size())), save.size());
    ::close(reading);
    QCOMPARE(after.first(save.size()), save);
    // No backup either, whose name would be no UTF-8 too.
    QCOMPARE(rawEntriesOf(QFile::encodeName(m_dir->path())), QList<QByteArray>{"spiel\xe4.sav"});
#else
    Q_UNUSED(options)
    Q_UNUSED(program)
    Q_UNUSED(told)
    QSKIP("Windows passes names in UTF-16, which every name is");
#endif
}

void tst_CommandLineScripts::severalSavesShownAsAShellPassesThem_data()
{
    QTest::addColumn<QString>("script"); // run in the saves' folder with the program as $1
    QTest::addColumn<int>("exitStatus");
    QTest::addColumn<QStringList>("errors");

    QTest::newRow("wildcard") << "\"$1\" --show *.sav" << 0 << QStringList();
    QTest::newRow("find-exec-plus") << "find . -name '*.sav' -exec \"$1\" --show {} +" << 0 << QStringList();
    // xargs tells a failure of its command by its own status.
    QTest::newRow("xargs-with-a-missing-save")
        << "printf '%s\\n' slot1.sav missing.sav slot2.sav | xargs \"$1\" --show" << 123
        << QStringList{programName + "The file missing.sav was not found."};
}

// Each save's table under its name, as head heads each file it shows, whatever order they come in.
void tst_CommandLineScripts::severalSavesShownAsAShellPassesThem()
{
    QFETCH(QString, script);
    QFETCH(int, exitStatus);
    QFETCH(QStringList, errors);
    if (onWindows())
        QSKIP("Windows has no POSIX shell to pass a wildcard's names");
    writeFile(savePath(), numberedSave());
    writeFile(m_dir->filePath(QStringLiteral("slot2.sav")), numberedSave(100));

    const Ran ran = run(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script, QStringLiteral("sh"), KRV2SGE_PROGRAM},
                        environment(QStringLiteral("C")));

    QCOMPARE(ran.exitStatus, exitStatus);
    QCOMPARE(ran.errors, errors);
    // Two blocks of a name line, a header and eight players, with a blank line between them.
    QCOMPARE(ran.output.size(), 2 * 10 + 1);
    QCOMPARE(ran.output.at(10), QString());
    QHash<QString, QStringList> tables;
    for (const qsizetype start : {0, 11}) {
        const QRegularExpressionMatch name = QRegularExpression(u"^==> (?:\\./)?(.*) <==$"_s).match(ran.output.at(start));
        QVERIFY2(name.hasMatch(), qPrintable(ran.output.at(start)));
        tables.insert(name.captured(1), ran.output.mid(start + 1, 9));
    }
    QCOMPARE(tables.keys().size(), 2);
    for (const auto &[name, offset] : {std::pair{u"slot1.sav"_s, 0}, std::pair{u"slot2.sav"_s, 100}}) {
        const QStringList table = tables.value(name);
        QCOMPARE(table.size(), 9);
        QCOMPARE(fieldsOf(table.at(3)), QStringList({u"3"_s, QString::number(3001 + offset),
                                                     QString::number(3002 + offset), QString::number(3003 + offset)}));
    }
}

QTEST_GUILESS_MAIN(tst_CommandLineScripts)
#include "tst_commandlinescripts.moc"
