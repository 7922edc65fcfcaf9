#include "installer/InstallRecord.h"

#include "installer/PathComponents.h"
#include "platform/AtomicFile.h"

#include <cstring>
#include <set>

namespace
{
// A record lists a few thousand paths at most; a bigger file is not one of ours.
constexpr juce::int64 largestRecord = 16 * 1024 * 1024;
} // namespace

std::unique_ptr<juce::XmlElement> InstallRecord::createXml() const
{
    auto xml = std::make_unique<juce::XmlElement> ("INSTALLED");
    xml->setAttribute ("target", target);

    for (const auto& [tag, paths] :
         {std::pair{"FOLDER", &folders}, std::pair{"FILE", &files}, std::pair{"LINK", &links}})
        for (const auto& path : *paths)
            xml->createNewChildElement (tag)->setAttribute ("path", path);

    return xml;
}

juce::String InstallRecord::save (const juce::File& file) const
{
    if (const auto made = file.getParentDirectory().createDirectory(); made.failed())
        return made.getErrorMessage();

    const auto text = createXml()->toString();
    VantLib::Platform::AtomicFileWriter writer (file);

    if (writer.write (text.toRawUTF8(), text.getNumBytesAsUTF8()) && writer.commit())
        return {};

    return juce::String (std::strerror (writer.getError()));
}

InstallRecord::Reading InstallRecord::load (const juce::File& file)
{
    Reading reading;

    if (! file.exists())
        return reading;

    const auto unreadable = [&reading, &file]
    {
        reading.problems.add ("Install record unreadable: " + file.getFullPathName());
        return reading;
    };

    if (! file.existsAsFile() || file.getSize() > largestRecord)
        return unreadable();

    const auto xml = juce::XmlDocument::parse (file);

    if (xml == nullptr || ! xml->hasTagName ("INSTALLED") || ! xml->hasAttribute ("target"))
        return unreadable();

    InstallRecord record;
    record.target = xml->getStringAttribute ("target");
    std::set<std::pair<juce::String, juce::String>> seen;

    for (auto* item : xml->getChildIterator())
    {
        const auto path = item->getStringAttribute ("path");
        const auto components = componentsBelowFolder (path);
        auto* list = item->hasTagName ("FOLDER") ? &record.folders
                     : item->hasTagName ("FILE") ? &record.files
                     : item->hasTagName ("LINK") ? &record.links
                                                 : nullptr;

        if (list == nullptr || ! components)
        {
            reading.problems.add ("Install record entry refused: " + item->getTagName() + " " + path);
            continue;
        }

        const auto normalised = components->joinIntoString ("/");

        if (seen.insert ({item->getTagName(), normalised}).second)
            list->add (normalised);
    }

    reading.record = std::move (record);
    return reading;
}

juce::StringArray InstallRecord::getFilesAndLinks() const
{
    auto items = files;
    items.addArray (links);
    return items;
}

bool InstallRecord::operator== (const InstallRecord& other) const
{
    return target == other.target && folders == other.folders && files == other.files && links == other.links;
}
