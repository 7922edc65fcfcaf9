/*
 * Checks how the impulse browser draws its rows, by comparing pixels. The first tests call the
 * look directly for a single row on a transparent image and compare it with the same text drawn
 * alone in the box, font and colour expected. The last two take a snapshot of a whole browser over
 * an opaque panel colour and cut out the rows of real tree items. Both ways cover the two kinds of
 * row, factory and user, and the marks for the selected file and the files in use.
 */
#include "ImpulseBrowserTestSupport.h"

#include "gui/frame/IRFileBrowserLook.h"
#include "skins/SkinColourIds.h"

#include "gui/WidgetTestSupport.h"

using namespace tovi::test;
using namespace tovi::test::frame;
using namespace tovi::test::widgets;
using VantLib::IRFileBrowser;
namespace Ids = VantLib::SkinColourIds;

namespace
{
// The boxes and font sizes expected below are derived from this height: 22 gives a name font of
// 17.6 in factory rows and 15.4 in the others.
constexpr int lookRowHeight = 22;

/** What one text drawn as the look is told to draw it gives on a transparent row. */
juce::Image textAlone (int width, const juce::String& text, const juce::Font& font, juce::Rectangle<int> box,
                       juce::Justification justification, juce::Colour colour)
{
    // The image is transparent like that of drawRow, so the soft edges of the letters can match
    // pixel for pixel. The text is held to one line, squeezed or shortened to fit its box.
    return render (width, lookRowHeight,
                   [&] (juce::Graphics& g)
                   {
                       g.setColour (colour);
                       g.setFont (font);
                       g.drawFittedText (text, box, justification, 1);
                   });
}

bool samePixelsIn (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    return samePixels (a.getClippedImage (area), b.getClippedImage (area));
}

/** Pixels of the image outside every one of the areas that pass the test (by default: visible ones). */
int visibleOutside (
    const juce::Image& image, std::initializer_list<juce::Rectangle<int>> areas,
    const PixelTest& drawn = [] (juce::Colour c) { return c.getAlpha() != 0; })
{
    // Starts from the whole image and cuts out each area. Overlapping areas do no harm and an
    // empty one removes nothing, so a caller can pass an empty rectangle for a part that should
    // not be drawn. What is left are separate rectangles, so no pixel is counted twice.
    juce::RectangleList<int> outside (image.getBounds());

    for (const auto& area : areas)
        outside.subtract (area);

    int count = 0;

    for (const auto& rectangle : outside)
        count += countPixels (image, rectangle, drawn);

    return count;
}

/** The browser over the model, showing a folder, for drawing rows with its look. */
struct LookFixture
{
    // The folder shown decides the kind of row drawn: drawRow makes the same call for both, and
    // only the tree's root and the file's folder differ.
    explicit LookFixture (bool factoryShown)
    {
        model.makeBrowser();
        model.tree().setRoot (factoryShown ? model.factory : model.user);
    }

    juce::File fileIn (const juce::String& name)
    {
        // Follows the root shown at the time of the call. The file need not exist, as several
        // tests draw rows for names they never wrote.
        return (model.tree().getRoot() == model.factory ? model.factory : model.user).getChildFile (name);
    }

    juce::Image drawRow (int width, const juce::String& name, bool selected = false, bool isFolder = false)
    {
        const auto file = fileIn (name);
        return render (width, lookRowHeight,
                       [&] (juce::Graphics& g)
                       {
                           // The size and date are fixed texts, so the columns can be compared
                           // exactly. No icon image is passed, though user rows are still expected
                           // to show one.
                           look().drawFileBrowserRow (g, width, lookRowHeight, file, name, nullptr, "1.2 KB",
                                                      "12 Mar '24 10:15", isFolder, selected, 0,
                                                      model.tree().getFileTree());
                       });
    }

    IRFileBrowser::Look& look() { return model.browser->getLook(); }
    juce::Colour text() { return model.store.colourOf (Ids::FlatDesign_File_Tree_Text); }

    BrowserOnModel model;
};
} // namespace

