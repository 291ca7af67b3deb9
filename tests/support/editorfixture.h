#pragma once

#include "frmMain.h"
#include "recordingfilesystem.h"
#include "scriptedplatform.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include <memory>

/// The status line's text while `path` is open: the path as the system writes it.
[[nodiscard]] QString openStatus(const QString &path);

/// Windows writes paths with backslashes, and its open-file dialog is the system's own.
[[nodiscard]] bool onWindows();

/// The filter the window gives the open-file dialog: Windows' common dialog matches names without
/// regard to case by itself, while Qt's own dialog elsewhere is given each letter in both cases.
[[nodiscard]] QString saveGamesNameFilter();

/// The real window, shown offscreen, with scripted platform services.
class EditorFixture
{
public:
    /// With `boxes`, such as the real ones, the window shows its message boxes there instead.
    explicit EditorFixture(platform::MessageBoxes *boxes = nullptr);

    template<typename Control>
    [[nodiscard]] Control *control(const QString &name) const
    {
        return window->findChild<Control *>(name);
    }
    [[nodiscard]] QLineEdit *box(const QString &name) const { return control<QLineEdit>(name); }
    [[nodiscard]] QPushButton *button(const QString &name) const { return control<QPushButton>(name); }
    [[nodiscard]] QScrollBar *scrollBar() const { return control<QScrollBar>(QStringLiteral("VScroll1")); }
    [[nodiscard]] QString caption() const { return window->windowTitle(); }
    [[nodiscard]] QString status() const;
    /// The three value boxes, gold, wood and oil.
    [[nodiscard]] QStringList values() const;

    /// Everything the player sees, one line an item, to compare whole states.
    [[nodiscard]] QStringList view() const;

    /// Chooses `path` in the open-file dialog through the Load button.
    void open(const QString &path);
    /// Replaces a box's text by typing, as the player would.
    void retype(const QString &boxName, const QString &text);
    /// Presses the scroll bar's Down key (a step to the next player) or Up key.
    void pressScrollKey(Qt::Key key);

    ScriptedMessageBoxes messageBoxes;
    ScriptedFileChooser fileChooser;
    RecordingProgramEnd programEnd;
    RecordingFileSystem fileSystem;
    std::unique_ptr<editor::frmMain> window;
};
