/*
 * Paints JUCE widgets, mostly by filling a few nested shapes with tones of one base colour.
 * Buttons, combo boxes and the enabled menu bar end in drawButtonShape and tabs in drawTabShape.
 * Both convert the colour to Lab once, let shapeAreas lay out the rectangles and fill them from
 * the outermost inwards, so that a rim of the earlier pass stays visible. The widget methods
 * settle colour, flat edges and pressed state beforehand. File rows, rotary sliders, resizer bars
 * and the shadow behind the front tab are painted directly. The paint methods keep no state of
 * their own between calls.
 */
#include "gui/looks/VantLookAndFeel.h"

#include "gui/looks/ColourHelpers.h"
#include "gui/looks/ComboBoxArrow.h"
#include "gui/looks/LookHelpers.h"

namespace VantLib
{
namespace
{
// Fills with whatever colour or gradient the caller has already set on g, so each pass must set
// its own before the call.
void fillPartlyRounded (juce::Graphics& g, juce::Rectangle<float> area, float radius,
                        const ShapeCorners& corners)
{
    // shapeAreas takes up to 4 pixels off each dimension, so a shape 3 pixels wide has an inner
    // width of -1; such a pass is dropped here.
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return;

    juce::Path path;
    VantLookAndFeel::addPartlyRoundedRectangle (path, area.getX(), area.getY(), area.getWidth(),
                                                area.getHeight(), radius, corners.topLeft, corners.topRight,
                                                corners.bottomLeft, corners.bottomRight);
    g.fillPath (path);
}

/** A vertical gradient over [top, top + height] through the given (proportion, colour) stops. */
juce::ColourGradient verticalGradient (float top, float height,
                                       std::initializer_list<std::pair<double, juce::Colour>> stops)
{
    // A default gradient holds no colours, so the stops passed in must include 0 and 1. addColour
    // keeps them sorted by proportion, which lets drawButtonShape add another one later.
    juce::ColourGradient gradient;
    gradient.point1 = {0.0f, top};
    gradient.point2 = {0.0f, top + height};

    for (const auto& [proportion, colour] : stops)
        gradient.addColour (proportion, colour);

    return gradient;
}

/** The areas of the shape's three passes. */
struct ShapeAreas
{
    // Outline and shadow are alternatives: at most one of them is painted, then the body over it,
    // then usually inner on top.
    juce::Rectangle<float> outline, shadow, body, inner;
};

// For 100 x 24 at the origin with no flat edge, the body is (1, 1, 98, 22) and inner is (2, 2, 96,
// 20). The shadow is (1, 3, 98, 21): it ends at 24, one pixel below the body's bottom at 23, and
// only that row shows.
ShapeAreas shapeAreas (float x, float y, float width, float height, bool flatOnLeft, bool flatOnTop)
{
    // A flat left or top edge moves the start of the body and inner out by one pixel and adds that
    // pixel to their size, so the far edges stay put. A body that ran from 1 to 99 then runs from
    // 0 to 99 and covers the outline at the seam. Flat right and bottom edges move nothing.
    const auto fl = flatOnLeft ? 1.0f : 0.0f;
    const auto ft = flatOnTop ? 1.0f : 0.0f;

    return {{x, y, width, height},
            {x + 1.0f - fl, y + 3.0f, width - 2.0f + fl, height - 3.0f},
            {x + 1.0f - fl, y + 1.0f - ft, width - 2.0f + fl, height - 2.0f + ft},
            {x + 2.0f - fl, y + 2.0f - ft, width - 4.0f + fl, height - 4.0f + ft}};
}

float shapeRadius (float cornerSize, float width, float height)
{
    // Any negative size means half the shorter side, so 100 x 24 gives 12. Zero and above are used
    // unchanged, with no upper limit.
    return cornerSize < 0.0f ? juce::jmin (width / 2.0f, height / 2.0f) : cornerSize;
}

/** The alpha of tab text, as JUCE's tabs have it: 1 hovered or pressed, 0.8 otherwise, 0.3 when
    disabled. */
float tabTextAlpha (const juce::Button& button, bool isMouseOver, bool isMouseDown)
{
    // Tested first, so a disabled tab stays at 0.3 even under the mouse.
    if (! button.isEnabled())
        return 0.3f;

    return isMouseOver || isMouseDown ? 1.0f : 0.8f;
}
} // namespace

VantLookAndFeel::VantLookAndFeel()
{
    // Replaces the default set by the V2 base constructor. Each channel is 211, the darkest grey
    // that getHighlightStep still counts as light.
    setColour (juce::TextButton::buttonColourId, juce::Colour (0xffd3d3d3));
}

VantLookAndFeel::~VantLookAndFeel() = default;

float VantLookAndFeel::getHighlightStep (juce::Colour colour)
{
    const auto largest = juce::jmax (colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue());
    const auto smallest = juce::jmin (colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue());
    // The first test also protects the division, since black would divide by zero. Channels that
    // differ by a single level already fail the second one: 1 / 255 is about 0.004, above 0.001.
    // Alpha plays no part.
    const auto isLightGrey = largest >= 0.82745f && (largest - smallest) / largest < 0.001f;
    return isLightGrey ? 0.1f : 0.15f;
}

// Walks clockwise, so the bottom right corner is added before the bottom left one, although the
// parameters list them the other way round. The sides are never added by name: they are the lines
// that join one corner to the next.
void VantLookAndFeel::addPartlyRoundedRectangle (juce::Path& path, float x, float y, float width,
                                                 float height, float cornerRadius, bool curveTopLeft,
                                                 bool curveTopRight, bool curveBottomLeft,
                                                 bool curveBottomRight)
{
    constexpr auto pi = juce::MathConstants<float>::pi;
    const auto r = cornerRadius;
    const auto right = x + width;
    const auto bottom = y + height;

    // Each curved corner: a line to where its arc starts, then the arc (angles clockwise from 12).
    const auto addCorner =
        [&path, r] (bool curved, juce::Point<float> corner, juce::Point<float> centre, float fromAngle)
    {
        // Passing false joins the arc to the current point with a line instead of opening a new
        // sub-path, which would break the outline apart. A radius of 0 gives the plain corner even
        // where a curve is asked for.
        if (curved && r > 0.0f)
            path.addCentredArc (centre.x, centre.y, r, r, 0.0f, fromAngle, fromAngle + pi / 2.0f, false);
        else
            path.lineTo (corner);
    };

    // With a curved top left corner the path starts r below it, where that arc begins, and
    // closeSubPath finally draws the left side back up to this point.
    path.startNewSubPath (x, curveTopLeft ? y + r : y);
    addCorner (curveTopLeft, {x, y}, {x + r, y + r}, 1.5f * pi);
    addCorner (curveTopRight, {right, y}, {right - r, y + r}, 0.0f);
    addCorner (curveBottomRight, {right, bottom}, {right - r, bottom - r}, 0.5f * pi);
    addCorner (curveBottomLeft, {x, bottom}, {x + r, bottom - r}, pi);
    path.closeSubPath();
}

void VantLookAndFeel::drawButtonShape (juce::Graphics& g, juce::Colour colour, float x, float y, float width,
                                       float height, float cornerSize, bool drawOutline, bool flatOnLeft,
                                       bool flatOnRight, bool flatOnTop, bool flatOnBottom, bool isDown)
{
    // The negated form also turns away a NaN size, which a test for <= 0 would let through.
    if (! (width > 0.0f && height > 0.0f))
        return;

    const auto r = shapeRadius (cornerSize, width, height);
    const auto k = getHighlightStep (colour);
    const auto lab = colourToLabColour (colour);
    // Each tone is an offset from the same Lab value, so rounding does not build up from one tone
    // to the next.
    const auto shade = [&lab] (float offset) { return labColourToColour (lab, offset); };
    const auto corners = ShapeCorners::fromFlatEdges (flatOnLeft, flatOnRight, flatOnTop, flatOnBottom);
    auto areas = shapeAreas (x, y, width, height, flatOnLeft, flatOnTop);

    if (drawOutline)
    {
        g.setColour (shade (-0.5f));
        // The outline shows one pixel outside the body, so it gets a wider curve: 4.5 around a
        // body corner of 3.
        fillPartlyRounded (g, areas.outline, r + 1.5f, corners);
    }
    else if (! isDown)
    {
        g.setColour (shade (-0.7f));
        fillPartlyRounded (g, areas.shadow, r, corners);
    }
    else
    {
        // A pressed shape without an outline has no shadow, so its body grows over the row where
        // the shadow would have shown. At a height of 24 it ends at 24 instead of 23.
        areas.body.setHeight (areas.body.getHeight() + 1.0f);
    }

    if (isDown)
    {
        // Dark at both ends and even from 15% to 90%, which makes the shape look sunk in. The
        // gradient spans the full height rather than the body's, so body and inner passes use the
        // same scale.
        g.setGradientFill (verticalGradient (
            y, height,
            {{0.0, shade (-0.4f)}, {0.15, shade (-0.1f)}, {0.9, shade (-0.1f)}, {1.0, shade (-0.4f)}}));
    }
    else
    {
        auto gradient =
            verticalGradient (y, height, {{0.0, shade (0.3f)}, {0.5, colour}, {1.0, shade (-0.4f)}});

        // At a height of 24 the extra stop sits at 20 / 22 = 0.91: the tone eases to -k there and
        // then drops to -0.4 over the last rows. The test keeps the divisor away from 0 at a
        // height of 2 and the proportion positive.
        if (height > 5.0f)
            gradient.addColour ((height - 4.0f) / (height - 2.0f), shade (-k));

        g.setGradientFill (gradient);
    }

    fillPartlyRounded (g, areas.body, r, corners);

    // Only this combination ends with the body; the other three go on to the inner pass.
    if (! drawOutline && isDown)
        return;

    // This pass hides the body except for a rim of about one pixel, so the body's stronger tones
    // remain as an edge. At the top of a raised shape that is 0.3 on the rim against k inside.
    g.setGradientFill (
        isDown
            ? verticalGradient (y, height, {{0.0, shade (-0.4f)}, {0.5, shade (-0.1f)}, {1.0, shade (-0.2f)}})
            : verticalGradient (y, height, {{0.0, shade (k)}, {0.5, colour}, {1.0, shade (-k)}}));
    fillPartlyRounded (g, areas.inner, r, corners);
}

// Runs the same passes as drawButtonShape, but with fixed offsets instead of getHighlightStep and
// with a dark strip along the bottom at the end.
void VantLookAndFeel::drawTabShape (juce::Graphics& g, juce::Colour colour, float x, float y, float width,
                                    float height, float cornerSize, float highlightFadeLength,
                                    bool drawOutline, bool flatOnLeft, bool flatOnRight, bool flatOnTop,
                                    bool flatOnBottom, bool fullInnerGradient, bool isDown)
{
    if (! (width > 0.0f && height > 0.0f))
        return;

    const auto r = shapeRadius (cornerSize, width, height);
    const auto lab = colourToLabColour (colour);
    const auto shade = [&lab] (float offset) { return labColourToColour (lab, offset); };
    const auto corners = ShapeCorners::fromFlatEdges (flatOnLeft, flatOnRight, flatOnTop, flatOnBottom);
    auto areas = shapeAreas (x, y, width, height, flatOnLeft, flatOnTop);

    // Serves both the outline and the shadow. When neither is painted, the body's gradient below
    // simply replaces it.
    g.setColour (shade (-0.7f));

    if (drawOutline)
        fillPartlyRounded (g, areas.outline, r + 1.5f, corners);
    else if (! isDown)
        fillPartlyRounded (g, areas.shadow, r, corners);
    else
        areas.body.setHeight (areas.body.getHeight() + 1.0f);

    // A pressed tab is light at both ends, while a raised one darkens towards the bottom.
    g.setGradientFill (verticalGradient (
        y, height, {{0.0, shade (0.3f)}, {0.5, colour}, {1.0, shade (isDown ? 0.3f : -0.2f)}}));
    fillPartlyRounded (g, areas.body, r, corners);

    if (drawOutline || ! isDown)
    {
        // The fade is measured from y: with a length of 10 the highlight reaches the plain colour
        // 10 pixels down and keeps it from there. A length of 0 or less leaves the gradient no
        // extent, so the plain colour is set instead.
        if (fullInnerGradient)
            g.setGradientFill (
                verticalGradient (y, height, {{0.0, shade (0.15f)}, {0.5, colour}, {1.0, shade (-0.15f)}}));
        else if (highlightFadeLength > 0.0f)
            g.setGradientFill (
                verticalGradient (y, highlightFadeLength, {{0.0, shade (0.15f)}, {1.0, colour}}));
        else
            g.setColour (colour);

        fillPartlyRounded (g, areas.inner, r, corners);
    }

    // The strip reaches one pixel into each rounded corner and up to the edge on a flat side. For
    // x = 0, a width of 80 and a radius of 3 it runs from 2 to 78. A radius large for the width
    // can make the ends cross, which the test below catches.
    const auto stripLeft = flatOnLeft ? x : x + r - 1.0f;
    const auto stripRight = flatOnRight ? x + width : x + width - r + 1.0f;

    if (drawOutline && ! flatOnBottom && stripRight > stripLeft)
    {
        g.setColour (shade (-0.8f));
        g.fillRect (juce::Rectangle<float> (stripLeft, y + height - 1.0f, stripRight - stripLeft, 1.0f));
    }
}

//==============================================================================
void VantLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar& scrollbar, int x, int y, int width,
                                     int height, bool isScrollbarVertical, int thumbStartPosition,
                                     int thumbSize, bool isMouseOver, bool isMouseDown)
{
    // The V2 drawing looks these colours up on the scrollbar, so they are stored there before the
    // call. This replaces colours set on that scrollbar elsewhere, at each paint. Setting an
    // unchanged value again does not trigger colourChanged, so painting does not keep setting off
    // repaints.
    scrollbar.setColour (juce::ScrollBar::thumbColourId, juce::Colours::white.withAlpha ((juce::uint8) 0x66));
    scrollbar.setColour (juce::ScrollBar::trackColourId, juce::Colours::black.withAlpha ((juce::uint8) 0x66));
    juce::LookAndFeel_V2::drawScrollbar (g, scrollbar, x, y, width, height, isScrollbarVertical,
                                         thumbStartPosition, thumbSize, isMouseOver, isMouseDown);
}

void VantLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                            const juce::Colour& backgroundColour,
                                            bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    drawButtonBackgroundShape (g, button, backgroundColour, shouldDrawButtonAsHighlighted,
                               shouldDrawButtonAsDown, true);
}

void VantLookAndFeel::drawButtonBackgroundShape (juce::Graphics& g, juce::Button& button,
                                                 juce::Colour backgroundColour,
                                                 bool shouldDrawButtonAsHighlighted,
                                                 bool shouldDrawButtonAsDown, bool drawOutline)
{
    // The pressed state is not passed to getBaseColour but only to drawButtonShape, which shows it
    // through its gradients. Focus on a child component counts as well. Dimming comes last, so it
    // also applies to the focus and hover colour.
    const auto colour = dimmedWhenDisabled (getBaseColour (backgroundColour, button.hasKeyboardFocus (true),
                                                           false, shouldDrawButtonAsHighlighted),
                                            button);

    // Edges connected to a neighbouring button become flat, which squares their corners and lets a
    // row of buttons read as one piece.
    drawButtonShape (g, colour, 0.0f, 0.0f, (float) button.getWidth(), (float) button.getHeight(), 3.0f,
                     drawOutline, button.isConnectedOnLeft(), button.isConnectedOnRight(),
                     button.isConnectedOnTop(), button.isConnectedOnBottom(), shouldDrawButtonAsDown);
}

