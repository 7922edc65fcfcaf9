/*
 * Builds and tears down one reverb instance and tells the framework its names, folders and
 * libraries. The constructor's steps feed each other: the library folder and the parameter
 * pointers go to the convolution model, the skin's colour to the analyser, and the state is
 * captured once the default impulse and the stored panel layout are in. The properties and the
 * skin store are shared between instances, while the model and the analyser belong to one. The
 * destructor stops the background work before the members go.
 */
#include "reverb/Tovi3AudioProcessor.h"

#include "equalizer/EqualizerCoreEqSettings.h"
#include "reverb/PanelLayout.h"
#include "skins/SkinClientSetUp.h"

namespace
{
// Part of the names of the properties, the preset folder, the preset format and the skin store, so
// changing it points an instance at different stored data.
const juce::String productName{"Tovi3"};
const juce::Identifier impulseLibraryPathKey{"ImpulseLibraryPath"};
const juce::String contentLibraryMissing{"Can't find content library, please run setup again."};
const juce::String defaultImpulseName{"Church true stereo.tovi3"};

/** The analyser's sample FIFO: channels and samples (about 2.7 s at 48 kHz). */
constexpr int analyzerFifoChannels = 4;
constexpr int analyzerFifoLength = 131072;

/** The display range in dB that every instance starts with. */
constexpr float initialDisplayRangeDb = 48.0f;

/** How long after construction the engine's state is checked for the notice. */
constexpr int noticeDelayMs = 10000;

/** Where the older plug-in kept its settings and its impulses. */
const juce::String olderSettingsFile{"~/Music/Audio Music Apps/Kelvarn/Tovi.settings"};
const juce::String defaultImpulseFolder{"~/Music/Audio Music Apps/Kelvarn/Tovi Impulses"};

// Guards texts read from settings: juce::File expects an absolute path, so an empty or relative
// text becomes the empty file, which callers take as no folder.
juce::File absoluteFolderOrNone (const juce::String& path)
{
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}

/** The libraries linked into the plug-in, with the version of JUCE it runs on. */
juce::String getLibraryCredits()
{
    const juce::StringArray credits{
        juce::SystemStats::getJUCEVersion() + " by Raw Material Software (juce.com)",
        "the VST3 SDK by Steinberg Media Technologies and the FST headers for the VST 2 interface",
        "the SoX Resampler library (libsoxr)",
        "FLAC, Ogg and Vorbis by the Xiph.Org Foundation",
        "zlib, libpng and libjpeg",
        "FreeType, Fontconfig and libcurl"};

    // The separator stands only between entries, so the first bullet has to be part of the
    // heading.
    return "This plug-in is built with:\n- " + credits.joinIntoString ("\n- ") + "\n";
}
} // namespace

//==============================================================================
Tovi3AudioProcessor::MyProperties::MyProperties()
    : PluginProperties (productName, "Kelvarn", "~", false)
{
}

juce::File Tovi3AudioProcessor::MyProperties::getImpulseLibraryPath() const
{
    return absoluteFolderOrNone (propertiesFile->getValue (impulseLibraryPathKey));
}

// An empty file is stored as empty text and reads back as no folder, so the next instance built
// chooses one again in settleUserImpulseFolder.
void Tovi3AudioProcessor::MyProperties::setImpulseLibraryPath (const juce::File& folder)
{
    propertiesFile->setValue (impulseLibraryPathKey, folder.getFullPathName());
}

//==============================================================================
Tovi3AudioProcessor::Tovi3AudioProcessor()
    : Tovi3AudioProcessor (VantLib::Platform::FolderLocations::forCurrentUser())
{
}

Tovi3AudioProcessor::Tovi3AudioProcessor (const VantLib::Platform::FolderLocations& folderTable)
    : VantAudioProcessor (Options{})
    , folders (folderTable)
{
    // Goes before createConvolutionModel, which passes the folder on to the content library's
    // callback.
    findContentLibrary();
    scanPresets();
    // Goes before createAnalyzer, which copies the spectrum colour into the analyser's settings.
    setUpSkins();
    settleUserImpulseFolder();
    createAnalyzer();
    declareParameters();
    createConvolutionModel();
    loadDefaultImpulse();
    // Read right after the default impulse, before anything else can change the routing; if no
    // impulse was loaded, this is the routing the model starts with.
    freshStereoLayout = mainData->getParameters().getChannelLayoutCode();

    // From now on a load that picks another routing names it for the user; the default
    // impulse above does not.
    mainData->switches.layoutReport = true;

    mergeStoredPanelLayout();
    startTimer (noticeDelayMs);

    // Both snapshots wait until the impulse and the panel layout are settled; taken earlier, they
    // would hold a half-built instance.
    getStateInformation (alternateState);
    storeDefaultState();
    defaultStateStore.callback = [this] { storeDefaultState(); };

    auto stateBroadcasters = mainData->getStateBroadcasters();
    stateBroadcasters.add (equalizer.get(), &equalizer->getSettings(), analyzerConfiguration.get());
    startReportingStateChanges (stateBroadcasters);
}

