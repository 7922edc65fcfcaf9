#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Shows the installer's modal message boxes. Every box of the installer goes through one
    presenter: the program's shows alert windows, a test's answers from a script and keeps a
    record. */
class MessagePresenter
{
public:
    struct Box
    {
        juce::MessageBoxIconType icon = juce::MessageBoxIconType::InfoIcon;
        juce::String title, message;
        juce::StringArray buttons{"OK"}; ///< one to three, the first is the default
    };

    virtual ~MessagePresenter() = default;

    /** Shows the box until the user answers; returns the index of the button pressed. A box closed
        without an answer (Escape, or the program quitting) answers as its last button. */
    virtual int show (const Box& box) = 0;
};
