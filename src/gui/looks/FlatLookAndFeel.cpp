/*
 * Draws buttons, tick boxes, alert windows, combo boxes, sliders, resizers and tabs in a flat
 * style. The draw methods work out geometry and state colours here and pass much of the actual
 * shape drawing to shared helpers such as drawButtonShape. Colours come from the component being
 * drawn, except that the rotary knob and new alert windows read skin colours. Disabled parts are
 * faded, either through a half-transparent layer that must be closed under the same condition that
 * opened it, or through the alpha of the colour itself.
 */
#include "gui/looks/FlatLookAndFeel.h"

#include "gui/looks/ColourHelpers.h"
#include "gui/looks/LookHelpers.h"
#include "gui/widgets/SliderExtension.h"

#include <limits>
#include <optional>

namespace VantLib
{
namespace
{
// Names of component properties. The first counts by being present, whatever its value; the
// second, set on a tab bar, holds a colour as a number.
const juce::Identifier drawToggleButtonCentred{"DrawToggleButtonCentred"};
const juce::Identifier tabbedButtonBarInactiveColour{"TabbedButtonBarInactiveColour"};

/** An alert window's icon: its shape with the glyph cut out, and its colour. */
struct AlertIcon
{
    juce::Path path;
    juce::Colour colour;
};

/** The icon of an alert type in area; an empty path for windows without icon. */
AlertIcon createAlertIcon (juce::MessageBoxIconType type, juce::Rectangle<float> area)
{
    AlertIcon icon;
    juce::String glyph;

    switch (type)
    {
        case juce::MessageBoxIconType::WarningIcon:
            icon.path.addTriangle (area.getX() + area.getWidth() / 2.0f, area.getY(), area.getRight(),
                                   area.getBottom(), area.getX(), area.getBottom());
            // The corners are rounded before the glyph joins the path, so the glyph keeps its own
            // outline.
            icon.path = icon.path.createPathWithRoundedCorners (5.0f);
            icon.colour = juce::Colour (0x66ff2a00);
            glyph = "!";
            break;
        case juce::MessageBoxIconType::QuestionIcon:
        case juce::MessageBoxIconType::InfoIcon:
            icon.path.addEllipse (area);
            icon.colour = juce::Colour (0x6600b0b9);
            glyph = type == juce::MessageBoxIconType::InfoIcon ? "i" : "?";
            break;
        case juce::MessageBoxIconType::NoIcon:
            // Returning here leaves the path empty and skips the glyph.
            return icon;
    }

    juce::GlyphArrangement glyphs;
    // The font is 90 percent of the area's height; the limits keep the height positive even for an
    // empty area.
    glyphs.addFittedText (
        juce::Font (juce::jlimit (0.1f, 10000.0f, 0.9f * area.getHeight()), juce::Font::bold), glyph,
        area.getX(), area.getY(), area.getWidth(), area.getHeight(), juce::Justification::centred, 1);
    glyphs.createPath (icon.path);
    // With even-odd filling the glyph, lying inside the shape, becomes a hole that shows the
    // background.
    icon.path.setUsingNonZeroWinding (false);
    return icon;
}

/** A tab text colour the nearest tab bar, else the look, specifies; none without a bar. */
std::optional<juce::Colour> specifiedTabTextColour (const juce::TabBarButton& button,
                                                    const juce::LookAndFeel& look)
{
    const auto colourId = button.isFrontTab() ? juce::TabbedButtonBar::frontTextColourId
                                              : juce::TabbedButtonBar::tabTextColourId;
    const auto* bar = button.findParentComponentOfClass<juce::TabbedButtonBar>();

    if (bar == nullptr)
        return {};

    // A colour set on the bar itself wins over one set on the look. With neither, the empty result
    // lets drawTabButton keep the colour it has computed.
    if (bar->isColourSpecified (colourId))
        return bar->findColour (colourId);

    if (look.isColourSpecified (colourId))
        return look.findColour (colourId);

    return {};
}
} // namespace

FlatLookAndFeel::FlatLookAndFeel() = default;
FlatLookAndFeel::~FlatLookAndFeel() = default;

//==============================================================================
void FlatLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                            const juce::Colour& colour, bool shouldDrawButtonAsHighlighted,
                                            bool shouldDrawButtonAsDown)
{
    drawButtonBackgroundShape (g, button, colour, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown,
                               false);
}

