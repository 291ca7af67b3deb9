#pragma once

#include <QString>

#include <functional>
#include <optional>

/// Runs `action` with no standard output or error and no console of the parent to join, as a
/// Windows program started from the desktop has; false, without running it, where the system
/// always gives a program somewhere to print.
[[nodiscard]] bool runWithNowhereToPrint(const std::function<void()> &action);

/// How often a program joined its parent's console and left it, and what it wrote there.
struct ConsoleJoins
{
    int joined = 0;
    int left = 0;
    QString shown;
};

/// Runs `action` with no standard output or error but a parent's console to join, as a Windows
/// program started from a command prompt has, and answers how often it joined and left it and
/// what it wrote on it; nothing where the system has no consoles to join.
[[nodiscard]] std::optional<ConsoleJoins> runStartedFromAPrompt(const std::function<void()> &action);
