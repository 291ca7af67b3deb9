#include "endrequest.h"

namespace platform {

// Windows asks a program to end by closing its windows, which reaches the window's close event.
void closeWhenAskedToEnd(QWidget &)
{
}

} // namespace platform