FlatLookAndFeel::ButtonTextPlacement
FlatLookAndFeel::getButtonTextPlacement (const juce::TextButton& button, const juce::Font& font, bool isDown)
{
    const auto width = button.getWidth();
    const auto height = button.getHeight();
    // For a 100 by 24 button with a font 14 high, yIndent is 4, cornerSize 12 and fontIndent 8.
    // Both side indents become 8, leaving a text area 84 wide and 16 high.
    const auto yIndent = juce::jmin (4, juce::roundToInt (0.3f * (float) height));
    const auto cornerSize = juce::jmin (width, height) / 2;
    const auto fontIndent = juce::roundToInt (0.6f * font.getHeight());

    // A side joined to another button takes a quarter of the corner size instead of half: in the
    // 24 high example the indent drops from 8 to 5.
    auto leftIndent = juce::jmin (fontIndent, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
    auto rightIndent = juce::jmin (fontIndent, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));
    auto scale = 0.8f;

    // Short texts on narrow buttons get nearly the full width and may be squeezed to 40 percent
    // before they are shortened.
    if (width < 31 && button.getButtonText().length() < 4)
    {
        leftIndent = rightIndent = 2;
        scale = 0.4f;
    }

    // A pressed button's text moves down one pixel at unchanged height.
    return {
        {leftIndent, isDown ? yIndent + 1 : yIndent, width - leftIndent - rightIndent, height - 2 * yIndent},
        scale};
}

void FlatLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool,
                                      bool shouldDrawButtonAsDown)
{
    if (button.getWidth() < 5 || button.getHeight() < 5)
        return;

    const auto font = getTextButtonFont (button, button.getHeight());
    const auto colourId =
        button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId;
    const auto placement = getButtonTextPlacement (button, font, shouldDrawButtonAsDown);

    // Indents can use up a small button completely, leaving no area to fit text into.
    if (placement.area.isEmpty())
        return;

    g.setFont (font);
    g.setColour (dimmedWhenDisabled (button.findColour (colourId), button));
    g.drawFittedText (button.getButtonText(), placement.area, juce::Justification::centred, 2,
                      placement.minimumHorizontalScale);
}

void FlatLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                        bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    if (button.getWidth() <= 0 || button.getHeight() <= 0)
        return;

    const auto width = (float) button.getWidth();
    const auto height = (float) button.getHeight();

    if (button.hasKeyboardFocus (true))
    {
        g.setColour (button.findColour (juce::TextEditor::focusedOutlineColourId));
        g.drawRect (0, 0, button.getWidth(), button.getHeight());
    }

    // The font follows the height up to 15: a button 16 high gets a font of 12 and a tick size of
    // 13.2.
    const auto fontSize = juce::jmin (15.0f, 0.75f * height);
    auto tickSize = 1.1f * fontSize;
    auto tickX = 4.0f;
    const auto centred = button.getProperties().contains (drawToggleButtonCentred);

    if (centred)
    {
        // Without a label the tick box may grow to half the shorter side. In a 40 by 40 button the
        // size rises from 16.5 to 20 and the box starts at x = 10.
        tickSize = juce::jmax (juce::jmin (width, height) / 2.0f, tickSize);
        tickX = (width - tickSize) / 2.0f;
    }

    drawTickBox (g, button, tickX, (height - tickSize) / 2.0f, tickSize, tickSize, button.getToggleState(),
                 button.isEnabled(), shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    if (centred)
        return;

    const auto textX = juce::roundToInt (tickSize) + 5;
    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    g.setFont (fontSize);

    // This must follow setColour, which would replace the reduced opacity with the new colour's
    // own.
    if (! button.isEnabled())
        g.setOpacity (0.5f);

    // The width is held at 0 or more when the button is narrower than the tick box and its gap.
    g.drawFittedText (button.getButtonText(), textX, 0, juce::jmax (0, button.getWidth() - textX - 2),
                      button.getHeight(), juce::Justification::centredLeft, 10);
}

void FlatLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y, float w,
                                   float h, bool ticked, bool isEnabled, bool shouldDrawButtonAsHighlighted,
                                   bool shouldDrawButtonAsDown)
{
    // The second argument, filled from keyboard focus for slider thumbs, is fixed to true here;
    // focus has its own rectangle in drawToggleButton.
    const auto colour = getBaseColour (component.findColour (juce::TextButton::buttonColourId), true,
                                       shouldDrawButtonAsDown, shouldDrawButtonAsHighlighted);

    // The layer fades the box alone. It is closed before the tick, which gets its own half alpha
    // below.
    if (! isEnabled)
        g.beginTransparencyLayer (0.5f);

    // The box is 4 pixels smaller than the given area both ways: centred vertically, but flush
    // with the left edge.
    drawButtonShape (g, colour, x, y + 2.0f, w - 4.0f, h - 4.0f, 3.0f, false, false, false, false, false,
                     false);

    if (! isEnabled)
        g.endTransparencyLayer();

    // At 4 pixels or less the scale below would be zero or negative.
    if (! ticked || w <= 4.0f || h <= 4.0f)
        return;

    // The tick is laid out on a square of 7.5 units and scaled to the box. A size of 16.5 leaves a
    // box of 12.5 and a scale of about 1.67; the transform acts on the points, so the line stays
    // 2.5 thick.
    juce::Path tick;
    tick.startNewSubPath (1.5f, 3.0f);
    tick.lineTo (3.0f, 5.5f);
    tick.lineTo (6.0f, 1.5f);

    const auto tickColour = component.findColour (juce::TextButton::textColourOffId);
    g.setColour (isEnabled ? tickColour : tickColour.withAlpha ((juce::uint8) 0x80));
    g.strokePath (
        tick, juce::PathStrokeType (2.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt),
        juce::AffineTransform::scale ((w - 4.0f) / 7.5f, (h - 4.0f) / 7.5f).translated (x, y + 2.0f));
}

//==============================================================================
juce::AlertWindow* FlatLookAndFeel::createAlertWindow (const juce::String& title, const juce::String& message,
                                                       const juce::String& button1,
                                                       const juce::String& button2,
                                                       const juce::String& button3,
                                                       juce::MessageBoxIconType iconType, int numButtons,
                                                       juce::Component* associatedComponent)
{
    auto* window = juce::LookAndFeel_V2::createAlertWindow (title, message, button1, button2, button3,
                                                            iconType, numButtons, associatedComponent);

    // The skin colours are copied at creation, so an open window keeps them when the skin changes.
    // drawAlertBox reads them back from the window.
    window->setColour (juce::AlertWindow::textColourId, textColour.getColour());
    window->setColour (juce::AlertWindow::backgroundColourId, backgroundColour.getColour());
    window->setColour (juce::AlertWindow::outlineColourId, textColour.getColour());

    // Adding and removing a component makes the window lay itself out once more.
    {
        // The component lives on the stack, so it has to leave the window before this block ends.
        // It was added last, hence the last index. The block precedes the enlargement because a
        // layout pass sizes the window itself.
        juce::Component empty;
        window->addCustomComponent (&empty);
        window->removeCustomComponent (window->getNumCustomComponents() - 1);
    }

    // The window gains 25 pixels on each side. Children keep their offset from the top left, so
    // the text buttons move 25 right to stay centred, and 40 down, which leaves them 10 pixels
    // further from the bottom edge than before.
    window->setBounds (window->getBounds().expanded (25));

    for (auto* child : window->getChildren())
        if (dynamic_cast<juce::TextButton*> (child) != nullptr)
            child->setTopLeftPosition (child->getPosition().translated (25, 40));

    return window;
}

void FlatLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert,
                                    const juce::Rectangle<int>& textArea, juce::TextLayout& textLayout)
{
    const auto width = alert.getWidth();
    const auto height = alert.getHeight();
    const juce::Rectangle<int> inside (1, 1, juce::jmax (0, width - 2), juce::jmax (0, height - 2));

    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    // The outline goes first and the background covers its inside, leaving a frame one pixel wide.
    // The clip region set next also keeps the icon and text off that frame.
    g.drawRoundedRectangle (juce::Rectangle<int> (width, height).toFloat(), 4.0f, 2.0f);

    g.reduceClipRegion (inside);
    g.setColour (alert.findColour (juce::AlertWindow::backgroundColourId));
    g.fillRoundedRectangle (inside.toFloat(), 4.0f);

    // A window 200 high gets an icon size of 130. With extra components or more than two buttons
    // the text height limits it: 60 pixels of text allow 110.
    auto iconSize = juce::jmin (height, 112) + 18;

    if (alert.containsAnyExtraComponents() || alert.getNumButtons() > 2)
        iconSize = juce::jmin (iconSize, textArea.getHeight() + 50);

    const auto hasIcon = alert.getAlertType() != juce::MessageBoxIconType::NoIcon;

    // The icon is drawn under the text. At size 130 it spans 13 to 143 while the text area starts
    // at 81, so the text can lie over the translucent shape.
    if (hasIcon)
    {
        const auto icon = createAlertIcon (
            alert.getAlertType(),
            juce::Rectangle<int> (iconSize / 10, iconSize / 10, iconSize, iconSize).toFloat());
        g.setColour (icon.colour);
        g.fillPath (icon.path);
    }

    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    textLayout.draw (g, juce::Rectangle<int> (hasIcon ? 81 : 1, 30, juce::jmax (0, width - 2),
                                              juce::jmax (0, height - getAlertWindowButtonHeight() - 22))
                            .toFloat());
}

int FlatLookAndFeel::getAlertWindowButtonHeight()
{
    // drawAlertBox also subtracts this height from its text area, so changing it moves the limit
    // for the text as well.
    return 40;
}

juce::Font FlatLookAndFeel::getAlertWindowTitleFont()
{
    return {18.0f, juce::Font::bold};
}

juce::Font FlatLookAndFeel::getAlertWindowMessageFont()
{
    return {16.0f, juce::Font::plain};
}

juce::Font FlatLookAndFeel::getAlertWindowFont()
{
    return {14.0f, juce::Font::plain};
}

//==============================================================================
void FlatLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isMouseButtonDown,
                                    int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box)
{
    drawComboBoxShapes (g, width, height, isMouseButtonDown, {buttonX, buttonY, buttonW, buttonH}, box, 0.0f,
                        false);
}

void FlatLookAndFeel::drawLinearSliderThumb (juce::Graphics& g, int x, int y, int width, int height,
                                             float sliderPos, float minSliderPos, float maxSliderPos,
                                             juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // A radius of 0 or less skips the knob below.
    const auto radius = (float) (getSliderThumbRadius (slider) - 2);
    const auto enabled = slider.isEnabled();
    // A disabled slider shows no focus, press or hover, even with the mouse over it.
    const auto knobColour = getBaseColour (
        slider.findColour (juce::Slider::thumbColourId), enabled && slider.hasKeyboardFocus (false),
        enabled && slider.isMouseButtonDown(), enabled && slider.isMouseOverOrDragging());
    const auto outlineThickness = enabled ? 0.8f : 0.3f;
    const auto isVertical = style == juce::Slider::LinearVertical ||
                            style == juce::Slider::TwoValueVertical ||
                            style == juce::Slider::ThreeValueVertical;
    // Single-value styles get a knob, two-value styles get range markers, and three-value styles
    // get both. Other styles leave this method without drawing.
    const auto hasKnob = style == juce::Slider::LinearHorizontal || style == juce::Slider::LinearVertical ||
                         style == juce::Slider::ThreeValueHorizontal ||
                         style == juce::Slider::ThreeValueVertical;
    const auto hasRange =
        style == juce::Slider::TwoValueHorizontal || style == juce::Slider::TwoValueVertical ||
        style == juce::Slider::ThreeValueHorizontal || style == juce::Slider::ThreeValueVertical;

    if (hasKnob && radius > 0.0f)
    {
        // sliderPos lies along the travel; the knob is centred in the other direction.
        const auto centre = isVertical ? juce::Point<float> ((float) x + (float) width * 0.5f, sliderPos)
                                       : juce::Point<float> (sliderPos, (float) y + (float) height * 0.5f);
        drawGlassSphere (g, centre.x - radius, centre.y - radius, 2.0f * radius, knobColour,
                         outlineThickness);
    }

    if (! hasRange)
        return;

    const auto marker = [&] (float from)
    {
        const auto area = isVertical ? juce::Rectangle<float> ((float) x, from, (float) width, 7.0f)
                                     : juce::Rectangle<float> (from, (float) y, 7.0f, (float) height);
        drawButtonShape (g, knobColour, area.getX(), area.getY(), area.getWidth(), area.getHeight(), 2.0f,
                         false, true, true, false, false, false);
    };

    // The first marker ends at its value and the second begins at its own. On a horizontal slider
    // with values at 50 and 120 they cover 43 to 50 and 120 to 127, leaving the range between them
    // clear.
    marker (minSliderPos - 7.0f);
    marker (maxSliderPos);
}

