#pragma once

/*
 * The editor's one window.
 *
 * The layers, each a folder and a library that links only those beneath it:
 * - savefile/ knows where a player's gold, wood and oil lie in a save file and how they are
 *   encoded; it reaches the disk only through files::FileSystem and the window only through
 *   savefile::FieldWindow, which this window implements.
 * - platform/ is the thin layer over Qt and the system: message boxes, the open-file dialog,
 *   the console, the taskbar and ending the program, behind the interfaces of platform.h, so
 *   that tests drive the real window with scripted answers.
 * - editor/ holds this window, its event handlers and its widgets.
 * - cli/ is the second front end over savefile/, beside this window: it shows a save's players
 *   and changes one of them on the command line, with the same Save, and nothing of editor/.
 * - app/ starts the program: it reads the command line and hands the window, or cli/, the real
 *   services.
 *
 * A click flows like this: cmdLoad_Click asks CmD1 for a path and hands it to ReadFile, which
 * opens the file, reads the current player's twelve bytes and sets Text1, Text2 and Text3 one by
 * one. Each set raises the box's Change event at once, which marks the file as modified; the
 * handler then sets the caption and clears the unsaved edits itself, so that only the player's
 * own typing outlasts an action. The player switch (VScroll1_Change) works the same way.
 * cmdSave_Click hands the Save to savefile::save: it backs the file up once, checks the three
 * amounts against their limits and, holding the save, reads the player's twelve bytes again. Where
 * they are what the window last read, it hands the boxes to RWriteFile, which writes the twelve
 * bytes and refills the boxes through ReadFile; where another program changed them meanwhile, it
 * writes nothing, shows the save's amounts in the boxes the player did not type in, and says so.
 * With no edit pending, SaveWatcher's word that the save changed on disk refills the boxes.
 * Exit (cmdClose_Click) ends the program at once; every other way of closing the window passes
 * through Form_Unload, which asks before unsaved edits are dropped. A save dropped on the window
 * goes through openChosenFile, the second half of cmdLoad_Click; one named on the command line
 * through openNamedFile, which also tells the player when the name is no file. Every message box
 * and the open-file dialog are handed the window, so that they stand over it whichever window is
 * active.
 */

#include "commondialog.h"
#include "platform.h"

#include "filesystem.h"
#include "savefileaccess.h"
#include "saving.h"

#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QCloseEvent;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QLineEdit;
class QPushButton;
class QSessionManager;

namespace editor {

class PlayerScrollBar;
class SaveWatcher;
class StatusLine;

class frmMain final : public QWidget, private savefile::FieldWindow
{
    Q_OBJECT

public:
    /// The platform services the window uses; they must outlive it.
    struct Services
    {
        platform::MessageBoxes &messageBoxes;
        platform::FileChooser &fileChooser;
        platform::ProgramEnd &programEnd;
        files::FileSystem &fileSystem;
    };

    explicit frmMain(const Services &services, QWidget *parent = nullptr);

    void ReadFile(const QString &filename);

    /// Opens a save as the Open action opens the file chosen in its dialog.
    void openChosenFile(const QString &path);
    /// Opens a save as openChosenFile() does, but tells the player, naming the file as `name`, when
    /// the path names no ordinary file: a name typed by hand may be mistyped or gone.
    void openNamedFile(const QString &path, const QString &name);

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // What the window shows, kept to put it back when an action fails part way.
    struct ShownState
    {
        savefile::ShownAmounts values;
        QString player;
        QString caption;
        QString status;
        bool unsavedEdits;
    };

    void Form_Load();
    void Text_Change();
    void cmdLoad_Click();
    void VScroll1_Change();
    void cmdSave_Click();
    void cmdAbout_Click();
    void cmdClose_Click();
    /// Raised for every way of closing the window but Exit; a nonzero Cancel keeps it open.
    void Form_Unload(qint16 &Cancel);
    void sessionEnding(QSessionManager &manager);
    /// Another program may have written the save: with no edit pending, the boxes follow it.
    void saveMayHaveChanged();
    /// Takes a drag that carries one local file, which a drop then opens; refuses any other.
    void takeFileDrag(QDropEvent *event);
    /// Yes for an ordinary file; a failure to find out counts as no.
    [[nodiscard]] bool isOrdinaryFile(const QString &path);
    /// Reads and shows the save if the path names an ordinary file, else runs `whenNoFile`.
    void openIfOrdinaryFile(const QString &path, const std::function<void()> &whenNoFile);

    void createControls();
    /// The one way the window shows a message box.
    int showMessage(const QString &text, platform::MessageBoxStyle style);
    void setCaptionSuffix(const QString &suffix);
    [[nodiscard]] QLineEdit *valueBox(savefile::Resource resource) const;
    [[nodiscard]] ShownState shownState() const;
    void restore(const ShownState &state);
    /// Shows a failure of the action in an error box, with the window as it was before.
    void runRestoringOnFailure(const std::function<void()> &action);
    /// Shows `amounts` as a refill does, which is no edit: the caption stays as it was.
    void refillWithoutEdit(const savefile::ShownAmounts &amounts);

    // savefile::FieldWindow
    [[nodiscard]] QString playerText() const override;
    [[nodiscard]] QString valueText(savefile::Resource resource) const override;
    void setValueText(savefile::Resource resource, const QString &text) override;
    [[nodiscard]] QString openFilePath() const override;

    Services m_services;
    savefile::SaveFileAccess m_saveFile;
    platform::CommonDialog CmD1;

    StatusLine *Status = nullptr;
    QLineEdit *Text1 = nullptr; // gold
    QLineEdit *Text2 = nullptr; // wood
    QLineEdit *Text3 = nullptr; // oil
    QLineEdit *plyr = nullptr;
    PlayerScrollBar *VScroll1 = nullptr;
    QPushButton *cmdLoad = nullptr;
    QPushButton *cmdSave = nullptr;
    QPushButton *cmdAbout = nullptr;
    QPushButton *cmdClose = nullptr;

    QString file;  // the open save file; empty while none is open
    QString stat2; // the status line's text for it
    bool unsavedEdits = false;
    // What the last refill showed, or none where a failed write may have changed the save since.
    std::optional<savefile::ShownAmounts> lastRead;
    SaveWatcher *m_saveWatcher = nullptr;
    bool m_saving = false;
};

} // namespace editor