// With "wav" in the list, "kick.wav" becomes "kick", "kick.WAV" stays as it is and "kick.wav.wav"
// loses only the last ending.
juce::String VantLookAndFeel::getDisplayedFileName (const juce::String& filename) const
{
    for (const auto& extension : hiddenExtensions)
    {
        const auto ending = "." + extension;

        // The search ignores case but the test before it does not. As the name is known to end
        // with this text, the last match is the ending itself.
        if (filename.endsWith (ending))
            return filename.substring (0, filename.lastIndexOfIgnoreCase (ending));
    }

    return filename;
}

void VantLookAndFeel::drawFileBrowserRow (juce::Graphics& g, int width, int height, const juce::File&,
                                          const juce::String& filename, juce::Image* icon,
                                          const juce::String& fileSizeDescription,
                                          const juce::String& fileTimeDescription, bool isDirectory,
                                          bool isItemSelected, int,
                                          juce::DirectoryContentsDisplayComponent& dcc)
{
    if (width <= 0 || height <= 0)
        return;

    // The display interface is not a Component, so its colours can be reached only through this
    // cast. If it fails, the look's own colours are used.
    const auto* list = dynamic_cast<juce::Component*> (&dcc);
    const auto rowColour = [this, list] (int colourId)
    { return list != nullptr ? list->findColour (colourId) : findColour (colourId); };

    if (isItemSelected)
        g.fillAll (rowColour (juce::DirectoryContentsDisplayComponent::highlightColourId));

    constexpr int nameX = 32;
    // Images are drawn with the opacity of the current colour, so an opaque one has to be set
    // before the icon.
    g.setColour (juce::Colours::black);

    // The icon gets a box of 28 pixels by the row height less 4 and is only ever shrunk to fit. A
    // missing or invalid icon falls back to the default folder or document image, and the row has
    // none if that is null too.
    if (icon != nullptr && icon->isValid())
        g.drawImageWithin (*icon, 2, 2, nameX - 4, height - 4,
                           juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                           false);
    else if (const auto* image = isDirectory ? getDefaultFolderImage() : getDefaultDocumentFileImage())
        image->drawWithin (g, {2.0f, 2.0f, nameX - 4.0f, (float) height - 4.0f},
                           juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                           1.0f);

    const auto name = getDisplayedFileName (filename);
    g.setColour (rowColour (juce::DirectoryContentsDisplayComponent::textColourId));
    g.setFont ((float) height * 0.7f);

    // Directories take the narrow layout at any width, so their size and time texts are not drawn.
    if (width > 450 && ! isDirectory)
    {
        // At a width of 500 the size column starts at 350 and the date column at 400. The name
        // gets 318 pixels, the size 42 and the date 92, each of the last two ending 8 pixels
        // before its limit.
        const auto sizeX = juce::roundToInt ((float) width * 0.7f);
        const auto dateX = juce::roundToInt ((float) width * 0.8f);

        g.drawFittedText (name, nameX, 0, sizeX - nameX, height, juce::Justification::centredLeft, 1);

        g.setFont ((float) height * 0.5f);
        g.setColour (juce::Colours::darkgrey);
        g.drawFittedText (fileSizeDescription, sizeX, 0, dateX - sizeX - 8, height,
                          juce::Justification::centredRight, 1);
        g.drawFittedText (fileTimeDescription, dateX, 0, width - 8 - dateX, height,
                          juce::Justification::centredRight, 1);
    }
    else if (width > 37)
    {
        g.drawFittedText (name, nameX, 0, width - nameX, height, juce::Justification::centredLeft, 1);
    }
}

void VantLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
}

void VantLookAndFeel::drawMenuBarBackground (juce::Graphics& g, int width, int height, bool,
                                             juce::MenuBarComponent& menuBar)
{
    // At 211 per channel this grey gets the smaller highlight step of 0.1.
    const juce::Colour lightGrey (0xffd3d3d3);

    if (! menuBar.isEnabled())
        g.fillAll (lightGrey);
    else
        drawButtonShape (g, lightGrey, 0.0f, 0.0f, (float) width, (float) height, 3.0f, true, true, true,
                         true, true, false);
}

void VantLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isMouseButtonDown,
                                    int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box)
{
    // Only focus on the box itself counts here, not on a child, while the button colour in
    // drawComboBoxShapes accepts both.
    const auto inset = box.isEnabled() && box.hasKeyboardFocus (false) ? 1.0f : 0.0f;
    drawComboBoxShapes (g, width, height, isMouseButtonDown, {buttonX, buttonY, buttonW, buttonH}, box, inset,
                        true);
}

void VantLookAndFeel::drawComboBoxShapes (juce::Graphics& g, int width, int height, bool isMouseButtonDown,
                                          juce::Rectangle<int> buttonArea, juce::ComboBox& box, float inset,
                                          bool drawOutline)
{
    const auto e = inset;
    const auto button = buttonArea.toFloat();

    // The text area's width comes from the button's width alone, so the button must sit at the
    // right end. For a box 120 wide, a button of 20 and an inset of 1, the text area runs from 1
    // to 100 and the button from 100 to 119. The edges that meet are flat, so the two join without
    // a gap.
    drawButtonShape (g, box.findColour (juce::ComboBox::backgroundColourId), e, e,
                     (float) (width - buttonArea.getWidth()) - e, (float) height - 2.0f * e, 3.0f,
                     drawOutline, false, true, false, false, isMouseButtonDown);

    // Only the button's colour is dimmed on a disabled box; the text area keeps the background
    // colour as it was set.
    const auto buttonColour =
        dimmedWhenDisabled (getBaseColour (box.findColour (juce::ComboBox::buttonColourId),
                                           box.hasKeyboardFocus (true), isMouseButtonDown, false),
                            box);

    drawButtonShape (g, buttonColour, button.getX(), button.getY() + e, button.getWidth() - e,
                     button.getHeight() - 2.0f * e, 3.0f, drawOutline, true, false, false, false,
                     isMouseButtonDown);

    if (box.isEnabled())
    {
        g.setColour (box.findColour (juce::ComboBox::arrowColourId));
        // The arrow is placed in the full button area, so it does not move when focus changes the
        // inset.
        g.fillPath (createComboBoxArrow (button));
    }
}

void VantLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                        float sliderPosProportional, float rotaryStartAngle,
                                        float rotaryEndAngle, juce::Slider& slider)
{
    // The 3 pixels are the room for the tick marks outside the dial. Halving in integers means a
    // shorter side of 7 gives 0 and paints nothing, while 8 gives 1.
    const auto radius = (float) (juce::jmin (width / 2, height / 2) - 3);

    if (radius <= 0.0f)
        return;

    const juce::Point<float> centre ((float) x + (float) width * 0.5f, (float) y + (float) height * 0.5f);
    const auto angle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);

    // Shorter sides up to 31 end up here (31 / 2 - 3 = 12) and get a simple ring with a pointer,
    // without ticks.
    if (radius <= 12.0f)
    {
        const auto diameter = 2.0f * radius;
        juce::Path knob;
        // Built around the origin with the pointer straight up, as angle 0 means 12 o'clock. For a
        // radius of 10 the stroked ring covers 7 to 9 from the centre, and the pointer, 4 thick,
        // reaches 10.
        knob.addEllipse (-0.4f * diameter, -0.4f * diameter, 0.8f * diameter, 0.8f * diameter);
        juce::PathStrokeType (0.1f * diameter).createStrokedPath (knob, knob);
        knob.addLineSegment ({0.0f, 0.0f, 0.0f, -radius}, 0.2f * diameter);

        if (! slider.isEnabled())
            g.setColour (juce::Colour (0xff808080).withAlpha ((juce::uint8) 0x80));
        else
            g.setColour (juce::Colour (0xff0000ff)
                             .withAlpha ((juce::uint8) (slider.isMouseOverOrDragging() ? 0x80 : 0x59)));

        // The rotation must come before the move, otherwise the knob would swing around the
        // component's corner. Ring and pointer are one path, so the translucent colour is laid
        // down only once where they meet.
        g.fillPath (knob, juce::AffineTransform::rotation (angle).translated (centre));
        return;
    }

    const auto circle = [centre] (float r)
    { return juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (centre); };
    const auto top = (float) y;
    const auto bottom = (float) (y + height);

    g.setGradientFill ({juce::Colours::white, 0.0f, top, juce::Colour (0xffe6e6e6), 0.0f, bottom, false});
    g.fillEllipse (circle (radius));
    g.setGradientFill (
        {juce::Colour (0xffe6e6e6), 0.0f, top, juce::Colour (0xffbfbfbf), 0.0f, bottom, false});
    // Two pixels smaller than the disc below it, which leaves the lighter one visible as a rim.
    g.fillEllipse (circle (radius - 2.0f));
    g.setColour (juce::Colours::black);
    g.drawEllipse (circle (radius), 1.0f);

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x80));

    // 17 ticks bound 16 equal steps, so the first lies on the start angle, the last on the end
    // angle and number 8 halfway.
    for (int i = 0; i <= 16; ++i)
    {
        const auto tickAngle = rotaryStartAngle + (float) i * (rotaryEndAngle - rotaryStartAngle) / 16.0f;
        g.drawLine ({centre.getPointOnCircumference (radius + 3.0f, tickAngle),
                     centre.getPointOnCircumference (radius, tickAngle)},
                    1.5f);
    }

    g.setColour (juce::Colours::black);
    // The pointer covers the outer 40% of the radius, from the rim inwards.
    g.drawLine ({centre.getPointOnCircumference (radius, angle),
                 centre.getPointOnCircumference (0.6f * radius, angle)},
                4.0f);
}

