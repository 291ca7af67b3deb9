#include "nowheretoprint.h"

// The editor here always prints its messages, on whatever its parent gave it as output and error.
bool runWithNowhereToPrint(const std::function<void()> &)
{
    return false;
}

std::optional<ConsoleJoins> runStartedFromAPrompt(const std::function<void()> &)
{
    return std::nullopt;
}
