/*
 * Turns the record of an installation into XML and writes it to disk through an atomic file
 * writer.
 */
#include "installer/InstallRecord.h"

#include "platform/AtomicFile.h"

#include <cstring>

std::unique_ptr<juce::XmlElement> InstallRecord::createXml() const
{
    auto xml = std::make_unique<juce::XmlElement> ("INSTALLED");
    xml->setAttribute ("target", target);

    // Pointers avoid copying the lists; items keep their order within each list.
    for (const auto& [tag, paths] :
         {std::pair{"FOLDER", &folders}, std::pair{"FILE", &files}, std::pair{"LINK", &links}})
        for (const auto& path : *paths)
            xml->createNewChildElement (tag)->setAttribute ("path", path);

    return xml;
}

juce::String InstallRecord::save (const juce::File& file) const
{
    // An existing folder counts as success.
    if (const auto made = file.getParentDirectory().createDirectory(); made.failed())
        return made.getErrorMessage();

    const auto text = createXml()->toString();
    VantLib::Platform::AtomicFileWriter writer (file);

    // The byte count excludes the terminating zero, and commit() runs only after a successful
    // write.
    if (writer.write (text.toRawUTF8(), text.getNumBytesAsUTF8()) && writer.commit())
        return {};

    return juce::String (std::strerror (writer.getError()));
}