Tovi3AudioProcessor::~Tovi3AudioProcessor()
{
    stopReportingStateChanges();

    // Queued jobs and builds use the parts below.
    stopControlThread();
    mainData->stopKernelBuilds();
    // The timer is a base class and outlives the members, so a tick after this body would run on
    // members already destroyed.
    stopTimer();

    // Every instance writes the appearance, whether or not it read it: the last one wins.
    VantLib::SkinDb::saveSkinClientState (*skinStore, getSkinStoreInfo(), properties->propertiesFile.get());
}

void Tovi3AudioProcessor::findContentLibrary()
{
    contentLibraryFolder = VantLib::ContentLibraryCallback::findLibraryFolder (folders);

    if (! juce::File::isAbsolutePath (contentLibraryFolder) ||
        ! juce::File (contentLibraryFolder).isDirectory())
    {
        // An empty folder is the sign for no library, which loadDefaultImpulse checks;
        // construction goes on with a message instead of failing.
        contentLibraryFolder.clear();
        addMessage (contentLibraryMissing);
    }
}

void Tovi3AudioProcessor::scanPresets()
{
    // The preset folder is a sibling of the properties file, so the two move together: beside the
    // settings lies "Tovi3 Presets".
    const auto propertiesFile = properties->propertiesFile->getFile();
    scanPresetFolder (propertiesFile.getSiblingFile (productName + " Presets"), getPresetFormatName(), true);
}

void Tovi3AudioProcessor::setUpSkins()
{
    VantLib::SkinDb::setUpSkinClient (*skinStore, getSkinStoreInfo(), properties->propertiesFile.get());

    // The change message reaches the colour only later, on the message thread.
    spectrumColour.refresh();
}

void Tovi3AudioProcessor::createAnalyzer()
{
    analyzerConfiguration = std::make_unique<VantLib::SpectrumAnalyzerConfiguration>();
    // Mode and display range are set here and not in resetAnalyzerConfiguration, so a later reset
    // leaves both as they are.
    setAnalyzerMode (false);
    analyzerConfiguration->setDisplayRange (initialDisplayRangeDb);
    resetAnalyzerConfiguration();

    // Started by the editor; until then it only keeps the rate the engine was prepared with.
    analyzerThread = std::make_unique<VantLib::SpectrumAnalyzerThread> (
        *analyzerConfiguration, analyzerFifoChannels, analyzerFifoLength);
}

void Tovi3AudioProcessor::setAnalyzerMode (bool fftAnalyzer)
{
    analyzerConfiguration->setAnalyzerMode (fftAnalyzer);
}

void Tovi3AudioProcessor::resetAnalyzerConfiguration()
{
    auto& configuration = *analyzerConfiguration;
    // Held over all the writes, so code that takes the same lock never meets a mix of old and new
    // settings.
    const juce::ScopedLock sl (configuration.getLock());
    configuration.setProperty ("ChannelCombinerMode", 3);
    configuration.setProperty ("NumberOfPeakFrequenciesToDetect", 0);
    configuration.setProperty ("ShineTrough", 0.4);
    // The colour is stored as a signed number with the same bits, so opaque white, 0xffffffff,
    // becomes -1; a reader has to cast it back to unsigned.
    configuration.setArrayValue (0, (int) spectrumColour.getColour().getARGB());
}

// Takes the first folder that fits: the one already stored, the older plug-in's if it is a
// directory, or the default. The choice is stored, so later instances skip the search. A relative
// path in the older settings, such as "Impulses", counts as none and leads to the default.
void Tovi3AudioProcessor::settleUserImpulseFolder()
{
    if (properties->getImpulseLibraryPath() == juce::File())
    {
        juce::PropertiesFile::Options options;
        options.ignoreCaseOfKeyNames = true;
        options.storageFormat = juce::PropertiesFile::storeAsBinary;
        options.millisecondsBeforeSaving = 0;
        options.doNotSave = true;

        // Read once for its impulse folder; it belongs to the older plug-in and is never written.
        const juce::PropertiesFile older (folders.translate (olderSettingsFile), options);
        auto folder = absoluteFolderOrNone (older.getValue ("DEFAULT_IMPULSE_PATH"));

        if (! folder.isDirectory())
            folder = folders.translate (defaultImpulseFolder);

        properties->setImpulseLibraryPath (folder);
    }

    // Only the last level is made: a stored folder on a volume that is not there now must not
    // grow a tree of folders in its place.
    const auto folder = properties->getImpulseLibraryPath();

    // JUCE's createDirectory makes missing parents too, hence the check of the parent. Anything
    // that already has this name, even a plain file, is left alone.
    if (folder != juce::File() && ! folder.exists() && folder.getParentDirectory().isDirectory())
        folder.createDirectory();
}

