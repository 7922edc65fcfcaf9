/*
 * Draws a framed background and title around one content component and keeps that component placed
 * inside the frame. The constructors copy the settings into constants and end in the private one,
 * which adds the content as a child; after that paint() and resized() work from those constants
 * alone, apart from the skin colour, which is read at each paint. Both add the background margin
 * to the content inset in the same way, so a change to one sum has to be made in the other, or
 * title and content drift apart. The content sits behind a weak reference, so the code that uses
 * it first tests whether it still exists.
 */
#include "gui/widgets/ComponentContainer.h"

#include "gui/looks/ColourHelpers.h"
#include "gui/looks/VantLookAndFeel.h"

namespace VantLib
{
namespace
{
constexpr float containerCornerSize = 3.0f;

bool isBrightBackground (juce::Colour colour)
{
    return colour.getPerceivedBrightness() > 0.5f;
}
} // namespace

// The other two constructors end here. An aspect ratio of 0 becomes 1, because resized() divides
// by it; other values are taken as given.
ComponentContainer::ComponentContainer (juce::Component* contentToShow, bool owns, const Settings& settings)
    : aspectRatio (settings.aspectRatio == 0.0 ? 1.0 : settings.aspectRatio)
    , content (contentToShow)
    , ownsContent (owns)
    , keepAspectRatio (settings.keepAspectRatio)
    , contentInset (settings.contentInset)
    , backgroundMargin (settings.backgroundMargin)
    , highlightFadeLength (settings.highlightFadeLength)
    , title (settings.title)
    , titleHeight (settings.titleHeight)
    , backgroundStyle (settings.backgroundStyle)
    , backgroundColour (settings.backgroundColourId, settings.backgroundFallback)
    , titleJustification (settings.titleJustification)
{
    show();
}

ComponentContainer::ComponentContainer (juce::Component* contentToShow, const Settings& settings)
    : ComponentContainer (contentToShow, false, settings)
{
}

// The unique_ptr gives up its pointer here, and from then on the owns flag is what makes the
// destructor delete the content.
ComponentContainer::ComponentContainer (std::unique_ptr<juce::Component> contentToOwn,
                                        const Settings& settings)
    : ComponentContainer (contentToOwn.release(), true, settings)
{
}

// Owned content is deleted, which also takes it out of this parent; borrowed content is merely
// detached and lives on. Content that died earlier has cleared the weak reference, so nothing is
// done twice.
ComponentContainer::~ComponentContainer()
{
    if (auto* c = content.get())
    {
        if (ownsContent)
            delete c;
        else
            removeChildComponent (c);
    }
}

void ComponentContainer::show()
{
    if (auto* c = content.get())
    {
        c->setVisible (true);
        addAndMakeVisible (c);
    }
}

// Works in Lab so that the hue is kept while the lightness rises: 60 becomes 85, and 90 stops at
// 100. The source alpha is put back at the end, so a translucent background gets an equally
// translucent highlight.
juce::Colour ComponentContainer::getGradientHighlight (juce::Colour colour)
{
    auto lab = colourToLabColour (colour);
    lab.lightness = juce::jlimit (0.0f, 100.0f, lab.lightness + 25.0f);
    return labColourToColour (lab, 0.0f).withAlpha (colour.getAlpha());
}

void ComponentContainer::paint (juce::Graphics& g)
{
    const auto colour = backgroundColour.getColour();
    const auto area = getLocalBounds()
                          .toFloat()
                          .withTrimmedLeft ((float) backgroundMargin.getLeft())
                          .withTrimmedTop ((float) backgroundMargin.getTop())
                          .withTrimmedRight ((float) backgroundMargin.getRight())
                          .withTrimmedBottom ((float) backgroundMargin.getBottom());

    paintBackground (g, area, colour);

    if (title.isEmpty())
        return;

    // The title shares the content's left, top and right edges. It is one line in a font of 0.7 of
    // the strip height (a strip of 20 gives 14) and may be squeezed to 0.7 of its width before it
    // is shortened.
    const auto left = contentInset.getLeft() + backgroundMargin.getLeft();
    g.setColour (isBrightBackground (colour) ? juce::Colours::black : juce::Colours::white);
    g.setFont (titleHeight * 0.7f);
    g.drawFittedText (title, left, contentInset.getTop() + backgroundMargin.getTop(),
                      getWidth() - left - backgroundMargin.getRight() - contentInset.getRight(),
                      (int) titleHeight, juce::Justification (titleJustification), 1, 0.7f);
}

void ComponentContainer::paintBackground (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    // A style outside the enum, such as the default 0, falls through to the last case and leaves
    // the background undrawn.
    switch (backgroundStyle)
    {
        case tab:
        case pressedTab:
        {
            // The component's own look when it is the library's, so a derived look is honoured.
            juce::SharedResourcePointer<VantLookAndFeel> sharedLook;
            auto* look = dynamic_cast<VantLookAndFeel*> (&getLookAndFeel());
            (look != nullptr ? *look : *sharedLook)
                .drawTabShape (g, colour, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                               containerCornerSize, highlightFadeLength, true, false, false, false, false,
                               false, backgroundStyle == pressedTab);
            break;
        }

        case bevel:
        {
            // Whole pixels keep the bevel lines sharp. The outer ring is 2 pixels wide, the same
            // as the reduction, so it ends exactly where the filled inner rectangle begins; the
            // second bevel is then drawn over the rim of that fill and must follow it.
            const auto outer = area.toNearestInt();
            const auto inner = outer.reduced (2);
            g.setColour (colour);
            g.fillRect (inner);
            const auto shade = juce::Colours::black.withAlpha ((juce::uint8) 0x66);
            juce::LookAndFeel_V2::drawBevel (g, outer.getX(), outer.getY(), juce::jmax (0, outer.getWidth()),
                                             juce::jmax (0, outer.getHeight()), 2, shade, shade, true, false);
            juce::LookAndFeel_V2::drawBevel (g, inner.getX(), inner.getY(), juce::jmax (0, inner.getWidth()),
                                             juce::jmax (0, inner.getHeight()), 1,
                                             juce::Colours::white.withAlpha ((juce::uint8) 0x66), shade, true,
                                             true);
            break;
        }

        case gradient:
            paintGradient (g, area, colour);
            break;

        default:
            break;
    }
}

void ComponentContainer::paintGradient (juce::Graphics& g, juce::Rectangle<float> area,
                                        juce::Colour colour) const
{
    if (area.getWidth() <= 1.0f || area.getHeight() <= 1.0f)
        return;

    juce::Path shape;
    VantLookAndFeel::addPartlyRoundedRectangle (shape, area.getX(), area.getY(), area.getWidth(),
                                                area.getHeight(), containerCornerSize, true, true, true,
                                                true);

    // Without a fade length the two gradient points would coincide, so the shape is filled with
    // the plain colour instead.
    if (highlightFadeLength > 0.0f)
    {
        const auto light = getGradientHighlight (colour);
        juce::ColourGradient fade (light, 0.0f, area.getY(), colour, 0.0f, area.getY() + highlightFadeLength,
                                   false);
        // The stops run ahead of a straight fade: a quarter of the way down 35% of the base colour
        // is mixed in, halfway 65%, so the light drops quickly at the top and eases out below.
        fade.addColour (0.25, light.interpolatedWith (colour, 0.35048097f));
        fade.addColour (0.5, light.interpolatedWith (colour, 0.6464466f));
        fade.addColour (0.75, light.interpolatedWith (colour, 0.875f));
        g.setGradientFill (fade);
    }
    else
    {
        g.setColour (colour);
    }

    g.fillPath (shape);
}

void ComponentContainer::resized()
{
    auto* c = content.get();

    if (c == nullptr)
        return;

    const auto left = contentInset.getLeft() + backgroundMargin.getLeft();
    const auto top = contentInset.getTop() + backgroundMargin.getTop();
    const auto right = contentInset.getRight() + backgroundMargin.getRight();
    const auto bottom = contentInset.getBottom() + backgroundMargin.getBottom();

    if (! keepAspectRatio)
    {
        // The title height is cut to whole pixels (20.6 reserves 20), as in paint(), so the
        // content starts where the title strip ends.
        c->setBoundsInset ({top + (int) titleHeight, left, bottom, right});
        return;
    }

    const auto width = getWidth();
    const auto height = getHeight();
    const auto ratio = height == 0 ? 1.0 : (double) width / (double) height;
    auto fittedWidth = width;
    auto fittedHeight = height;

    // The larger side gives way. With 400 x 300 and an aspect ratio of 2, 1.33 is below 2 and the
    // height shrinks to 200; with a ratio of 1 the width shrinks to 300.
    if (ratio < aspectRatio)
        fittedHeight = (int) ((double) width / aspectRatio);
    else
        fittedWidth = (int) (aspectRatio * (double) height);

    // Insets come off after the fitting, so the ratio holds for the outer rectangle. A 400 x 200
    // container at ratio 1 with 10 on all sides gives a 200 wide fit at x 100, and content of 180
    // x 180 at x 110.
    c->setBounds ((width - fittedWidth) / 2 + left, top + (height - fittedHeight) / 2,
                  fittedWidth - left - right, fittedHeight - top - bottom);
}

} // namespace VantLib
