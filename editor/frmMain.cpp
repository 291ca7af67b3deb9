#include "frmMain.h"

#include "applicationinfo.h"
#include "failure.h"
#include "namebytes.h"
#include "playerscrollbar.h"
#include "savewatcher.h"
#include "statusline.h"
#include "windowfont.h"

#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSessionManager>
#include <QSignalBlocker>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <optional>
#include <utility>

namespace editor {

using namespace Qt::StringLiterals;
using savefile::Resource;

namespace {

// The layout is drawn in twips; 15 of them make one pixel at 96 dots per inch.
constexpr int twipsPerPixel = 15;

QRect twips(int left, int top, int width, int height)
{
    return {left / twipsPerPixel, top / twipsPerPixel, width / twipsPerPixel, height / twipsPerPixel};
}

template<typename Control>
Control *place(Control *control, const QString &name, const QRect &geometry)
{
    control->setObjectName(name);
    control->setGeometry(geometry);
    return control;
}

// While another change holds the save, the window goes on painting under a wait cursor; the
// player's clicks and keys wait until the Save is over.
class WaitForTheHold
{
public:
    WaitForTheHold() = default;
    WaitForTheHold(const WaitForTheHold &) = delete;
    WaitForTheHold &operator=(const WaitForTheHold &) = delete;
    ~WaitForTheHold()
    {
        if (m_waited)
            QGuiApplication::restoreOverrideCursor();
    }