float FlatLookAndFeel::getOriginAngle (const juce::Slider& slider, float rotaryStartAngle,
                                       float rotaryEndAngle)
{
    const auto* extension = dynamic_cast<const SliderExtension*> (&slider);
    // The lowest double stands for an origin that is not set. Such sliders, and those that are no
    // SliderExtension, use their double-click value.
    const auto hasOrigin =
        extension != nullptr && extension->originValue != std::numeric_limits<double>::lowest();
    const auto origin = hasOrigin ? extension->originValue : slider.getDoubleClickReturnValue();
    const auto minimum = slider.getMinimum();
    const auto maximum = slider.getMaximum();

    // An empty range would divide by zero below.
    if (maximum == minimum)
        return rotaryStartAngle;

    // A range of -12 to 12 with origin 0 gives 0.5, the middle of the rotary travel.
    // drawRotarySlider starts its value arc at this angle.
    return rotaryStartAngle +
           (float) ((origin - minimum) / (maximum - minimum)) * (rotaryEndAngle - rotaryStartAngle);
}

void FlatLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                        float sliderPosProportional, float rotaryStartAngle,
                                        float rotaryEndAngle, juce::Slider& slider)
{
    // The 3 pixels leave room for the arc around the knob: a 60 by 60 slider gets a radius of 27.
    // With a shorter side below 20 pixels nothing is drawn.
    const auto r = (float) (juce::jmin (width / 2, height / 2) - 3);

    if (r <= 6.0f)
        return;

    const auto* extension = dynamic_cast<const SliderExtension*> (&slider);
    // Sliders that are no SliderExtension show both the arc and the marker.
    const auto drawArc = extension == nullptr || extension->drawValueArc;
    const auto drawMarker = extension == nullptr || extension->drawValueMarker;

    const juce::Point<float> centre ((float) x + (float) width * 0.5f, (float) y + (float) height * 0.5f);
    const auto d = 2.0f * r;
    const auto left = centre.x - r;
    const auto top = centre.y - r;
    const auto angle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);
    const auto originAngle = getOriginAngle (slider, rotaryStartAngle, rotaryEndAngle);

    const auto colour = sliderColour.getColour();
    // The colour is converted once, and each shade shifts its lightness: an offset of 0.45 is 45
    // lightness units up.
    const auto lab = colourToLabColour (colour);
    const auto shade = [&lab] (float offset) { return labColourToColour (lab, offset); };

    const auto disabled = ! slider.isEnabled();

    // The layer fades the finished knob as a whole. Fading each overlapping ellipse separately
    // would let the lower ones show through.
    if (disabled)
        g.beginTransparencyLayer (0.5f);

    // A dark disc 1.5 pixels lower shows beneath the knob's bottom edge as its shadow.
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x4c));
    g.fillEllipse (left, top + 1.5f, d, d);

    // The gradient is vertical, so x does not matter and stays 0 at both ends. It runs from a
    // bright rim through the plain colour at the middle to a dark lower edge.
    juce::ColourGradient body (shade (0.45f), 0.0f, top, shade (-0.3f), 0.0f, top + d, false);
    body.addColour (0.1, shade (0.2f));
    body.addColour (0.5, colour);
    g.setGradientFill (body);
    g.fillEllipse (left, top, d, d);

    const auto glossSize = juce::jmax (d - 3.0f, 0.0f);
    const auto glossTop = top + 1.5f;
    // The gloss fades out over the upper third. Its end colour is the same shade at alpha 0, so
    // only the opacity changes on the way.
    g.setGradientFill ({shade (0.45f), 0.0f, glossTop, shade (0.45f).withAlpha (0.0f), 0.0f,
                        glossTop + glossSize / 3.0f, false});
    g.fillEllipse (left + 1.5f, glossTop, glossSize, glossSize);

    // The face sits one pixel inside the gloss. A radius of 27 gives diameters of 54, 51 and 49,
    // so a rim of 2.5 pixels stays visible around the face.
    const auto faceSize = juce::jmax (glossSize - 2.0f, 0.0f);
    const juce::Rectangle<float> face (left + 2.5f, top + 2.5f, faceSize, faceSize);
    juce::ColourGradient faceGradient (shade (0.1f), 0.0f, face.getY(), shade (-0.1f), 0.0f,
                                       face.getY() + faceSize, false);
    faceGradient.addColour (0.5, colour);
    g.setGradientFill (faceGradient);
    g.fillEllipse (face);

    if (drawArc)
    {
        juce::Path arc;
        // The last argument is the inner radius as a share of the outer one. For a radius of 27
        // the ring runs from about 28.4 to 30, which leaves a gap to the knob.
        arc.addPieSegment (left - 3.0f, top - 3.0f, d + 6.0f, d + 6.0f, originAngle, angle, r / (r + 1.5f));
        g.setColour (indicatorColour.getColour());
        g.fillPath (arc);
    }

    if (drawMarker && faceSize > 0.0f)
    {
        juce::Path marker;
        // The marker is built pointing up from the origin, then turned, then moved to the centre;
        // moving it first would swing it around the wrong point. Clipping to the face trims its
        // outer end to the rim.
        marker.addLineSegment ({0.0f, -r, 0.0f, -r / 2.0f}, 0.2f * r);

        juce::Path faceCircle;
        faceCircle.addEllipse (face);

        // Restores the clip region at the end of the block, before the layer is closed.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (faceCircle);
        g.setColour (markerColour.getColour());
        g.fillPath (marker, juce::AffineTransform::rotation (angle).translated (centre));
    }

    if (disabled)
        g.endTransparencyLayer();
}

