#pragma once

#include "installer/MessagePresenter.h"

/** The program's presenter: each box is a modal juce::AlertWindow made by the default
    look-and-feel (MyLookAndFeel in the installer). */
class AlertWindowPresenter : public MessagePresenter
{
public:
    int show (const Box& box) override;
};