TEST (ImpulseBrowserLook, factoryNamesLoseTheirExtensionAndCloseWithATag)
{
    struct Case
    {
        const char* file;
        const char* name;
        const char* tag;
    };

    // The tag must be the last word or words before the extension, in lower case, with a name
    // before it. So "Stereo Room" and "Room Stereo" stay whole, and "stereo.wav" keeps its only
    // word as the name. The longer "true stereo" wins over "stereo", and a name without an
    // extension is split as well.
    const Case cases[] = {
        {"Church true stereo.tovi3", "Church", "true stereo"},
        {"Room stereo.wav", "Room", "stereo"},
        {"Stereo Room.wav", "Stereo Room", ""},
        {"Room Stereo.wav", "Room Stereo", ""},
        {"Room true Stereo.wav", "Room true Stereo", ""},
        {"Hall true stereo", "Hall", "true stereo"},
        {"stereo.wav", "stereo", ""},
        {"Plate.tovi", "Plate", ""},
    };

    for (const auto& c : cases)
    {
        const auto split =
            IRFileBrowser::Look::splitFactoryName (juce::File ("/impulses").getChildFile (c.file));
        EXPECT_EQ (split.name, c.name) << c.file;
        EXPECT_EQ (split.tag, c.tag) << c.file;
    }
}

TEST (ImpulseBrowserLook, aFactoryRowDrawsTheNameAtTheLeftAndTheTagAtTheRight)
{
    LookFixture fixture (true);
    constexpr int width = 230;
    // At width 230 the texts end at 230 - 22 - 5 = 203, which leaves the right end for the circle
    // of a file in use. The name gets 203 * 3 / 5 = 121 pixels from x 5, and the tag the 77 from
    // 126 to 203.
    const auto textEnd = width - lookRowHeight - 5;
    const auto nameWidth = (textEnd * 3) / 5;
    const juce::Rectangle<int> nameBox (5, 0, nameWidth, lookRowHeight);
    const juce::Rectangle<int> tagBox (nameWidth + 5, 0, textEnd - nameWidth - 5, lookRowHeight);

    const auto row = fixture.drawRow (width, "Church true stereo.tovi3");

    const auto name = textAlone (width, "Church", juce::Font (lookRowHeight * 0.8f), nameBox,
                                 juce::Justification::centredLeft, fixture.text());
    const auto tag = textAlone (width, "true stereo", juce::Font (lookRowHeight * 0.7f, juce::Font::bold),
                                tagBox, juce::Justification::centredRight, fixture.text());
    EXPECT_TRUE (samePixelsIn (row, name, nameBox));
    EXPECT_TRUE (samePixelsIn (row, tag, tagBox));
    // Guards the comparisons above, which would also hold if both pictures were blank.
    EXPECT_FALSE (isTransparent (name.getClippedImage (nameBox)));
    EXPECT_FALSE (isTransparent (tag.getClippedImage (tagBox)));
    EXPECT_EQ (visibleOutside (row, {nameBox, tagBox}), 0) << "no icon, nothing else";

    const auto untagged = fixture.drawRow (width, "Stereo Room.wav");
    // Without a tag, and not in use, the name may run to the right edge: 225 pixels from x 5.
    const juce::Rectangle<int> wholeBox (5, 0, width - 5, lookRowHeight);
    EXPECT_TRUE (samePixelsIn (untagged,
                               textAlone (width, "Stereo Room", juce::Font (lookRowHeight * 0.8f), wholeBox,
                                          juce::Justification::centredLeft, fixture.text()),
                               untagged.getBounds()));
}

