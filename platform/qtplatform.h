#pragma once

#include "platform.h"

class QFileDialog;
class QWidget;

namespace platform {

class QtMessageBoxes final : public MessageBoxes
{
public:
    int show(QWidget *owner, const QString &text, MessageBoxStyle style) override;
};

class QtFileChooser final : public FileChooser
{
public:
    [[nodiscard]] QString chooseFileToOpen(const OpenFileRequest &request) override;
};

class QtProgramEnd final : public ProgramEnd
{
public:
    void endNow() override;
};

/// Sets up the dialog that QtFileChooser shows.
void configureOpenDialog(QFileDialog &dialog, const OpenFileRequest &request);

/// Shows the window in the middle of the screen it is on.
void showCentred(QWidget &window);

} // namespace platform
