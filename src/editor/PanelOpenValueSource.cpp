/*
 * Presents the layout key's state with openedUnstored laid over it: while the flag is set the
 * frame reads as open, and a differing setValue or a change of the key clears it.
 */
#include "editor/PanelOpenValueSource.h"

PanelOpenValueSource::PanelOpenValueSource (const juce::Value& storedValue)
    : stored (storedValue)
{
    stored.addListener (this);
}

PanelOpenValueSource::~PanelOpenValueSource()
{
    stored.removeListener (this);
}

void PanelOpenValueSource::openUnstored()
{
    if ((bool) getValue())
        return;

    openedUnstored = true;
    sendChangeMessage (false);
}

juce::var PanelOpenValueSource::getValue() const
{
    return openedUnstored ? juce::var (true) : stored.getValue();
}

void PanelOpenValueSource::setValue (const juce::var& newValue)
{
    // Compared with what shows, not with the key: setting true on a frame opened unstored returns
    // here, and the key stays folded.
    if ((bool) newValue == (bool) getValue())
        return;

    // Folding a frame opened for its effect stores nothing when the key already says folded.
    openedUnstored = false;
    stored = newValue;
    sendChangeMessage (false);
}

void PanelOpenValueSource::valueChanged (juce::Value&)
{
    openedUnstored = false;
    sendChangeMessage (false);
}
