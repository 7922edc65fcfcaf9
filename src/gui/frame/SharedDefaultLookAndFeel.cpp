/*
 * Makes its look JUCE's default for the object's lifetime and collects the extensions hidden in
 * file lists.
 */
#include "gui/frame/SharedDefaultLookAndFeel.h"

namespace VantLib
{

SharedDefaultLookAndFeel::SharedDefaultLookAndFeel()
{
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
}

SharedDefaultLookAndFeel::~SharedDefaultLookAndFeel()
{
    // A default set by someone else since then stays.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

void SharedDefaultLookAndFeel::addPresetFileExtension (const juce::String& extension)
{
    lookAndFeel.hiddenExtensions.addIfNotAlreadyThere (extension);
}

} // namespace VantLib
