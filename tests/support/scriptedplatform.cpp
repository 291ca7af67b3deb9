/*
 * Each call is recorded before it is answered, and answers are taken from the front of a list that
 * the test fills beforehand.
 */
#include "scriptedplatform.h"

int ScriptedMessageBoxes::show(QWidget *owner, const QString &text, platform::MessageBoxStyle style)
{
    shown += {text, style, owner};
    // The box is already in shown here, so the hook can look at it.
    if (whileOpen)
        whileOpen();
    if (style != platform::MessageBoxStyle::WarningYesNo)
        return platform::Ok;
    return yesNoAnswers.isEmpty() ? platform::Yes : yesNoAnswers.takeFirst();
}

QStringList ScriptedMessageBoxes::texts() const
{
    QStringList result;
    for (const Shown &box : shown)
        result += box.text;
    return result;
}

QString ScriptedFileChooser::chooseFileToOpen(const platform::OpenFileRequest &request)
{
    requests += request;
    return answers.isEmpty() ? QString() : answers.takeFirst();
}