TEST (ImpulseBrowserLook, otherRowsDrawAnIconAndTheFileNameWithColumnsWhenWide)
{
    LookFixture fixture (false);
    const juce::Rectangle<int> iconBox (2, 2, 28, lookRowHeight - 4);
    const auto nameFont = juce::Font (lookRowHeight * 0.7f);
    // The size and date are drawn in the text colour at 178 of 255, about 70 per cent opaque.
    const auto columnColour = fixture.text().withAlpha ((juce::uint8) 0xb2);

    struct Case
    {
        int width;
        bool folder;
        bool columns;
        bool name;
    };

    // The pairs sit on either side of a limit. The columns appear at 451 but not at 450, and never
    // for a folder, even at 600. The name starts at x 32 and is dropped when fewer than 6 pixels
    // remain: 38 leaves 6, 37 leaves 5.
    const Case cases[] = {
        {451, false, true, true},  {450, false, false, true}, {600, true, false, true},
        {230, false, false, true}, {38, false, false, true},  {37, false, false, false},
    };

    for (const auto& c : cases)
    {
        const juce::String file = c.folder ? "Halls" : "Room L.wav";
        const auto row = fixture.drawRow (c.width, file, false, c.folder);
        // At width 451 the size column starts at 316 and the date at 361. Each ends 8 pixels
        // before the next edge, which makes them 37 and 82 wide, and the name has the 284 pixels
        // from 32 to 316.
        const auto sizeX = juce::roundToInt (c.width * 0.7f);
        const auto timeX = juce::roundToInt (c.width * 0.8f);
        const juce::Rectangle<int> nameBox (32, 0, (c.columns ? sizeX : c.width) - 32, lookRowHeight);
        const juce::Rectangle<int> sizeBox (sizeX, 0, timeX - sizeX - 8, lookRowHeight);
        const juce::Rectangle<int> timeBox (timeX, 0, c.width - timeX - 8, lookRowHeight);

        EXPECT_FALSE (isTransparent (row.getClippedImage (iconBox))) << c.width;
        // A part that should be missing passes an empty rectangle, so a single pixel of it counts
        // as stray.
        EXPECT_EQ (visibleOutside (row, {iconBox, c.name ? nameBox : juce::Rectangle<int>(),
                                         c.columns ? sizeBox : juce::Rectangle<int>(),
                                         c.columns ? timeBox : juce::Rectangle<int>()}),
                   0)
            << c.width;

        if (c.name)
        {
            EXPECT_TRUE (samePixelsIn (row,
                                       textAlone (c.width, file, nameFont, nameBox,
                                                  juce::Justification::centredLeft, fixture.text()),
                                       nameBox))
                << c.width;
        }

        if (c.columns)
        {
            EXPECT_TRUE (samePixelsIn (row,
                                       textAlone (c.width, "1.2 KB", juce::Font (lookRowHeight * 0.5f),
                                                  sizeBox, juce::Justification::centredRight, columnColour),
                                       sizeBox));
            EXPECT_TRUE (
                samePixelsIn (row,
                              textAlone (c.width, "12 Mar '24 10:15", juce::Font (lookRowHeight * 0.5f),
                                         timeBox, juce::Justification::centredRight, columnColour),
                              timeBox));
        }
    }
}

TEST (ImpulseBrowserLook, selectedRowsTakeTheSkinsSelectionColours)
{
    for (const auto factoryShown : {true, false})
    {
        LookFixture fixture (factoryShown);
        // Two strong colours set before drawing, so that the skin's own values cannot match by
        // chance.
        fixture.model.store.setColour (Ids::FlatDesign__Foldable_Panel_Selection.toString(), 0xff204080);
        fixture.model.store.setColour (Ids::FlatDesign__Foldable_Panel_Selection_Text.toString(), 0xffffee00);

        const auto row = fixture.drawRow (230, "Plate.wav", true);
        // Two opposite corners show that the fill covers the full width and height of the row.
        EXPECT_EQ (row.getPixelAt (229, 0), juce::Colour (0xff204080)) << factoryShown;
        EXPECT_EQ (row.getPixelAt (0, lookRowHeight - 1), juce::Colour (0xff204080)) << factoryShown;
        EXPECT_GT (pixelsOf (row, juce::Colour (0xffffee00), 0), 10) << factoryShown;
        // Starts at x 32 to leave out the icon of a user row. To its right no pixel may keep the
        // normal text colour.
        EXPECT_EQ (countPixels (row, {32, 0, 198, lookRowHeight}, isColour (fixture.text(), 0)), 0)
            << factoryShown;
    }
}

