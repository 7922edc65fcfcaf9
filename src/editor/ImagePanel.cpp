/*
 * Shows the impulse's picture with logos and a description button over it, and writes new pictures
 * or descriptions into the impulse file. The menu, the file chooser and dropped files all end in
 * setImageFromFile or useTextFile, which validate the input before they re-save through the
 * arrangement. An empty path or picture block means removal throughout, so the callers filter out
 * empty results that mean something else. Failures reach the user through queueMessage, and the
 * logos follow the attributes and the view's image.
 */
#include "editor/ImagePanel.h"

#include "editor/ImpulsePictureFiles.h"
#include "kernel/ImpulseFileAttributes.h"
#include "skins/SkinColourIds.h"
#include "skins/SkinColourTools.h"

ImagePanel::ImagePanel (Tovi3AudioProcessor& processorToUse)
    : processor (processorToUse)
    , imageView (processorToUse.getMainData().getArrangement())
{
    // Added first so that it lies at the back, with the logos and the button above it.
    addAndMakeVisible (imageView);

    // These start hidden; updateLogos decides which of them appear.
    for (auto* child : std::initializer_list<juce::Component*>{&quendtLogo, &taloLogo, &taloRetroLogo,
                                                               &taloNatureLogo, &descriptionButton})
        addChildComponent (child);

    descriptionButton.onClick = [this] { showDescription(); };

    launchChooser = [] (juce::FileChooser& fileChooser, int browserFlags,
                        std::function<void (const juce::File&)> finished)
    {
        // A dismissed chooser yields an empty File, which onFileChosen recognises.
        fileChooser.launchAsync (browserFlags,
                                 [finished] (const juce::FileChooser& done) { finished (done.getResult()); });
    };

    // As the editor does, the first runs are made here rather than left to the registrations.
    listener.listenTo (skin->getChangeBroadcaster(), [this] { applySkin(); });
    applySkin();

    imageView.onMouseDown = [this] (const juce::MouseEvent& e) { onImageMouseDown (e); };

    listener.listenTo (getMainData().getImpulseFileAttributes(), [this] { updateLogos(); });
    updateLogos();

    // The partner logo depends on whether there is a picture, so a change of image needs a new
    // pass even when the attributes stay the same.
    imageView.onImageChanged = [this] { updateLogos(); };
}

ImagePanel::~ImagePanel()
{
    // The button and the skin pointer are declared after the listener and so are destroyed before
    // it. Letting go here keeps a late broadcast from reaching them.
    listener.removeAllBroadcasters();
}

VantLib::ConvolutionPluginV2_MainData& ImagePanel::getMainData()
{
    return processor.getMainData();
}

void ImagePanel::queueMessage (const juce::String& text)
{
    // Empty text stands for success, so the result of a re-save can be passed in without a test.
    if (text.isNotEmpty())
        processor.addErrorMessage (text);
}

//==============================================================================
void ImagePanel::updateLogos()
{
    const auto& attributes = getMainData().getImpulseFileAttributes();
    const auto talo = attributes.getBoolProperty ("TALO", false);
    const auto retro = attributes.getBoolProperty ("TALOretro", false);
    const auto nature = attributes.getBoolProperty ("TALOnature", false);

    taloRetroLogo.setVisible (retro);
    taloNatureLogo.setVisible (nature);
    // The plain logo gives way to either variant. With TALO and TALOretro set and no picture, the
    // retro logo and the partner logo show and this one stays hidden.
    taloLogo.setVisible (talo && ! retro && ! nature);
    quendtLogo.setVisible (talo && ! imageView.getImage().isValid());
    descriptionButton.setVisible (attributes.getString ("Description", {}).isNotEmpty());
}

void ImagePanel::showDescription()
{
    queueMessage (getMainData().getImpulseFileAttributes().getString ("Description", {}));
}

void ImagePanel::setImpulseDescription (VantLib::Settings& attributes, const juce::String& text)
{
    attributes.setString ("Description", text);
}

void ImagePanel::applySkin()
{
    using namespace VantLib::SkinColourIds;
    VantLib::applySkinColoursToButton (*skin, descriptionButton, FlatDesign__Surface_Button_1,
                                       FlatDesign__Surface_Button_1_Active, FlatDesign__Surface_Button_1_Text,
                                       FlatDesign__Surface_Button_1_Text, 1.0f);
}

void ImagePanel::resized()
{
    const auto w = getWidth(), h = getHeight();
    using Corner = juce::Point<int>;

    imageView.setBounds (0, 0, w, h);
    // Two opposite corners define the area. At 300 by 200 they are (295, 195) and (170, 145), so
    // 125 by 50; the variants start at x = 110 and get 185 by 50, as their artwork is wider.
    taloLogo.setBounds ({Corner (w - 5, h - 5), Corner (w * 3 / 5 - 10, h * 3 / 4 - 5)});
    taloRetroLogo.setBounds ({Corner (w - 5, h - 5), Corner (w * 2 / 5 - 10, h * 3 / 4 - 5)});
    taloNatureLogo.setBounds (taloRetroLogo.getBounds());
    // Below 20 pixels the margins would make the size negative, hence the lower bound of 0.
    quendtLogo.setBounds (10, 10, juce::jmax (0, w - 20), juce::jmax (0, h - 20));
    descriptionButton.setBounds (5, h - 25, 20, 20);
}

