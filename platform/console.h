#pragma once

#include <QString>

namespace platform {

/// Prints `text` as one line on standard error where `isError`, else on standard output. False
/// where the program has nowhere to print: a Windows program started from the desktop has neither
/// a console nor output sent elsewhere.
[[nodiscard]] bool printToConsole(const QString &text, bool isError);

} // namespace platform