TEST (ImpulseBrowserLook, filesInUseGetACircleAtTheRightEnd)
{
    for (const auto factoryShown : {true, false})
    {
        LookFixture fixture (factoryShown);
        const auto inUse = writeImpulse (fixture.fileIn ("Room L.wav"));
        const auto alsoInUse = writeImpulse (fixture.fileIn ("Room R.wav"));
        // Exists but is not loaded at first, so it serves as the row without a mark and later as
        // the one that gains it.
        writeImpulse (fixture.fileIn ("Hall.wav"));
        fixture.model.load ({inUse, alsoInUse});
        const auto active = fixture.model.store.colourOf (Ids::FlatDesign__Foldable_Panel_Selection_Active);

        constexpr int width = 230;
        // At width 230 the circle fills x 207 to 227 and y 1 to 21, with its centre at 217, 11.
        const juce::Rectangle<int> circle (width - lookRowHeight - 1, 1, lookRowHeight - 2,
                                           lookRowHeight - 2);

        for (const auto* name : {"Room L.wav", "Room R.wav"})
        {
            const auto row = fixture.drawRow (width, name);
            EXPECT_EQ (row.getPixelAt (circle.getCentreX(), circle.getCentreY()), active) << name;
            // The middle line is sampled one pixel inside each end, which proves the full width,
            // and the two columns to the right of the circle must stay empty. The clear corner of
            // its box further down tells a circle from a square.
            EXPECT_EQ (row.getPixelAt (circle.getX() + 1, circle.getCentreY()), active) << name;
            EXPECT_EQ (row.getPixelAt (circle.getRight() - 2, circle.getCentreY()), active) << name;
            EXPECT_EQ (countPixels (row,
                                    {circle.getRight() + 1, 0, width - circle.getRight() - 1, lookRowHeight},
                                    isVisible()),
                       0)
                << name;
            EXPECT_EQ (row.getPixelAt (circle.getX(), circle.getY()).getAlpha(), 0) << "round: " << name;
        }

        const auto notInUse = fixture.drawRow (width, "Hall.wav");
        EXPECT_EQ (countPixels (notInUse, circle, isColour (active, 2)), 0);

        // The marks follow the arrangement at the next drawing.
        fixture.model.load ({fixture.fileIn ("Hall.wav")});
        EXPECT_EQ (fixture.drawRow (width, "Hall.wav").getPixelAt (circle.getCentreX(), circle.getCentreY()),
                   active);
        // The short name ends well before this point, so a transparent pixel means that the circle
        // is gone.
        EXPECT_EQ (fixture.drawRow (width, "Room L.wav")
                       .getPixelAt (circle.getCentreX(), circle.getCentreY())
                       .getAlpha(),
                   0);
    }
}

//==============================================================================
namespace
{
/** The browser on the panel colour behind it in the editor (its texts are white in the Standard
    skin). */
struct PanelBackdrop : public juce::Component
{
    // Takes the browser as a child without owning it, so it must be declared after the browser and
    // go first. It has the browser's size and holds it at 0, 0, so browser coordinates are valid
    // in the snapshot.
    PanelBackdrop (juce::Component& browser, juce::Colour colourToUse)
        : colour (colourToUse)
    {
        setSize (browser.getWidth(), browser.getHeight());
        addAndMakeVisible (browser);
    }

    void paint (juce::Graphics& g) override { g.fillAll (colour); }

    // The snapshot is opaque, so a pixel counts as drawn when it differs from the panel colour,
    // not by its alpha. The colour is copied into the test, which does not refer back to this
    // component.
    PixelTest drawnOn() const
    {
        return [background = colour] (juce::Colour c) { return c != background; };
    }

    const juce::Colour colour;
};

/** The rectangle of an item's own row in the browser, and its width and height. */
juce::Rectangle<int> rowOfItem (VantLib::IRFileBrowser& browser, juce::TreeViewItem& item)
{
    auto& tree = browser.getTreeBrowser()->getFileTree();
    // JUCE's position spans an open item's children as well, so the height of the single row is
    // put in its place.
    const auto position = item.getItemPosition (true).withHeight (item.getItemHeight());
    // Adds up the steps outwards: the item in the tree view, the tree view in the tree browser,
    // and that in the browser.
    return position + tree.getBounds().getPosition() + browser.getTreeBrowser()->getPosition();
}
} // namespace

