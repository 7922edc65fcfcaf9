#pragma once

#include "gui/widgets/RefreshButton.h"
#include "shared/ScopedChangeListener.h"
#include "skins/SkinStoreInternal.h"

namespace VantLib
{

/** A busy indicator: a transparent cover with a spinning refresh icon in its centre, in the
    skin's text colour. It starts hidden; the owner shows it and starts the spinner's timer, and
    hides it from any thread with triggerAsyncUpdate() (the hide happens on the message thread).
*/
class WaitComponent : public juce::Component, public juce::AsyncUpdater
{
public:
    static constexpr int spinnerSize = 100;

    WaitComponent();
    ~WaitComponent() override;

    RefreshButton& getSpinner() noexcept { return spinner; }

    void resized() override;

    /** Stops the spinner (upright again) and hides the cover. */
    void handleAsyncUpdate() override;

private:
    void applySkinColours();

    ScopedChangeListener skinListener{"WaitComponent"};
    juce::SharedResourcePointer<SkinDb::SkinStoreInternal> skinStore;
    RefreshButton spinner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaitComponent)
};

} // namespace VantLib
