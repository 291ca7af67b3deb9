// Builds and shows one window offscreen and prints how many nanoseconds that took, from its
// construction until it is exposed: the editor's window, or a bare toolkit window with the same
// controls, the floor the editor's start is measured against. startup.sh runs both in turn.

#include "frmMain.h"
#include "localfilesystem.h"
#include "qtplatform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QWindow>

#include <array>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

enum class Kind { StatusLine, Label, Box, ScrollBar, Button };

struct Control
{
    Kind kind;
    const char *text;
    QRect geometry;
};

// The editor's controls where its layout puts them, in pixels; labels take the size of their text.
const std::array<Control, 17> editorControls{{
    {Kind::StatusLine, "None Open", {0, 0, 297, 17}},
    {Kind::Label, "Oil:", {8, 24, 0, 0}},
    {Kind::Box, "", {48, 24, 241, 19}},
    {Kind::Label, "Gold:", {8, 48, 0, 0}},
    {Kind::Box, "", {48, 48, 241, 19}},
    {Kind::Label, "Wood:", {8, 73, 0, 0}},
    {Kind::Box, "", {48, 72, 241, 19}},
    {Kind::Label, "Player:", {8, 96, 0, 0}},
    {Kind::Box, "1", {48, 96, 25, 19}},
    {Kind::ScrollBar, "", {72, 96, 17, 19}},
    {Kind::Label, "Korvanth II", {8, 120, 0, 0}},
    {Kind::Button, "&Load", {120, 120, 81, 25}},
    {Kind::Button, "&Save", {208, 120, 81, 25}},
    {Kind::Label, "Save Game Editor", {8, 144, 0, 0}},
    {Kind::Button, "&About", {120, 152, 81, 25}},
    {Kind::Button, "&Exit", {208, 152, 81, 25}},
    {Kind::Label, "Version 1.1", {8, 168, 0, 0}},
}};

QWidget *makeControl(const Control &control, QWidget *window)
{
    const QString text = QString::fromLatin1(control.text);
    switch (control.kind) {
    case Kind::StatusLine: {
        auto *line = new QLabel(text, window);
        line->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        line->setAlignment(Qt::AlignCenter);
        return line;
    }
    case Kind::Label:
        return new QLabel(text, window);
    case Kind::Box:
        return new QLineEdit(text, window);
    case Kind::ScrollBar:
        return new QScrollBar(Qt::Vertical, window);
    case Kind::Button:
        return new QPushButton(text, window);
    }
    return nullptr;
}

std::unique_ptr<QWidget> makeBareWindow()
{
    auto window = std::make_unique<QWidget>();
    window->setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                           | Qt::MSWindowsFixedSizeDialogHint);
    window->setFixedSize(297, 185);
    window->setWindowTitle(QStringLiteral("Korvanth II - SGE v1.1"));
    for (const Control &control : editorControls) {
        QWidget *widget = makeControl(control, window.get());
        if (control.geometry.isEmpty()) {
            widget->move(control.geometry.topLeft());
            widget->adjustSize();
        } else {
            widget->setGeometry(control.geometry);
        }
    }
    return window;
}

// Kept out of line so that callgrind can count this part alone (--toggle-collect).
Q_NEVER_INLINE std::unique_ptr<QWidget> buildAndShow(const std::function<std::unique_ptr<QWidget>()> &make)
{
    std::unique_ptr<QWidget> window = make();
    platform::showCentred(*window);
    while (!window->windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return window;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // As the program's start does, before it builds its window.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/krv2sge.xpm")));
    const QString which = QCoreApplication::arguments().value(1);

    platform::QtMessageBoxes messageBoxes;
    platform::QtFileChooser fileChooser;
    platform::QtProgramEnd programEnd;
    files::LocalFileSystem fileSystem;
    const auto makeEditorWindow = [&]() -> std::unique_ptr<QWidget> {
        return std::make_unique<editor::frmMain>(
            editor::frmMain::Services{messageBoxes, fileChooser, programEnd, fileSystem});
    };

    std::function<std::unique_ptr<QWidget>()> make;
    if (which == QLatin1String("window"))
        make = makeEditorWindow;
    else if (which == QLatin1String("bare"))
        make = makeBareWindow;
    if (!make) {
        std::fputs("usage: bench_startup window|bare\n", stderr);
        return 2;
    }

    QElapsedTimer timer;
    timer.start();
    const std::unique_ptr<QWidget> window = buildAndShow(make);
    std::printf("%lld\n", static_cast<long long>(timer.nsecsElapsed()));
    return 0;
}
