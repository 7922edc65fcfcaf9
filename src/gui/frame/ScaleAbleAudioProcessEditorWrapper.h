#pragma once

#include "framework/PluginProperties.h"
#include "framework/VantAudioProcessor.h"
#include "gui/frame/NativeWindowPlace.h"
#include "gui/frame/ScaleHelper.h"
#include "gui/frame/Vst2WindowHolder.h"
#include "gui/widgets/PluginParameterAssociated.h"
#include "gui/widgets/ScalableContainer.h"
#include "shared/MessageThread.h"
#include "skins/SkinStoreInternal.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <limits>
#include <memory>
#include <utility>

namespace VantLib
{

/** The editor the host holds: a ScalableContainer filling it shows the real editor E (a
    VantAudioProcessorEditor built from the processor) zoomed by the stored "ScaleFactor".

    Its size is the content's size times the factor and its resize limits are the content's
    limits times the factor. A host resize gives the content the unscaled size without coming
    back here; a size change of the content resizes the wrapper. A size given to the window that
    holds the wrapper (its parent in JUCE's plug-in wrappers) is the host's answer to a size the
    wrapper asked for. Message thread only.
*/
template <class E>
class ScaleAbleAudioProcessEditorWrapper : public juce::AudioProcessorEditor,
                                           public juce::ComponentListener,
                                           public juce::Timer,
                                           public juce::ChangeListener,
                                           public juce::AsyncUpdater
{
public:
    explicit ScaleAbleAudioProcessEditorWrapper (juce::AudioProcessor* processorToUse)
        : juce::AudioProcessorEditor (processorToUse)
        , hostIdentity (identityOf (*processorToUse))
        , vantProcessor (dynamic_cast<VantAudioProcessor*> (processorToUse))
    {
        ++resizeGuard;

        auto ownedContent = std::make_unique<E> (processorToUse);
        content = ownedContent.get();
        container = std::make_unique<ScalableContainer> (std::move (ownedContent));
        setOpaque (true);
        content->addComponentListener (this);
        addAndMakeVisible (*container);
        restoreScaleFactor();

        --resizeGuard;

        if (content->getConstrainer() != nullptr)
        {
            setConstrainer (&constrainer);
            updateResizeLimits();
        }

        skinStore->addChangeListener (this);
    }

    ~ScaleAbleAudioProcessEditorWrapper() override
    {
        skinStore->removeChangeListener (this);
        content->removeComponentListener (this);
        container.reset();
        content = nullptr;
        cancelPendingUpdate();
        stopTimer();
    }

    E* getContent() const noexcept { return content; }
    ScalableContainer* getContainer() const noexcept { return container.get(); }

    /** The wrapper takes the content's size times the factor (under WaveLab first one pixel
        wider, so that it notices the change). */
    void updateSizeFromContent()
    {
        ++resizeGuard;

        const auto scale = container->getScaleFactor();
        const auto width = (int) ((float) content->getWidth() * scale);
        const auto height = (int) ((float) content->getHeight() * scale);

        if (width != getWidth() || height != getHeight())
        {
            if (hostIdentity.isWaveLab())
                setSize (width + 1, height);

            setSize (width, height);
            Vst2WindowHolder::followEditor (*this, hostIdentity);
        }

        --resizeGuard;
    }

    /** The content's limits times the factor. */
    void updateResizeLimits()
    {
        auto* limits = content->getConstrainer();

        if (limits == nullptr)
            return;

        const auto scale = (double) container->getScaleFactor();
        const auto minimumWidth = juce::jmax (0, scaled (limits->getMinimumWidth(), scale));
        const auto minimumHeight = juce::jmax (0, scaled (limits->getMinimumHeight(), scale));

        constrainer.setSizeLimits (minimumWidth, minimumHeight,
                                   juce::jmax (minimumWidth, scaled (limits->getMaximumWidth(), scale)),
                                   juce::jmax (minimumHeight, scaled (limits->getMaximumHeight(), scale)));
    }

    /** Zooms to the stored "ScaleFactor". */
    void applyStoredScaleFactor()
    {
        stopTimer();

        if (auto* file = getPropertiesFile())
            ScaleHelper::setScaleFactor (file, ScaleHelper::getStoredScaleFactor (*file), container.get(),
                                         true, false);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    /** The first paint once the host shows the window: where it is now is where the host opened
        the editor, and a stored zoom the display cannot hold from there is fitted. Before, an
        embedded window may not be placed yet; later, a move is the user's, which leaves the size
        alone. */
    void paintOverChildren (juce::Graphics&) override
    {
        if (fitPending && NativeWindowPlace::isViewable (*this))
        {
            fitPending = false;
            fitDue = true;
            triggerAsyncUpdate();
        }
    }

    /** Whether the editor has been shown where the host opened it, and fitted there. */
    bool isFittedToWhereOpened() const noexcept { return ! fitPending && ! fitDue; }

    void resized() override
    {
        ++resizeGuard;
        container->setBounds (getLocalBounds());
        --resizeGuard;
        triggerAsyncUpdate();
    }

    void handleAsyncUpdate() override
    {
        updateResizeLimits();

        if (std::exchange (fitDue, false))
            if (auto* file = getPropertiesFile())
                ScaleHelper::fitToDisplay (*file, *container);
    }

    /** The window the host holds the wrapper in took a size: its answer to one asked of it. */
    void parentSizeChanged() override
    {
        if (container != nullptr)
            container->hostAnswered();
    }

    void componentMovedOrResized (juce::Component& component, bool, bool wasResized) override
    {
        if (resizeGuard == 0 && &component == content && wasResized)
            updateSizeFromContent();
    }

    void changeListenerCallback (juce::ChangeBroadcaster* source) override
    {
        if (source == &skinStore->getChangeBroadcaster())
            repaint();
    }

    void timerCallback() override { applyStoredScaleFactor(); }

    int getControlParameterIndex (juce::Component& component) override
    {
        for (auto* c = &component; c != nullptr; c = c->getParentComponent())
            if (auto* associated = dynamic_cast<PluginParameterAssociated*> (c))
                return associated->getParameterIndex();

        return -1;
    }

private:
    static HostIdentity identityOf (juce::AudioProcessor& processorToAsk)
    {
        if (auto* vantProcessor = dynamic_cast<VantAudioProcessor*> (&processorToAsk))
            return vantProcessor->getHostIdentity();

        return HostIdentity::ofThisProcess (juce::PluginHostType(), processorToAsk.wrapperType);
    }

    /** A limit times the factor, truncated; JUCE's "no limit" stays within int. */
    static int scaled (int limit, double scale)
    {
        const auto product = (double) limit * scale;
        return (int) juce::jlimit (0.0, (double) std::numeric_limits<int>::max(), product);
    }

    juce::PropertiesFile* getPropertiesFile() const
    {
        auto* pluginProperties = vantProcessor != nullptr ? vantProcessor->getPluginProperties() : nullptr;
        return pluginProperties != nullptr ? pluginProperties->propertiesFile.get() : nullptr;
    }

    void restoreScaleFactor()
    {
        updateSizeFromContent();

        auto* file = getPropertiesFile();

        if (file == nullptr)
            return;

        if (mayTouchComponents())
            applyStoredScaleFactor();
        else
            ScaleHelper::setScaleFactor (file, ScaleHelper::getStoredScaleFactor (*file), container.get(),
                                         false, false);
    }

    const HostIdentity hostIdentity;
    std::unique_ptr<ScalableContainer> container;
    E* content = nullptr;
    VantAudioProcessor* const vantProcessor;
    int resizeGuard = 0;
    bool fitPending = true, fitDue = false;
    juce::ComponentBoundsConstrainer constrainer;
    juce::SharedResourcePointer<SkinDb::SkinStoreInternal> skinStore;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScaleAbleAudioProcessEditorWrapper)
};

} // namespace VantLib
