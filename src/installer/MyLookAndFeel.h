#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The installer's look: JUCE's V3 look with black-on-white alert windows that are larger than
    JUCE's, draw their icon as a plain character and cast no shadow. The application makes it the
    default look-and-feel, so every alert window of the installer is drawn here.

    It also holds the display typeface (DejaVu Sans Bold Oblique, embedded in the program), in
    which the fallback logo is drawn.
*/
class MyLookAndFeel : public juce::LookAndFeel_V3
{
public:
    MyLookAndFeel();
    ~MyLookAndFeel() override;

    /** JUCE's alert window, grown by 25 on every side, its buttons moved 25 right and 40 down. */
    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                          const juce::String& button1, const juce::String& button2,
                                          const juce::String& button3, juce::MessageBoxIconType iconType,
                                          int numButtons, juce::Component* associatedComponent) override;

    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;

    /** On the task bar, without drop shadow. */
    int getAlertBoxWindowFlags() override;

    juce::Typeface::Ptr getDisplayTypeface() const { return displayTypeface; }

private:
    juce::Typeface::Ptr displayTypeface;

    JUCE_DECLARE_NON_COPYABLE (MyLookAndFeel)
};
