#pragma once

#include <QString>

class QWidget;

namespace platform {

/// The four message-box forms, by their flag values.
enum class MessageBoxStyle : int {
    Plain = 0,         // OK only, no icon
    Error = 16,        // OK only, error icon
    Warning = 48,      // OK only, warning icon
    WarningYesNo = 52, // Yes and No, warning icon, Yes the default button
};

/// What a message box answers.
enum MessageBoxAnswer : int { Ok = 1, Yes = 6, No = 7 };

/// Modal message boxes; the caption is always the application title.
class MessageBoxes
{
public:
    virtual ~MessageBoxes() = default;
    /// The box stands over `owner`, whichever window is active; with no owner it stands alone.
    virtual int show(QWidget *owner, const QString &text, MessageBoxStyle style) = 0;
};

/// What the open-file dialog is asked, in the toolkit's terms.
struct OpenFileRequest
{
    QString title;
    QString folder;
    QString nameFilter;
    /// The window the dialog stands over, whichever window is active.
    QWidget *owner = nullptr;
};

/// The standard open-file dialog.
class FileChooser
{
public:
    virtual ~FileChooser() = default;
    /// The chosen file's full path, or the empty text when the player cancels.
    [[nodiscard]] virtual QString chooseFileToOpen(const OpenFileRequest &request) = 0;
};

/// Ends the program at once, without asking anything and without closing the window first.
class ProgramEnd
{
public:
    virtual ~ProgramEnd() = default;
    virtual void endNow() = 0;
};

} // namespace platform
