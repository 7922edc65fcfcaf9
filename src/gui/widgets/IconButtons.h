#pragma once

#include "gui/widgets/SVGButton.h"

namespace VantLib
{

/** The icon buttons that have nothing of their own beyond their icon, except that an on/off
    button that is on is drawn pressed. */
class OnOffButton : public SVGButton
{
public:
    OnOffButton();
};

class BypassButton : public SVGButton
{
public:
    BypassButton();
};

class AuxSendButton : public SVGButton
{
public:
    AuxSendButton();
};

} // namespace VantLib