void VantLookAndFeel::drawStretchableLayoutResizerBar (juce::Graphics& g, int w, int h, bool isVerticalBar,
                                                       bool isMouseOver, bool isMouseDragging)
{
    if (w <= 0 || h <= 0)
        return;

    const auto active = isMouseOver || isMouseDragging;

    if (active)
        g.fillAll (juce::Colour (0xff0000ff));

    const auto alpha = active ? 1.0f : 0.8f;
    // This is the radius of a dot: 3.2 for a bar 8 pixels thick, but 3 for one of 5, where 0.4
    // would give only 2.
    const auto cr = juce::jmax (3.0f, 0.4f * (float) juce::jmin (w, h));

    for (const auto& centre : getResizerBarDots (w, h, isVerticalBar, 10.0f))
    {
        // The radial gradient is white near the dot's bottom and reaches black about 5 radii
        // further up. The dot's top is 2 radii away, so it gets only about 40% of the way and the
        // dot looks round.
        g.setGradientFill ({juce::Colours::white.withAlpha (alpha), centre.x + 0.1f * cr, centre.y + cr,
                            juce::Colours::black.withAlpha (alpha), centre.x, centre.y - 4.0f * cr, true});
        g.fillEllipse (juce::Rectangle<float> (2.0f * cr, 2.0f * cr).withCentre (centre));
    }
}

