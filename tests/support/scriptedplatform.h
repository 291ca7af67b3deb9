#pragma once

#include "platform.h"

#include <QList>
#include <QStringList>

#include <functional>

/// Message boxes that answer from a script and remember what they were asked to show.
class ScriptedMessageBoxes final : public platform::MessageBoxes
{
public:
    struct Shown
    {
        QString text;
        platform::MessageBoxStyle style;
        QWidget *owner;
    };

    int show(QWidget *owner, const QString &text, platform::MessageBoxStyle style) override;

    /// Runs while a box is "open", before it answers: a test can spin the event loop here.
    std::function<void()> whileOpen;
    /// Answers for Yes/No boxes, taken in turn; Yes once they run out.
    QList<int> yesNoAnswers;
    QList<Shown> shown;

    [[nodiscard]] QStringList texts() const;
};

/// An open-file dialog that returns scripted paths; the empty text is a cancel.
class ScriptedFileChooser final : public platform::FileChooser
{
public:
    QString chooseFileToOpen(const platform::OpenFileRequest &request) override;

    QStringList answers;
    QList<platform::OpenFileRequest> requests;
};

class RecordingProgramEnd final : public platform::ProgramEnd
{
public:
    void endNow() override { ++ends; }

    int ends = 0;
};
