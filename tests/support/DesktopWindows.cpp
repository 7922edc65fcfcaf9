#include "support/DesktopWindows.h"

#include <X11/Xlib.h>

namespace tovi::test
{
namespace
{
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

void allowDesktopWindows()
{
    static const auto previous = XSetErrorHandler (ignoreXError);
    (void) previous;
}

} // namespace tovi::test