int VantLookAndFeel::getTabButtonOverlap (int tabDepth)
{
    // The added 1 keeps very shallow tabs overlapping: a depth of 30 gives 11 and a depth of 2
    // gives 1.
    return tabDepth / 3 + 1;
}

void VantLookAndFeel::drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver,
                                     bool isMouseDown)
{
    auto colour = button.getTabBackgroundColour();

    if (! button.getToggleState())
    {
        // Tabs at the back lose about 9% per channel, rounded down, so 211 becomes 191. Alpha is
        // kept.
        const auto dim = [] (juce::uint8 channel) { return (juce::uint8) ((float) channel * (1.0f / 1.1f)); };
        colour = juce::Colour (dim (colour.getRed()), dim (colour.getGreen()), dim (colour.getBlue()),
                               colour.getAlpha());
    }

    const auto w = button.getWidth();
    const auto h = button.getHeight();
    const auto front = button.getToggleState();
    auto area = juce::Rectangle<int> (4, 4, w - 8, h - 8);

    switch (button.getTabbedButtonBar().getOrientation())
    {
        case juce::TabbedButtonBar::TabsAtTop:
            // A tab at the back starts 3 pixels lower than the front one, and both run past the
            // edge next to the content, where clipping cuts off the rounded end. At a height of 30
            // the front tab covers 4 to 36 and the others 7 to 36. The other orientations do the
            // same, mirrored or turned.
            if (! front)
                area = area.withTop (7);
            area.setHeight (area.getHeight() + 10);
            break;
        case juce::TabbedButtonBar::TabsAtBottom:
            if (! front)
                area.setHeight (h - 11);
            // withTop keeps the bottom edge, so this stretches the tab upwards instead of moving
            // it.
            area = area.withTop (area.getY() - 10);
            break;
        case juce::TabbedButtonBar::TabsAtLeft:
            if (! front)
                area = area.withLeft (7);
            area.setWidth (area.getWidth() + 10);
            break;
        case juce::TabbedButtonBar::TabsAtRight:
            if (! front)
                area.setWidth (w - 11);
            area = area.withLeft (area.getX() - 10);
            break;
    }

    // The sides come in by another 4 pixels in every orientation. A left-hand tab 40 wide still
    // runs from 8 to 42, past its edge. The pressed state is given as false, so the mouse changes
    // only the text.
    drawTabShape (g, colour, (float) area.getX() + 4.0f, (float) area.getY(), (float) area.getWidth() - 8.0f,
                  (float) area.getHeight(), 3.0f, 10.0f, true, false, false, false, false, false, false);
    // Has to come last, because it leaves its transform on g.
    drawTabButtonText (button, g, isMouseOver, isMouseDown);
}