TEST (ImpulseBrowserLook, theFactoryRootShowsShortNamesTagsAndTheCirclesOfTheImpulsesInUse)
{
    BrowserOnModel model;
    // An empty file is enough for a row that is only drawn. The two that are loaded below must be
    // real impulses.
    writeEmptyFile (model.factory.getChildFile ("Church true stereo.tovi3"));
    const auto roomStereo = writeImpulse (model.factory.getChildFile ("Room stereo.wav"));
    const auto stereoRoom = writeImpulse (model.factory.getChildFile ("Stereo Room.wav"));
    writeEmptyFile (model.factory.getChildFile ("Hall Stereo.wav"));
    ASSERT_TRUE (model.factory.getChildFile ("Halls").createDirectory());
    // Loaded before the browser is made. No root is set here: the browser opens on the folder of
    // the impulses in use and selects the first, which the ASSERT lines confirm before any row is
    // judged.
    model.load ({roomStereo, stereoRoom});

    auto& browser = model.makeBrowser ({260, 446});
    ASSERT_TRUE (model.waitForListings());
    ASSERT_TRUE (model.runSelectionTimers());
    ASSERT_EQ (model.tree().getRoot(), model.factory);
    ASSERT_EQ (model.tree().getFileTree().getSelectedFile(), roomStereo);

    PanelBackdrop backdrop (browser, model.store.colourOf (Ids::FlatDesign__Foldable_Panel_Gradient_1));
    const auto picture = takeSnapshot (backdrop, "factory");
    const auto drawn = backdrop.drawnOn();
    const auto active = model.store.colourOf (Ids::FlatDesign__Foldable_Panel_Selection_Active);
    const auto highlight = model.store.colourOf (Ids::FlatDesign__Foldable_Panel_Selection);

    struct Case
    {
        const char* file;
        bool tagged, inUse, selected;
    };

    const Case cases[] = {
        {"Church true stereo.tovi3", true, false, false},
        {"Room stereo.wav", true, true, true},
        {"Stereo Room.wav", false, true, false},
        {"Hall Stereo.wav", false, false, false},
        {"Halls", false, false, false},
    };

    for (const auto& c : cases)
    {
        auto* item = findItem (model.tree(), model.factory.getChildFile (c.file));
        ASSERT_NE (item, nullptr) << c.file;
        const auto row = rowOfItem (browser, *item);
        const auto width = row.getWidth();
        const auto height = row.getHeight();
        // The same division as in the single-row test, but taken from the item's own size, because
        // the tree decides how wide a row is.
        const auto textEnd = width - height - 5;
        const auto nameWidth = (textEnd * 3) / 5;
        // Moved to the browser's coordinates to sample the whole picture. Where the row's own
        // picture is examined, the row's position is taken off again.
        const auto circle =
            juce::Rectangle<int> (width - height - 1, 1, height - 2, height - 2) + row.getPosition();
        const auto rowPicture = picture.getClippedImage (row);

        // The highlight fills this row, so every pixel would count as drawn. Only the fill is
        // checked here, and the circle on top of it below.
        if (c.selected)
            EXPECT_EQ (rowPicture.getPixelAt (1, 1), highlight) << c.file;
        else if (c.tagged)
        {
            const juce::Rectangle<int> nameBox (5, 0, nameWidth, height);
            juce::Rectangle<int> tagBox (nameWidth + 5, 0, textEnd - nameWidth - 5, height);
            EXPECT_EQ (visibleOutside (rowPicture, {nameBox, tagBox}, drawn), 0) << c.file;
            EXPECT_GT (countPixels (rowPicture, nameBox, drawn), 0) << c.file;
            // Pixels in the last third of the box show that the tag is pushed to the right. The
            // call shrinks tagBox, so this must remain its last use.
            EXPECT_GT (countPixels (rowPicture, tagBox.removeFromRight (tagBox.getWidth() / 3), drawn), 0)
                << "right-aligned " << c.file;
        }
        else
        {
            // A file in use stops its name at textEnd to keep clear of the circle, while the
            // others may use the row up to its edge.
            const auto nameBox = c.inUse ? juce::Rectangle<int> (5, 0, textEnd - 5, height)
                                         : juce::Rectangle<int> (5, 0, width - 5, height);
            EXPECT_EQ (visibleOutside (rowPicture, {nameBox, circle - row.getPosition()}, drawn), 0)
                << c.file;
            EXPECT_GT (countPixels (rowPicture, nameBox, drawn), 0) << c.file;
        }

        // Comparing the two truth values tests both directions: files in use have the colour at
        // the circle's centre, and the others, "Church true stereo" included, do not.
        EXPECT_EQ (picture.getPixelAt (circle.getCentreX(), circle.getCentreY()) == active, c.inUse)
            << c.file;
    }
}