    void pause(std::chrono::milliseconds time)
    {
        if (!std::exchange(m_waited, true))
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        QEventLoop loop;
        QTimer::singleShot(time, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }

private:
    bool m_waited = false;
};

// Labels take the size of their text once the window's font is chosen; only their corner is
// laid out here.
void makeLabel(QWidget *window, const QString &name, const QString &text, int left, int top)
{
    auto *label = new QLabel(text, window);
    label->setObjectName(name);
    label->move(twips(left, top, 0, 0).topLeft());
}

QLineEdit *makeValueBox(QWidget *window, const QString &name, int top)
{
    auto *box = place(new QLineEdit(window), name, twips(720, top, 3615, 285));
    box->setEnabled(false);
    return box;
}

QPushButton *makeButton(QWidget *window, const QString &name, const QString &caption, int left, int top)
{
    return place(new QPushButton(caption, window), name, twips(left, top, 1215, 375));
}

QString aboutMessage()
{
    return QStringList{
        platform::applicationTitle(),
        u"a fine release coded from Brissane by Quorvel"_s,
        QString(),
        u"[ This is my 3rd Editor ]"_s,
        QString(),
        u"Email :"_s,
        u"\tquorvel@example.org"_s,
        u"\tsge-support@example.net"_s,
        QString(),
        u"Website :"_s,
        u"\thttps://www.example.org/krv2sge"_s,
        u"\thttps://mirror.example.net/krv2sge"_s,
        QString(),
        u"gr33tz to:"_s,
        u"Zentho, Marl Iveson, Quibbet, Ondra Vey"_s,
        u"Tessik, Bram Oddeley, Yuuvo, Kestrel Nine."_s,
    }.join(u"\r\n"_s);
}

// The one local file a drag carries; empty for anything else.
QString draggedFile(const QMimeData &data)
{
    const QList<QUrl> urls = data.urls();
    return urls.size() == 1 && urls.first().isLocalFile() ? urls.first().toLocalFile() : QString();
}

// The dragged file's name where its bytes, which the address keeps, are no UTF-8: then the path
// that Qt makes of it leads nowhere.
std::optional<QString> unreadableDraggedName(const QMimeData &data)
{
    if (draggedFile(data).isEmpty())
        return std::nullopt;
    const QUrl url = data.urls().constFirst();
    return files::shownIfNotUtf8(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

const QString closeConfirmation = u"This file has been modified! You will abort all modifications if you do not save them!\r\n"
                                  u"Do you still wish to proceed with this exit?"_s;

} // namespace

frmMain::frmMain(const Services &services, QWidget *parent)
    : QWidget(parent)
    , m_services(services)
    , m_saveFile(services.fileSystem, *this)
    , CmD1(services.fileChooser, this)
{
    setObjectName(u"frmMain"_s);
    // The last flag gives the thin frame of a fixed tool window on Windows, not the resizing one.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    // Tool windows lose this with their flags, yet closing the only window must end the program.
    setAttribute(Qt::WA_QuitOnClose);
    setFixedSize(twips(0, 0, 4455, 2775).size());
    setWindowIcon(QIcon(u":/krv2sge.xpm"_s));

    CmD1.Filter = u"KRV2 Savegames(*.sav)|*.sav"_s;
    CmD1.InitDir = u"C:\\krv2"_s;

    createControls();
    fitFontToLayout(*this);
    Form_Load();
    plyr->setFocus();
    setAcceptDrops(true);
    for (QLineEdit *box : {Text1, Text2, Text3})
        box->installEventFilter(this);
    m_saveWatcher = new SaveWatcher(this);
    connect(m_saveWatcher, &SaveWatcher::mayHaveChanged, this, &frmMain::saveMayHaveChanged);
}

void frmMain::createControls()
{
    Status = place(new StatusLine(this), u"Status"_s, twips(0, 0, 4455, 255));
    Status->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Status->setAlignment(Qt::AlignCenter);
    Status->setStatus(u"None Open"_s);

    makeLabel(this, u"lblName(0)"_s, u"Oil:"_s, 120, 360);
    Text3 = makeValueBox(this, u"Text3"_s, 360);
    makeLabel(this, u"lblName(1)"_s, u"Gold:"_s, 120, 720);
    Text1 = makeValueBox(this, u"Text1"_s, 720);
    Text1->setEnabled(true); // the Load event disables it with the others
    Text1->setToolTip(u"How much gold you have: (0 - 300000000)"_s);
    makeLabel(this, u"lblName(2)"_s, u"Wood:"_s, 120, 1095);
    Text2 = makeValueBox(this, u"Text2"_s, 1080);
    makeLabel(this, u"lblName(3)"_s, u"Player:"_s, 120, 1440);
    plyr = place(new QLineEdit(u"1"_s, this), u"plyr"_s, twips(720, 1440, 375, 285));
    plyr->setReadOnly(true);
    VScroll1 = place(new PlayerScrollBar(this), u"VScroll1"_s, twips(1080, 1440, 255, 285));
    VScroll1->setRange(savefile::firstPlayer, savefile::lastPlayer);
    VScroll1->setEnabled(false);
    makeLabel(this, u"lblInfo(0)"_s, u"Korvanth II"_s, 120, 1800);
    cmdLoad = makeButton(this, u"cmdLoad"_s, u"&Load"_s, 1800, 1800);
    cmdSave = makeButton(this, u"cmdSave"_s, u"&Save"_s, 3120, 1800);
    cmdSave->setEnabled(false);
    makeLabel(this, u"lblInfo(1)"_s, u"Save Game Editor"_s, 120, 2160);
    cmdAbout = makeButton(this, u"cmdAbout"_s, u"&About"_s, 1800, 2280);
    cmdClose = makeButton(this, u"cmdClose"_s, u"&Exit"_s, 3120, 2280);
    makeLabel(this, u"lblInfo(2)"_s, u"Version 1.1"_s, 120, 2520);

    // What a screen reader calls each control; the buttons and labels speak their own text.
    Text1->setAccessibleName(u"Gold"_s);
    Text2->setAccessibleName(u"Wood"_s);
    Text3->setAccessibleName(u"Oil"_s);
    plyr->setAccessibleName(u"Player number"_s);
    VScroll1->setAccessibleName(u"Previous or next player"_s);

    const std::array<QWidget *, 9> tabOrder{Text3, Text1, Text2, plyr, VScroll1, cmdSave, cmdClose, cmdAbout, cmdLoad};
    for (std::size_t i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    for (QLineEdit *box : {Text1, Text2, Text3})
        connect(box, &QLineEdit::textChanged, this, &frmMain::Text_Change);
    connect(VScroll1, &QScrollBar::valueChanged, this, &frmMain::VScroll1_Change);
    connect(cmdLoad, &QPushButton::clicked, this, &frmMain::cmdLoad_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmMain::cmdSave_Click);
    connect(cmdAbout, &QPushButton::clicked, this, &frmMain::cmdAbout_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmMain::cmdClose_Click);
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, &frmMain::sessionEnding);
}

void frmMain::ReadFile(const QString &filename)
{
    m_saveFile.ReadFile(filename);
}

void frmMain::Form_Load()
{
    setWindowTitle(platform::startCaption());
    Text1->setEnabled(false);
    plyr->setText(u"1"_s);
}

// The Change event of all three value boxes: a refill raises it too, and the action that
// refilled then sets the caption and clears the unsaved edits itself.
void frmMain::Text_Change()
{
    Status->setStatus(stat2);
    setCaptionSuffix(u" - File modified"_s);
    unsavedEdits = true;
}

void frmMain::cmdLoad_Click()
{
    CmD1.FileName.clear();
    CmD1.DialogTitle = u"Please find your Savegame."_s;
    CmD1.ShowOpen();
    const QString path = CmD1.FileName;
    if (path.isEmpty())
        return;
    openChosenFile(path);
}

void frmMain::openChosenFile(const QString &path)
{
    // The dialog returns existing files only, so a name that is none was typed into it: no message.
    openIfOrdinaryFile(path, [] {});
}

void frmMain::openNamedFile(const QString &path, const QString &name)
{
    openIfOrdinaryFile(path, [&] {
        showMessage(savefile::noFileMessage(m_services.fileSystem.existsInAnyForm(path), name),
                    platform::MessageBoxStyle::Error);
    });
}

void frmMain::openIfOrdinaryFile(const QString &path, const std::function<void()> &whenNoFile)
{
    runRestoringOnFailure([&] {
        if (!m_services.fileSystem.isOrdinaryFile(path)) {
            whenNoFile();
            return;
        }
        ReadFile(path);
        for (QWidget *control : std::initializer_list<QWidget *>{Text1, Text2, Text3, VScroll1})
            control->setEnabled(true);
        // The player reads the path as the system writes it: C:\krv2\slot1.sav on Windows; a line
        // break in a name would push the rest out of the one line.
        stat2 = u"File: "_s + files::withControlCharactersShown(QDir::toNativeSeparators(path)) + u" is open"_s;
        Status->setStatus(stat2);
        setCaptionSuffix(u" - File not been modified"_s);
        file = path;
        cmdSave->setEnabled(true);
        unsavedEdits = false;
        lastRead = savefile::shownAmounts(*this);
        m_saveWatcher->watch(path);
    });
}

void frmMain::VScroll1_Change()
{
    if (unsavedEdits)
        showMessage(u"Your changes have been lost!"_s, platform::MessageBoxStyle::Warning);
    runRestoringOnFailure([&] {
        plyr->setText(QString::number(VScroll1->value()));
        ReadFile(file);
        Status->setStatus(stat2);
        setCaptionSuffix(u" - File not modified"_s);
        unsavedEdits = false;
        lastRead = savefile::shownAmounts(*this);
    });
}

void frmMain::cmdSave_Click()
{
    // The failure trap: it covers every step, the write and its refill included, and undoes nothing.
    try {
        if (file.isEmpty())
            return;
        const QString captionBefore = windowTitle();
        const bool editsBefore = unsavedEdits;
        std::optional<savefile::Refusal> refused;
        {
            WaitForTheHold wait;
            const auto pause = [&wait](std::chrono::milliseconds time) { wait.pause(time); };
            // The Save looks at the save itself before it writes: what the watch tells meanwhile is old news.
            const QScopedValueRollback saving(m_saving, true);
            refused = savefile::save(m_services.fileSystem, m_saveFile, *this, file, lastRead, pause);
        }
        if (refused) {
            const bool changedOnDisk = refused->reason == savefile::Refusal::Reason::ChangedOnDisk;
            if (changedOnDisk) {
                // Boxes the player did not type in were refilled, which is no edit.
                setWindowTitle(captionBefore);
                unsavedEdits = editsBefore;
            }
            showMessage(refused->message,
                        changedOnDisk ? platform::MessageBoxStyle::Warning : platform::MessageBoxStyle::Error);
            return;
        }
        Status->setStatus(stat2);
        setCaptionSuffix(u" - File modified, but saved."_s);
        unsavedEdits = false;
    } catch (const files::Failure &failure) {
        showMessage(failure.description(), platform::MessageBoxStyle::Error);
    }
}

void frmMain::saveMayHaveChanged()
{
    // Typed amounts wait for the Save, which looks at the save itself before it writes.
    if (file.isEmpty() || unsavedEdits || m_saving)
        return;
    std::optional<savefile::ShownAmounts> onDisk;
    try {
        onDisk = savefile::readShownAmounts(m_services.fileSystem, file, plyr->text());
    } catch (const files::Failure &) {
        return; // gone for a moment while a program replaces it; its next change or a Save tells
    }
    // The window's own Save lands here too, and finds what it has just read back.
    if (onDisk != lastRead)
        refillWithoutEdit(*onDisk);
}

void frmMain::cmdAbout_Click()
{
    showMessage(aboutMessage(), platform::MessageBoxStyle::Plain);
}

void frmMain::cmdClose_Click()
{
    m_services.programEnd.endNow();
}

void frmMain::Form_Unload(qint16 &Cancel)
{
    if (!unsavedEdits)
        return;
    if (showMessage(closeConfirmation, platform::MessageBoxStyle::WarningYesNo) == platform::No)
        Cancel = 100;
}

// The close box, Alt+F4 and the window manager all end up here.
void frmMain::closeEvent(QCloseEvent *event)
{
    qint16 Cancel = 0;
    Form_Unload(Cancel);
    event->setAccepted(Cancel == 0);
}

// Logging out closes the window as well, so it asks the same question where it may.
void frmMain::sessionEnding(QSessionManager &manager)
{
    if (!manager.allowsInteraction())
        return;
    qint16 Cancel = 0;
    Form_Unload(Cancel);
    manager.release();
    if (Cancel != 0)
        manager.cancel();
}

int frmMain::showMessage(const QString &text, platform::MessageBoxStyle style)
{
    // A modal box takes the mouse release, so an arrow of the scroll bar held down while it
    // opens would go on stepping behind it.
    VScroll1->endPress();
    // The window owns the box even when a file manager is active, as after a drop or at start.
    return m_services.messageBoxes.show(this, text, style);
}

void frmMain::dragEnterEvent(QDragEnterEvent *event)
{
    takeFileDrag(event);
}

void frmMain::dragMoveEvent(QDragMoveEvent *event)
{
    takeFileDrag(event);
}

void frmMain::dropEvent(QDropEvent *event)
{
    takeFileDrag(event);
}

// A value box would take a dragged file's name as typed text; files dragged there are the window's.
bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    const bool drag = event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove
                      || event->type() == QEvent::Drop;
    if (!drag || !static_cast<QDropEvent *>(event)->mimeData()->hasUrls())
        return QWidget::eventFilter(watched, event);
    takeFileDrag(static_cast<QDropEvent *>(event));
    return true;
}

void frmMain::takeFileDrag(QDropEvent *event)
{
    const QString path = draggedFile(*event->mimeData());
    // A name that is no UTF-8 cannot be looked at; the drop tells why it cannot be opened.
    const std::optional<QString> unreadable = unreadableDraggedName(*event->mimeData());
    // Taken as a copy: after a move the file manager would delete the save.
    if (path.isEmpty() || !event->possibleActions().testFlag(Qt::CopyAction) || (!unreadable && !isOrdinaryFile(path))) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (event->type() != QEvent::Drop)
        return;
    // Once the drop is over, so that an error box does not hold up the file manager's drag.
    if (unreadable) {
        QTimer::singleShot(0, this, [this, message = files::unreadableNameMessage(*unreadable)] {
            showMessage(message, platform::MessageBoxStyle::Error);
        });
    } else {
        QTimer::singleShot(0, this, [this, path] { openChosenFile(path); });
    }
}

bool frmMain::isOrdinaryFile(const QString &path)
{
    try {
        return m_services.fileSystem.isOrdinaryFile(path);
    } catch (const files::Failure &) {
        return false; // a drag cannot tell why; the player can still press Load
    }
}

void frmMain::setCaptionSuffix(const QString &suffix)
{
    setWindowTitle(platform::applicationTitle() + suffix);
}

QLineEdit *frmMain::valueBox(Resource resource) const
{
    switch (resource) {
    case Resource::Gold:
        return Text1;
    case Resource::Wood:
        return Text2;
    case Resource::Oil:
        return Text3;
    }
    Q_UNREACHABLE();
}

frmMain::ShownState frmMain::shownState() const
{
    return {savefile::shownAmounts(*this), plyr->text(), windowTitle(), Status->text(), unsavedEdits};
}

void frmMain::restore(const ShownState &state)
{
    // Putting back what was shown is no edit, so no Change event may run.
    const QSignalBlocker blockers[] = {QSignalBlocker(Text1), QSignalBlocker(Text2), QSignalBlocker(Text3),
                                       QSignalBlocker(VScroll1)};
    for (std::size_t i = 0; i < savefile::resourceFields.size(); ++i)
        setValueText(savefile::resourceFields[i].resource, state.values[i]);
    plyr->setText(state.player);
    VScroll1->setValue(state.player.toInt()); // the player switch has moved it already
    setWindowTitle(state.caption);
    Status->setStatus(state.status);
    unsavedEdits = state.unsavedEdits;
}

void frmMain::runRestoringOnFailure(const std::function<void()> &action)
{
    const ShownState before = shownState();
    try {
        action();
    } catch (const files::Failure &failure) {
        restore(before);
        showMessage(failure.description(), platform::MessageBoxStyle::Error);
    }
}

void frmMain::refillWithoutEdit(const savefile::ShownAmounts &amounts)
{
    const QString caption = windowTitle();
    for (std::size_t i = 0; i < savefile::resourceFields.size(); ++i)
        setValueText(savefile::resourceFields[i].resource, amounts[i]);
    setWindowTitle(caption);
    unsavedEdits = false;
    lastRead = amounts;
}

QString frmMain::playerText() const
{
    return plyr->text();
}

QString frmMain::valueText(Resource resource) const
{
    return valueBox(resource)->text();
}

void frmMain::setValueText(Resource resource, const QString &text)
{
    valueBox(resource)->setText(text);
}

QString frmMain::openFilePath() const
{
    return file;
}

} // namespace editor
