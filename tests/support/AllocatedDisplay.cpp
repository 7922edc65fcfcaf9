/*
 * Takes the display number from ctest's resource allocation and writes it to DISPLAY, leaving the
 * environment alone unless that number is all digits.
 */
#include "support/AllocatedDisplay.h"

#include <cstdlib>
#include <string>

namespace tovi::test
{
bool useAllocatedDisplay()
{
    const auto* allocation = std::getenv ("CTEST_RESOURCE_GROUP_0_DISPLAYS");

    if (allocation == nullptr)
        return false;

    const std::string text (allocation);
    const std::string prefix ("id:");

    if (text.rfind (prefix, 0) != 0)
        return false;

    // From "id:97,slots:1" this takes 5 - 3 = 2 characters, "97".
    const auto number = text.substr (prefix.size(), text.find (',') - prefix.size());

    if (number.empty() || number.find_first_not_of ("0123456789") != std::string::npos)
        return false;

    return setenv ("DISPLAY", (":" + number).c_str(), 1) == 0;
}
} // namespace tovi::test
