#pragma once

#include <functional>

/// Runs `action` with no standard output or error and no console of the parent to join, as a
/// Windows program started from the desktop has; false, without running it, where the system
/// always gives a program somewhere to print.
[[nodiscard]] bool runWithNowhereToPrint(const std::function<void()> &action);
