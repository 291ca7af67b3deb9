#include "nowheretoprint.h"

// The editor here always prints its messages, on whatever its parent gave it as output and error.
bool runWithNowhereToPrint(const std::function<void()> &)
{
    return false;
}
