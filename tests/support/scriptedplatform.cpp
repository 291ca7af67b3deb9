#include "scriptedplatform.h"

int ScriptedMessageBoxes::show(QWidget *owner, const QString &text, editor::MessageBoxStyle style)
{
    shown += {text, style, owner};
    if (whileOpen)
        whileOpen();
    if (style != editor::MessageBoxStyle::WarningYesNo)
        return editor::Ok;
    return yesNoAnswers.isEmpty() ? editor::Yes : yesNoAnswers.takeFirst();
}

QStringList ScriptedMessageBoxes::texts() const
{
    QStringList result;
    for (const Shown &box : shown)
        result += box.text;
    return result;
}

QString ScriptedFileChooser::chooseFileToOpen(const editor::OpenFileRequest &request)
{
    requests += request;
    return answers.isEmpty() ? QString() : answers.takeFirst();
}