//==============================================================================
juce::PopupMenu ImagePanel::createMenu (const juce::String& path)
{
    juce::PopupMenu menu;
    menu.addItem (changeImageItem, "Change image of " + path);
    menu.addItem (removeImageItem, "Remove image of " + path);
    return menu;
}

void ImagePanel::onImageMouseDown (const juce::MouseEvent& e)
{
    // isCommandDown means Cmd on macOS and Ctrl elsewhere.
    if (! (e.mods.isRightButtonDown() || e.mods.isCommandDown()))
        return;

    juce::File target;
    juce::String errorText;

    // Asked before the menu opens, so that a file that can't be rewritten gives its reason at once
    // instead of after a choice. It also supplies the path shown in the menu.
    if (! getMainData().getArrangement().checkCanResave (target, errorText))
    {
        queueMessage (errorText);
        return;
    }

    juce::Component::SafePointer<ImagePanel> panel (this);
    createMenu (target.getFullPathName())
        .showMenuAsync (juce::PopupMenu::Options(),
                        [panel] (int result)
                        {
                            if (panel != nullptr)
                                panel->onMenuResult (result);
                        });
}

void ImagePanel::onMenuResult (int result)
{
    if (result == removeImageItem)
    {
        // The empty path is the request to remove the picture.
        setImageFromFile ({});
        return;
    }

    if (result != changeImageItem)
        return;

    // Kept in a member because the launch returns at once and the chooser must stay alive until it
    // reports back. The wildcard just narrows the list; setImageFromFile decodes the file whatever
    // its extension.
    chooser =
        std::make_unique<juce::FileChooser> ("Choose Image", juce::File(), "*.jpg;*.jpeg;*.png", false, false,
                                             findParentComponentOfClass<juce::AudioProcessorEditor>());

    juce::Component::SafePointer<ImagePanel> panel (this);
    launchChooser (*chooser,
                   juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                   [panel] (const juce::File& chosen)
                   {
                       if (panel != nullptr)
                           panel->onFileChosen (chosen);
                   });
}

void ImagePanel::onFileChosen (const juce::File& result)
{
    // Dismissed: an empty path would remove the stored picture.
    if (result != juce::File())
        setImageFromFile (result.getFullPathName());
}

void ImagePanel::setImageFromFile (const juce::String& path)
{
    // Stays empty when the path is empty, and the re-save then stores no picture.
    juce::MemoryBlock picture;

    if (path.isNotEmpty())
    {
        // A relative path is refused without being looked up, since juce::File expects an absolute
        // one.
        auto bytes = juce::File::isAbsolutePath (path)
                         ? ImpulsePictureFiles::readPictureFile (juce::File (path))
                         : std::nullopt;

        // Anything else would be written into the user's impulse file as its picture.
        if (! bytes.has_value())
        {
            queueMessage (imageRefusedText + path);
            return;
        }

        picture = std::move (*bytes);
    }

    auto& mainData = getMainData();
    // The attributes go in as they stand, so the description survives a change of picture.
    queueMessage (mainData.getArrangement().resaveImpulseFile (mainData.getImpulseFileAttributes(), picture));
    imageView.updateImage();
}

//==============================================================================
bool ImagePanel::isInterestedInFileDrag (const juce::StringArray&)
{
    // Every drag is accepted; filesDropped sorts the files out and unusable ones are answered with
    // a message.
    return true;
}

void ImagePanel::filesDropped (const juce::StringArray& files, int, int)
{
    // One file is used and the rest are ignored. Indexing an empty StringArray gives an empty
    // string, which the next test catches.
    const auto path = files[0];

    // A drop of nothing must not read as "no picture".
    if (path.isEmpty())
        return;

    // A relative path to a text file falls through to setImageFromFile, which refuses it with a
    // message.
    if (juce::File::isAbsolutePath (path) && juce::File (path).hasFileExtension ("txt"))
        useTextFile (juce::File (path));
    else
        setImageFromFile (path);
}

void ImagePanel::useTextFile (const juce::File& file)
{
    const auto text = ImpulsePictureFiles::readTextFile (file);

    // An empty file is not a failure: it holds a value, the empty string, and so clears the
    // description.
    if (! text.has_value())
    {
        queueMessage (textRefusedText + file.getFullPathName());
        return;
    }

    auto& mainData = getMainData();
    auto& arrangement = mainData.getArrangement();
    auto& attributes = mainData.getImpulseFileAttributes();
    juce::File target;
    juce::String errorText;

    if (! arrangement.checkCanResave (target, errorText))
    {
        queueMessage (errorText);
        return;
    }

    // The file is written from a copy: the attributes (and so the plug-in's state) take the new
    // description only once the file holds it too.
    VantLib::ImpulseFileAttributes rewritten;
    rewritten.replaceState (attributes.getStateCopy());
    setImpulseDescription (rewritten, *text);
    // The current picture is passed along, because an empty block would remove it from the file.
    errorText = arrangement.resaveImpulseFile (rewritten, arrangement.getImpulseImage());

    if (errorText.isNotEmpty())
    {
        queueMessage (errorText);
        return;
    }

    // Changing the live attributes also notifies updateLogos, which shows or hides the description
    // button to suit.
    setImpulseDescription (attributes, *text);
    queueMessage (newDescriptionText + *text);
}
