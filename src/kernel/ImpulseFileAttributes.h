#pragma once

#include "core/Settings.h"

namespace VantLib
{

/** What the loaded impulse file says about itself (description, partner-library flag and
    whatever a ".tovi3" file stores), kept for the editor and written back on re-save. */
class ImpulseFileAttributes : public Settings
{
public:
    ImpulseFileAttributes()
        : Settings ("ImpulseFileAttributes")
    {
    }
};

} // namespace VantLib
