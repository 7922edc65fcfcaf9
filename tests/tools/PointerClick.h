#pragma once

namespace tovi::test
{

/** Moves the pointer to a place of the screen and clicks its first button there, as the user's
    mouse does (the X server's XTEST extension). False without a display or the extension. */
bool clickOnScreen (int x, int y);

} // namespace tovi::test