void VantLookAndFeel::drawTabButtonText (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver,
                                         bool isMouseDown)
{
    const auto area = button.getTextArea().toFloat();
    const auto& bar = button.getTabbedButtonBar();
    auto length = area.getWidth();
    auto depth = area.getHeight();

    // From here on length runs along the text and depth across its lines, whichever way the bar is
    // turned.
    if (bar.isVertical())
        std::swap (length, depth);

    auto font = getTabButtonFont (button, depth);
    font.setUnderline (button.hasKeyboardFocus (false));

    juce::AffineTransform transform;

    switch (bar.getOrientation())
    {
        case juce::TabbedButtonBar::TabsAtLeft:
            // The text is laid out from the origin and then turned. Here it starts at the area's
            // bottom left and reads upwards; for tabs on the right it starts at the top right and
            // reads downwards.
            transform = juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi)
                            .translated (area.getX(), area.getBottom());
            break;
        case juce::TabbedButtonBar::TabsAtRight:
            transform = juce::AffineTransform::rotation (juce::MathConstants<float>::halfPi)
                            .translated (area.getRight(), area.getY());
            break;
        case juce::TabbedButtonBar::TabsAtTop:
        case juce::TabbedButtonBar::TabsAtBottom:
            transform = juce::AffineTransform::translation (area.getX(), area.getY());
            break;
    }

    const auto textColourId = button.isFrontTab() ? juce::TabbedButtonBar::frontTextColourId
                                                  : juce::TabbedButtonBar::tabTextColourId;
    // The fallback, chosen to suit the tab's background. A colour set on the button wins over one
    // set on this look, and either replaces it.
    auto colour = getTextColourOn (button.getTabBackgroundColour());

    if (button.isColourSpecified (textColourId))
        colour = button.findColour (textColourId);
    else if (isColourSpecified (textColourId))
        colour = findColour (textColourId);

    // Follows the 3 pixels by which drawTabButton lowers the tabs at the back.
    const auto top =
        bar.getOrientation() == juce::TabbedButtonBar::TabsAtTop && ! button.isFrontTab() ? 3 : 0;

    g.setColour (colour.withMultipliedAlpha (tabTextAlpha (button, isMouseOver, isMouseDown)));
    g.setFont (font);
    g.addTransform (transform);
    // One line is allowed per 12 pixels of depth and never fewer than one, so 30 allows two and 20
    // allows one.
    g.drawFittedText (button.getButtonText().trim(), 0, top, (int) length, (int) depth,
                      juce::Justification::centred, juce::jmax (1, (int) depth / 12));
}

void VantLookAndFeel::drawTabAreaBehindFrontButton (juce::TabbedButtonBar& bar, juce::Graphics& g, int w,
                                                    int h)
{
    constexpr auto shadowSize = 0.2f;
    const auto startAlpha = (juce::uint8) (bar.isEnabled() ? 0x33 : 0x1a);
    // Both points start at the origin, and each case below moves just the coordinates that differ.
    // point1 ends up at the content's edge, where the shadow is darkest, and point2 a fifth of the
    // depth away.
    juce::ColourGradient gradient (juce::Colours::black.withAlpha (startAlpha), 0.0f, 0.0f,
                                   juce::Colours::transparentBlack, 0.0f, 0.0f, false);
    juce::Rectangle<int> shadow, line;

    switch (bar.getOrientation())
    {
        case juce::TabbedButtonBar::TabsAtLeft:
            // For a width of 50 the shadow fades from 50 back to 40, and the line takes the last
            // column, 49.
            gradient.point1.x = (float) w;
            gradient.point2.x = (float) w * (1.0f - shadowSize);
            shadow.setBounds ((int) gradient.point2.x, 0, w - (int) gradient.point2.x, h);
            line.setBounds (w - 1, 0, 1, h);
            break;
        case juce::TabbedButtonBar::TabsAtRight:
            gradient.point2.x = (float) w * shadowSize;
            shadow.setBounds (0, 0, (int) gradient.point2.x, h);
            line.setBounds (0, 0, 1, h);
            break;
        case juce::TabbedButtonBar::TabsAtTop:
            gradient.point1.y = (float) h;
            gradient.point2.y = (float) h * (1.0f - shadowSize);
            shadow.setBounds (0, (int) gradient.point2.y, w, h - (int) gradient.point2.y);
            line.setBounds (0, h - 1, w, 1);
            break;
        case juce::TabbedButtonBar::TabsAtBottom:
            gradient.point2.y = (float) h * shadowSize;
            shadow.setBounds (0, 0, w, (int) gradient.point2.y);
            line.setBounds (0, 0, w, 1);
            break;
    }

    g.setGradientFill (gradient);
    // Bounds are cut to whole pixels, so a fade of 6.6 would stop at 6. The 2 extra pixels cover
    // the remainder, and beyond point2 the gradient is transparent anyway.
    g.fillRect (shadow.expanded (2, 2));
    g.setColour (juce::Colour (0x80000000));
    // Painted after the shadow, so the line keeps its even tone on top of it.
    g.fillRect (line);
}

} // namespace VantLib
