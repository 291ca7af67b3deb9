#include "qtplatform.h"

#include "applicationinfo.h"
#include "opendialog.h"
#include "taskbar.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace platform {

namespace {

QMessageBox::Icon iconFor(MessageBoxStyle style)
{
    switch (style) {
    case MessageBoxStyle::Plain:
        return QMessageBox::NoIcon;
    case MessageBoxStyle::Error:
        return QMessageBox::Critical;
    case MessageBoxStyle::Warning:
    case MessageBoxStyle::WarningYesNo:
        return QMessageBox::Warning;
    }
    return QMessageBox::NoIcon;
}

} // namespace

int QtMessageBoxes::show(QWidget *owner, const QString &text, MessageBoxStyle style)
{
    const bool asksYesNo = style == MessageBoxStyle::WarningYesNo;
    // The editor's texts break lines with CR LF; the toolkit's label wants a bare line feed.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(iconFor(style), applicationTitle(), shown,
                    asksYesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, owner);
    box.setTextFormat(Qt::PlainText);
    if (asksYesNo)
        box.setDefaultButton(QMessageBox::Yes);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Yes;
    case QMessageBox::No:
        return No;
    default:
        return Ok;
    }
}

void configureOpenDialog(QFileDialog &dialog, const OpenFileRequest &request)
{
    dialog.setWindowTitle(request.title);
    dialog.setDirectory(request.folder);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOptions(openDialogOptions());
    dialog.setNameFilter(request.nameFilter);
}

QString QtFileChooser::chooseFileToOpen(const OpenFileRequest &request)
{
    QFileDialog dialog(request.owner);
    configureOpenDialog(dialog, request);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

void QtProgramEnd::endNow()
{
    // Unlike quit(), exit() sends the window no close request, so nothing is asked.
    QCoreApplication::exit(0);
}

void showCentred(QWidget &window)
{
    keepOutOfTaskbar(window);
    // Windows knows the frame as soon as the native window exists; X11 only once it is mapped.
    window.winId();
    if (const QScreen *screen = window.screen()) {
        QRect frame = window.geometry().marginsAdded(window.windowHandle()->frameMargins());
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
    window.show();
}

} // namespace platform