//==============================================================================
void FlatLookAndFeel::drawCornerResizer (juce::Graphics& g, int w, int h, bool, bool)
{
    if (w <= 0 || h <= 0)
        return;

    const auto width = (float) w;
    const auto height = (float) h;

    // The loop runs for 0, 0.3, 0.6 and 0.9, giving four diagonals. Each is a dark line with a
    // light one shifted a pixel up and left, which looks like a groove.
    for (float f = 0.0f; f < 1.0f; f += 0.3f)
    {
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x66));
        g.drawLine (width * f, height + 1.0f, width + 1.0f, height * f, 1.0f);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x66));
        g.drawLine (width * f - 1.0f, height + 1.0f, width + 1.0f, height * f - 1.0f, 1.0f);
    }
}

void FlatLookAndFeel::drawStretchableLayoutResizerBar (juce::Graphics& g, int w, int h, bool isVerticalBar,
                                                       bool isMouseOver, bool isMouseDragging)
{
    if (w <= 0 || h <= 0)
        return;

    const auto active = isMouseOver || isMouseDragging;

    if (active)
        g.fillAll (juce::Colour (0xff0000ff));

    const auto alpha = active ? 1.0f : 0.75f;
    // The dot radius is 30 percent of the bar's thickness but at least 2.5: a bar 8 thick uses
    // 2.5, one 10 thick uses 3.
    const auto cr = juce::jmax (2.5f, 0.3f * (float) juce::jmin (w, h));

    for (const auto& dot : getResizerBarDots (w, h, isVerticalBar, 15.0f))
    {
        // The gradient is radial around the dot's top edge and reaches black at the bottom edge,
        // so the dot looks lit from above.
        g.setGradientFill ({juce::Colours::white.withAlpha (alpha), dot.x, dot.y - cr,
                            juce::Colours::black.withAlpha (alpha), dot.x, dot.y + cr, true});
        g.fillEllipse (juce::Rectangle<float> (2.0f * cr, 2.0f * cr).withCentre (dot));
    }
}

//==============================================================================
int FlatLookAndFeel::getTabButtonSpaceAroundImage()
{
    return 0;
}

int FlatLookAndFeel::getTabButtonOverlap (int)
{
    return 0;
}

// The empty body replaces the inherited drawing, so nothing is put behind the front tab.
void FlatLookAndFeel::drawTabAreaBehindFrontButton (juce::TabbedButtonBar&, juce::Graphics&, int, int) {}