TEST (ImpulseBrowserLook, theUserRootShowsIconsAndWholeFileNames)
{
    BrowserOnModel model;
    const auto roomL = writeImpulse (model.user.getChildFile ("Room L.wav"));
    writeImpulse (model.user.getChildFile ("Room R.wav"));
    writeImpulse (model.user.getChildFile ("Plate stereo.wav"));
    ASSERT_TRUE (model.user.getChildFile ("Mine").createDirectory());
    // As with the factory folder, the impulse in use makes the browser open on the user folder by
    // itself.
    model.load ({roomL});

    auto& browser = model.makeBrowser ({260, 446});
    ASSERT_TRUE (model.waitForListings());
    ASSERT_TRUE (model.runSelectionTimers());
    ASSERT_EQ (model.tree().getRoot(), model.user);

    PanelBackdrop backdrop (browser, model.store.colourOf (Ids::FlatDesign__Foldable_Panel_Gradient_1));
    const auto picture = takeSnapshot (backdrop, "user");
    const auto drawn = backdrop.drawnOn();
    const auto active = model.store.colourOf (Ids::FlatDesign__Foldable_Panel_Selection_Active);
    const auto text = model.store.colourOf (Ids::FlatDesign_File_Tree_Text);

    // The file in use is left out, as its row carries a mark, and is checked on its own at the
    // end. "Plate stereo.wav" shows that the user folder keeps the tag word and the extension in
    // the name.
    for (const auto* file : {"Mine", "Plate stereo.wav", "Room R.wav"})
    {
        auto* item = findItem (model.tree(), model.user.getChildFile (file));
        ASSERT_NE (item, nullptr) << file;
        const auto row = rowOfItem (browser, *item);
        const auto rowPicture = picture.getClippedImage (row);
        const juce::Rectangle<int> iconBox (2, 2, 28, row.getHeight() - 4);
        const juce::Rectangle<int> nameBox (32, 0, row.getWidth() - 32, row.getHeight());

        EXPECT_GT (countPixels (rowPicture, iconBox, drawn), 20) << file;
        EXPECT_EQ (visibleOutside (rowPicture, {iconBox, nameBox}, drawn), 0) << file;

        // Drawn over the panel colour, not on a transparent image, because the soft edges of the
        // letters blend with what lies behind them.
        const auto name = render (row.getWidth(), row.getHeight(),
                                  [&] (juce::Graphics& g)
                                  {
                                      g.fillAll (backdrop.colour);
                                      g.setColour (text);
                                      g.setFont (row.getHeight() * 0.7f);
                                      g.drawFittedText (file, nameBox, juce::Justification::centredLeft, 1);
                                  });
        EXPECT_TRUE (samePixelsIn (rowPicture, name, nameBox)) << file;
    }

    auto* inUse = findItem (model.tree(), roomL);
    ASSERT_NE (inUse, nullptr);
    const auto row = rowOfItem (browser, *inUse);
    // The circle's centre counted from the right edge: for a row 22 high, 11 + 2 = 13 pixels in,
    // the same point as 217 in a row 230 wide.
    EXPECT_EQ (picture.getPixelAt (row.getRight() - row.getHeight() / 2 - 2, row.getCentreY()), active);
}
