#include "gui/widgets/ScalableContainer.h"

#include <cmath>
#include <utility>

namespace VantLib
{

ScalableContainer::ScalableContainer (std::unique_ptr<juce::Component> contentToOwn)
    : ownedContent (std::move (contentToOwn))
{
    show (ownedContent.get());
}

ScalableContainer::ScalableContainer (juce::Component& contentToShow)
{
    show (&contentToShow);
}

ScalableContainer::~ScalableContainer()
{
    cancelPendingUpdate();

    if (content != nullptr)
        removeChildComponent (content);
}

void ScalableContainer::show (juce::Component* contentToShow)
{
    content = contentToShow;

    if (content != nullptr)
    {
        setSize (content->getWidth(), content->getHeight());
        addAndMakeVisible (*content);
    }

    setScaleFactor (1.0f);
}

bool ScalableContainer::scales() const noexcept
{
    return std::isfinite (scale) && scale > 0.0f;
}

void ScalableContainer::setScaleFactor (float newScale, bool sizeAskedOfHost)
{
    if (newScale == scale && ! sizeAskedOfHost)
        return;

    // A size asked of the host at an unchanged factor (a zoom the display caps as it capped the
    // last one) awaits its answer as a zoom does.
    sizeBeforeZoom = {getWidth(), getHeight()};
    awaitsHostAnswer = sizeAskedOfHost;
    mayBeRefused = sizeAskedOfHost;
    cancelPendingUpdate();

    if (newScale == scale)
        return;

    scale = newScale;

    // A transform without an inverse would break every coordinate conversion of the content.
    if (content != nullptr && scales())
        content->setTransform (juce::AffineTransform::scale (scale));

    resized();
}

void ScalableContainer::resized()
{
    if (content == nullptr || ! scales() || contentSizeHolds > 0)
        return;

    const auto zoomed = [this] (int contentSize) { return (int) ((float) contentSize * scale); };
    const auto width = content->getWidth();
    const auto height = content->getHeight();

    if ((awaitsHostAnswer || mayBeRefused) &&
        (zoomed (width) != getWidth() || zoomed (height) != getHeight()))
    {
        const auto answer = std::exchange (awaitsHostAnswer, false);
        const auto refusal = std::exchange (mayBeRefused, false);

        // A host may answer the size a zoom asks for with one a few pixels off (its own rounding,
        // or a window it keeps larger), or refuse it and keep the one from before the zoom: the
        // zoom's size stays, or a round trip would not come back. A refusal may follow an exact
        // answer: Ardour gives the view the size asked for within the request, and its window
        // gives the old size back once the plug-in's messages are done.
        const auto nearZoomed = [&] (int contentSize, int size)
        { return std::abs (zoomed (contentSize) - size) <= hostAnswerTolerance; };

        if ((answer && nearZoomed (width, getWidth()) && nearZoomed (height, getHeight())) ||
            (refusal && juce::Point<int> (getWidth(), getHeight()) == sizeBeforeZoom))
            return;
    }

    const auto unscaled = [&] (int contentSize, int size)
    { return zoomed (contentSize) == size ? contentSize : (int) ((float) size / scale); };

    content->setBounds (0, 0, unscaled (width, getWidth()), unscaled (height, getHeight()));
}

void ScalableContainer::hostAnswered()
{
    // The host may give its window the size before or after the container's: the container is
    // looked at once the message that brought the size is done with.
    if (awaitsHostAnswer)
        triggerAsyncUpdate();
}

void ScalableContainer::handleAsyncUpdate()
{
    awaitsHostAnswer = false;
}

//==============================================================================
ScalableContainer::ContentSizeHold::ContentSizeHold (ScalableContainer& containerToHold)
    : container (&containerToHold)
{
    ++containerToHold.contentSizeHolds;
}

ScalableContainer::ContentSizeHold::~ContentSizeHold()
{
    if (container == nullptr || --container->contentSizeHolds > 0)
        return;

    container->resized();
}

} // namespace VantLib
