#pragma once

#include "editor/AudioFileArrangementImageComponent.h"
#include "gui/frame/FoldableComponentContent.h"
#include "reverb/Tovi3AudioProcessor.h"
#include "shared/ScopedChangeListener.h"
#include "skins/SkinStoreInternal.h"

#include <functional>
#include <memory>

/** The content of the "Image" frame: the picture of the impulse in use, the logo of the partner's
    impulse line over it when the impulse belongs to that line, and an "i" button that shows the
    impulse's description.

    It also edits the impulse file: a right-click (or Ctrl-click) on the picture offers to change
    or remove the picture, a dropped picture becomes the picture and a dropped text file the
    description. Every change re-saves the impulse file through its arrangement, which refuses
    anything but one writable ".tovi3" file; messages go to the editor's message box. Only files
    that decode as pictures within ImpulsePictureFiles' limits are stored. Message thread only.
*/
class ImagePanel : public VantLib::FoldableComponentContent, public juce::FileDragAndDropTarget
{
public:
    /** A logo fitted into the bottom-right corner, keeping its proportions. */
    class Logo : public juce::Component
    {
    public:
        explicit Logo (const char* svgText);
        void paint (juce::Graphics& g) override;

    protected:
        std::unique_ptr<juce::Drawable> drawable;
    };

    class TALOLogo : public Logo
    {
    public:
        TALOLogo();
    };

    class TALORetroLogo : public Logo
    {
    public:
        TALORetroLogo();
    };

    class TALONatureLogo : public Logo
    {
    public:
        TALONatureLogo();
    };

    /** The partner company's logo, centred; shown in place of a missing picture. */
    class QuendtLogo : public Logo
    {
    public:
        QuendtLogo();
        void paint (juce::Graphics& g) override;
    };

    /** The menu's item ids. */
    enum MenuItem
    {
        changeImageItem = 1,
        removeImageItem = 2
    };

    /** Opens a chooser for one file; finished gets the file chosen, or none when the chooser was
        dismissed. Tests give a chooser of their own. */
    using ChooserLauncher =
        std::function<void (juce::FileChooser&, int flags, std::function<void (const juce::File&)> finished)>;

    explicit ImagePanel (Tovi3AudioProcessor& processor);
    ~ImagePanel() override;

    void resized() override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    /** The picture menu for the impulse file at path. */
    static juce::PopupMenu createMenu (const juce::String& path);

    /** What a chosen menu id does; nothing for ids other than 1 and 2. */
    void onMenuResult (int result);

    /** The chosen file becomes the picture; a dismissed chooser (no file) changes nothing. */
    void onFileChosen (const juce::File& result);

    /** Re-saves the impulse file with the picture in the file at path, or without a picture when
        path is empty. A file that is not a picture within the limits changes nothing. */
    void setImageFromFile (const juce::String& path);

    /** Queues the description for the message box. */
    void showDescription();

    /** Sets "Description" of the attributes (notifying only when it differs). */
    static void setImpulseDescription (VantLib::Settings& attributes, const juce::String& text);

    static constexpr const char* imageRefusedText = "Couldn't use file as image: ";
    static constexpr const char* textRefusedText = "Couldn't read text file: ";
    static constexpr const char* newDescriptionText = "new Description:\n";

    ChooserLauncher launchChooser;

    //==============================================================================
    // What the tests look at
    VantLib::AudioFileArrangementImageComponent& getImageView() noexcept { return imageView; }
    juce::Component& getTaloLogo() noexcept { return taloLogo; }
    juce::Component& getTaloRetroLogo() noexcept { return taloRetroLogo; }
    juce::Component& getTaloNatureLogo() noexcept { return taloNatureLogo; }
    juce::Component& getQuendtLogo() noexcept { return quendtLogo; }
    juce::TextButton& getDescriptionButton() noexcept { return descriptionButton; }
    juce::FileChooser* getChooser() noexcept { return chooser.get(); }

private:
    void updateLogos();
    void applySkin();
    void onImageMouseDown (const juce::MouseEvent& e);
    void useTextFile (const juce::File& file);
    void queueMessage (const juce::String& text);
    VantLib::ConvolutionPluginV2_MainData& getMainData();

    std::unique_ptr<juce::FileChooser> chooser;
    Tovi3AudioProcessor& processor;
    VantLib::AudioFileArrangementImageComponent imageView;
    TALOLogo taloLogo;
    TALORetroLogo taloRetroLogo;
    TALONatureLogo taloNatureLogo;
    QuendtLogo quendtLogo;
    VantLib::ScopedChangeListener listener{"ImagePanel"};
    juce::TextButton descriptionButton{"i", "i"};
    juce::SharedResourcePointer<VantLib::SkinDb::SkinStoreInternal> skin;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImagePanel)
};