void FlatLookAndFeel::drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver,
                                     bool isMouseDown)
{
    auto& bar = button.getTabbedButtonBar();
    auto tabColour = button.getTabBackgroundColour();

    // The number passes through 64 bits because an opaque colour exceeds a signed 32-bit integer.
    // The final cast keeps the low 32 bits, so a value stored as a negative integer gives the same
    // colour.
    if (! button.isFrontTab() && bar.getProperties().contains (tabbedButtonBarInactiveColour))
        tabColour =
            juce::Colour ((juce::uint32) (juce::int64) bar.getProperties()[tabbedButtonBarInactiveColour]);

    // Kept apart from the hover and disabled changes: the text colour is picked against this one,
    // so hovering cannot flip it between light and dark.
    const auto saturated = tabColour.withMultipliedSaturation (button.hasKeyboardFocus (true) ? 1.3f : 0.9f);
    const auto baseColour =
        dimmedWhenDisabled (isMouseOver ? saturated.contrasting (0.1f) : saturated, button);

    const auto index = button.getIndex();
    const auto notFirst = index > 0;
    const auto notLast = index < bar.getNumTabs() - 1;
    const auto vertical = bar.isVertical();

    // The four flags name the sides with a neighbouring tab, two for horizontal bars and two for
    // vertical ones. The middle one of three horizontal tabs sets the first two.
    drawButtonShape (g, baseColour, 0.0f, 0.0f, (float) button.getWidth(), (float) button.getHeight(), 3.0f,
                     false, ! vertical && notFirst, ! vertical && notLast, vertical && notFirst,
                     vertical && notLast, button.getToggleState());

    auto tabTextColour = getTextColourOn (saturated);

    if (! button.isEnabled())
        tabTextColour = tabTextColour.withAlpha ((juce::uint8) 0x4c);
    else
        tabTextColour = tabTextColour.withAlpha ((juce::uint8) (isMouseOver || isMouseDown ? 0xff : 0xcc));

    // A specified colour replaces the computed one together with its alpha, so the hover and
    // disabled fading above does not apply to it.
    if (const auto specified = specifiedTabTextColour (button, *this))
        tabTextColour = *specified;

    const auto area = button.getTextArea().toFloat();
    auto length = area.getWidth();
    auto depth = area.getHeight();

    // Length runs along the text and depth across it. A vertical tab area 30 wide and 120 high
    // gives length 120, depth 30 and a font height of 15.
    if (vertical)
        std::swap (length, depth);

    juce::Font font (juce::jlimit (0.1f, 10000.0f, 0.5f * depth));
    font.setUnderline (button.hasKeyboardFocus (false));

    juce::AttributedString text;
    text.setJustification (juce::Justification::centred);
    text.append (button.getButtonText().trim(), font, tabTextColour);

    juce::TextLayout layout;
    layout.createLayout (text, length);

    // The front tab's text is shifted one pixel before the rotation. On left and right bars the
    // shift therefore turns sideways, towards the content.
    auto transform = juce::AffineTransform::translation (0.0f, button.isFrontTab() ? 1.0f : 0.0f);

    switch (bar.getOrientation())
    {
        case juce::TabbedButtonBar::TabsAtLeft:
            // Text on the left reads upwards, so its start goes to the bottom left corner; on the
            // right it reads downwards from the top right. The translation has to follow the
            // rotation, which turns around the origin.
            transform =
                transform.rotated (-juce::MathConstants<float>::halfPi).translated (area.getBottomLeft());
            break;
        case juce::TabbedButtonBar::TabsAtRight:
            transform =
                transform.rotated (juce::MathConstants<float>::halfPi).translated (area.getTopRight());
            break;
        case juce::TabbedButtonBar::TabsAtTop:
        case juce::TabbedButtonBar::TabsAtBottom:
            transform = transform.translated (area.getPosition());
            break;
    }

    // The transform is undone on return. The layout is drawn at the origin because the transform
    // already holds the tab's position.
    juce::Graphics::ScopedSaveState state (g);
    g.addTransform (transform);
    layout.draw (g, {0.0f, 0.0f, length, depth});
}

} // namespace VantLib