void Tovi3AudioProcessor::createConvolutionModel()
{
    // Made before the model, which gets a plain pointer to it; its member is declared ahead of the
    // model's, so it also outlives the model.
    contentLibraryCallback = std::make_unique<Tovi3ContentLibraryCallback> (contentLibraryFolder);
    mainData = std::make_unique<VantLib::ConvolutionPluginV2_MainData> (
        *this, juce::Array<VantLib::FileAccessCallback*>{this, contentLibraryCallback.get()}, this);

    // The model is given the pointers as they stand now, which is why declareParameters has to run
    // first; the parameter list keeps ownership.
    mainData->dryGainParameter = dryGain;
    mainData->wetGainParameter = wetGain;
    mainData->preDelayParameter = preDelay;

    mainData->switches.analyse = true;
    mainData->switches.edit = true;
    mainData->switches.split = true;
}

// Loads nothing and adds no message when the library or the impulse file is not there;
// findContentLibrary has already reported an absent library.
void Tovi3AudioProcessor::loadDefaultImpulse()
{
    const juce::File library (contentLibraryCallback->getBaseDirectoryPath());

    if (contentLibraryFolder.isEmpty() || ! library.isDirectory())
        return;

    const auto impulse = library.getChildFile (defaultImpulseName);

    if (! impulse.existsAsFile())
        return;

    mainData->loadImpulseFiles ({impulse.getFullPathName()});
    mainData->getParameters().setDirectImpulseMode (1);
}

// Makes the layout keys match the stored tree exactly and leaves other properties alone. If the
// stored tree holds just "ShowEqPanel", that key is copied and the other 13 are removed. Without a
// stored tree nothing changes, not even the count.
void Tovi3AudioProcessor::mergeStoredPanelLayout()
{
    const auto stored = properties->getValueTree ("PanelLayout");

    if (! stored.isValid())
        return;

    const juce::ScopedLock sl (presetIndependentState.lock);
    auto& tree = presetIndependentState.tree;

    for (const auto& key : createDefaultPanelLayout())
    {
        if (stored.hasProperty (key))
            tree.setProperty (key, stored[key], nullptr);
        else
            tree.removeProperty (key, nullptr);
    }

    // One step for the whole merge, made under the lock so that the new count and the new values
    // appear together.
    ++presetIndependentState.changeCount;
}

//==============================================================================
juce::String Tovi3AudioProcessor::getAcknowledgementsText()
{
    return "\nThank you to everyone who tested the beta versions of Tovi3 and told us what they heard: "
           "your ears and your patience shaped this plug-in.\n\n" +
           getLibraryCredits();
}

// Used both to set up the skins and to save them in the destructor, so the appearance is written
// under the description it was read with. The first entry comes out as "Tovi3SKIN".
Tovi3AudioProcessor::SkinStoreInfo Tovi3AudioProcessor::getSkinStoreInfo()
{
    return {productName.removeCharacters (" ") + "SKIN",
            {},
            {"FlatDesignColourGroup", "DiagramColourGroup", "SpectrumDisplayColourGroup"}};
}

VantLib::PluginProperties* Tovi3AudioProcessor::getPluginProperties()
{
    return &properties.get();
}

// The smaller side decides: mono in and stereo out gives 1.
int Tovi3AudioProcessor::getNumProcessingChannels()
{
    return juce::jmin (getTotalNumInputChannels(), getTotalNumOutputChannels());
}

juce::Identifier Tovi3AudioProcessor::getProductNamePrefix()
{
    static const juce::Identifier prefix{productName + " "};
    return prefix;
}

// Looked up in the properties on each call, so a folder set later takes effect without rebuilding
// the model.
juce::String Tovi3AudioProcessor::getBaseDirectoryPath()
{
    return getUserImpulsesDirectory().getFullPathName();
}

// A fixed key and not the path, so the library keeps its id when the user picks another folder.
juce::String Tovi3AudioProcessor::getLibraryId()
{
    return getUserImpulsesDirectoryKey().toString();
}

juce::File Tovi3AudioProcessor::getUserImpulsesDirectory()
{
    return properties->getImpulseLibraryPath();
}

const juce::Identifier& Tovi3AudioProcessor::getUserImpulsesDirectoryKey()
{
    // Static because a reference is returned, which has to stay valid after the call.
    static const juce::Identifier key{"ToviUserImpulsesDirectory"};
    return key;
}

juce::String Tovi3AudioProcessor::getPresetFormatName()
{
    // Gives "Tovi3Preset"; scanPresets looks for this format, so files under another one would not
    // be matched.
    return productName.removeCharacters (" ") + "Preset";
}
