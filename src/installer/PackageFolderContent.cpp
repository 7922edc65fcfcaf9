/*
 * Turns the archive entries below one folder into a list of relative paths and rejects the folder
 * when an entry breaks a rule. The constructor first judges each name on its own and collects the
 * items; checkLinks and checkKinds then compare the items with each other, which needs the
 * complete list. A refusal records the entry's name, whereas unreadable or damaged data is only
 * marked on the item.
 */
#include "installer/PackageFolderContent.h"

#include "installer/PathComponents.h"

#include <optional>
#include <set>

namespace
{
using ContentKind = PackageFolderContent::Kind;

// Longer texts are not links a bundle needs; the system's limit for a path is 4096 bytes.
constexpr size_t longestLinkText = 4095;

bool isFolderName (const juce::String& relative)
{
    return relative.endsWithChar ('/') || relative.endsWithChar ('\\');
}

bool beginsWithSeparator (const juce::String& relative)
{
    return relative.startsWithChar ('/') || relative.startsWithChar ('\\');
}

// Resolved from the link's folder, the text must stay inside the target and must not pass
// through another link on the way: the system would follow that one, and ".." after it would
// lead somewhere else than the text says.
bool staysInsideTarget (const juce::String& linkPath, const juce::String& text,
                        const std::set<juce::String>& linkPaths)
{
    if (text.isEmpty() || text.startsWithChar ('/') || hasControlCharacters (text))
        return false;

    // The link itself is dropped, as its text counts from the folder it lies in. For a link
    // "Contents/Current", the text "../Resources" goes from "Contents" to the target itself and on
    // to "Resources", which is accepted; "../../x" needs a step above the target and is refused.
    auto resolved = pathComponents (linkPath);
    resolved.remove (resolved.size() - 1);
    const auto steps = pathComponents (text);

    for (int i = 0; i < steps.size(); ++i)
    {
        if (steps[i] == ".")
            continue;

        if (steps[i] == "..")
        {
            if (resolved.isEmpty())
                return false;

            resolved.remove (resolved.size() - 1);
            continue;
        }

        resolved.add (steps[i]);

        // The last step may be a link, because that one has its own text checked. With a link at
        // "Versions/Current", the text "Versions/Current" passes and "Versions/Current/Demo" is
        // refused.
        if (i < steps.size() - 1 && linkPaths.count (resolved.joinIntoString ("/")) > 0)
            return false;
    }

    return true;
}
} // namespace

PackageFolderContent::PackageFolderContent (juce::ZipFile& zip, const ZipDirectory& directory,
                                            const juce::String& folder)
    : package (zip)
{
    std::set<juce::String> paths;

    for (int i = 0; i < package.getNumEntries(); ++i)
    {
        const auto* entry = package.getEntry (i);

        if (! entry->filename.startsWith (folder))
            continue;

        Item item;
        item.entryIndex = i;
        item.kind = entry->isSymbolicLink ? ContentKind::link : ContentKind::file;

        // With the folder "VST/Demo.vst/", the entry "VST/Demo.vst/Contents/" leaves "Contents/"
        // and becomes the folder "Contents". If the folder is given without its last "/", the
        // remainder begins with a separator, which is dropped below.
        auto relative = entry->filename.substring (folder.length());

        // The trailing separator outweighs the link flag, so such an entry is a folder even when
        // marked as a symbolic link.
        if (isFolderName (relative))
        {
            item.kind = ContentKind::folder;
            relative = relative.dropLastCharacters (1);
        }

        if (beginsWithSeparator (relative))
            relative = relative.substring (1);

        if (relative.isEmpty())
            continue; // the folder's own entry

        const auto* listed = directory.getEntry (i);
        const auto components = componentsBelowFolder (relative);
        // The plain-text flag counts only if the directory lists the same name at this index. If
        // it does not, canOpen marks a file or link as unreadable further down.
        const auto nameIsPlain =
            listed == nullptr || listed->name != entry->filename || listed->nameIsPlainText;

        if (! components || ! nameIsPlain)
        {
            refuse (item);
            return;
        }

        // Joining the components again gives "a//b" and "a/b" the same path, and likewise the
        // folder "a/" and a file "a", so the duplicate check catches both pairs.
        item.path = components->joinIntoString ("/");

        // A second entry of the same place would replace the first without a word.
        if (! paths.insert (item.path).second)
        {
            refuse (item);
            return;
        }

        if (item.kind != ContentKind::folder)
            item.canBeOpened = canOpen (package, directory, i);

        items.push_back (item);
    }

    if (! checkLinks (directory) || ! checkKinds())
        items.clear();
}

// Both lists are read with the same index; comparing the names shows that they mean the same
// entry. An index outside the zip file's list gives false.
bool PackageFolderContent::canOpen (const juce::ZipFile& zip, const ZipDirectory& directory, int index)
{
    const auto* entry = zip.getEntry (index);
    const auto* listed = directory.getEntry (index);
    return entry != nullptr && listed != nullptr && listed->name == entry->filename && listed->hasLocalHeader;
}

// Keeps the full name from the archive, including the package folder, rather than the shortened
// path.
void PackageFolderContent::refuse (const Item& item)
{
    unsafeEntry = package.getEntry (item.entryIndex)->filename;
}

// With a file "a" and a file "a/b", getFolders lists "a" because "a/b" lies in it, so the file "a"
// is refused.
bool PackageFolderContent::checkKinds()
{
    const auto folders = getFolders();
    const std::set<juce::String> folderPaths (folders.begin(), folders.end());

    for (const auto& item : items)
    {
        if (item.kind != ContentKind::folder && folderPaths.count (item.path) > 0)
        {
            refuse (item);
            return false;
        }
    }

    return true;
}

bool PackageFolderContent::checkLinks (const ZipDirectory& directory)
{
    std::set<juce::String> linkPaths;

    // All link paths are gathered before any item is judged, so an entry below a link is found
    // even if it comes first in the archive.
    for (const auto& item : items)
        if (item.kind == ContentKind::link)
            linkPaths.insert (item.path);

    for (auto& item : items)
    {
        const auto components = pathComponents (item.path);

        // Looks at the parents only: for "a/b/c" these are "a" and "a/b". This comes before the
        // link texts are resolved, which relies on a link's own folder not being reached through
        // another link.
        for (int depth = 1; depth < components.size(); ++depth)
        {
            if (linkPaths.count (components.joinIntoString ("/", 0, depth)) > 0)
            {
                refuse (item);
                return false;
            }
        }

        if (item.kind != ContentKind::link || ! item.canBeOpened)
            continue;

        std::unique_ptr<juce::InputStream> stream (package.createStreamForEntry (item.entryIndex));
        juce::MemoryBlock text;

        // The bound keeps a huge entry from being read whole. One stated as 5000 bytes yields
        // 4096, and the differing size marks it as damaged.
        if (stream != nullptr)
            stream->readIntoMemoryBlock (text, (ssize_t) longestLinkText + 1);

        // This entry exists, since canBeOpened is true for a link only when canOpen found it.
        const auto* listed = directory.getEntry (item.entryIndex);
        item.isDamaged = stream == nullptr || (juce::int64) text.getSize() != listed->uncompressedSize ||
                         ZipDirectory::updateCrc32 (0, text.getData(), text.getSize()) != listed->crc32;

        // A damaged link does not refuse the folder; its linkText stays empty and its target is
        // not judged.
        if (item.isDamaged)
            continue;

        const auto* bytes = static_cast<const char*> (text.getData());

        if (! juce::CharPointer_UTF8::isValidString (bytes, (int) text.getSize()))
        {
            refuse (item);
            return false;
        }

        item.linkText = juce::String::fromUTF8 (bytes, (int) text.getSize());

        if (! staysInsideTarget (item.path, item.linkText, linkPaths))
        {
            refuse (item);
            return false;
        }
    }

    return true;
}

juce::StringArray PackageFolderContent::getPaths (ContentKind kind) const
{
    juce::StringArray paths;

    for (const auto& item : items)
        if (item.kind == kind)
            paths.add (item.path);

    return paths;
}

juce::StringArray PackageFolderContent::getFolders() const
{
    juce::StringArray folders;
    std::set<juce::String> seen;

    for (const auto& item : items)
    {
        const auto components = pathComponents (item.path);
        const auto depth = item.kind == ContentKind::folder ? components.size() : components.size() - 1;

        // Going from the shortest prefix to the longest puts parents first: a file "a/b/c" adds
        // "a", then "a/b". A file directly in the target adds nothing.
        for (int d = 1; d <= depth; ++d)
            if (const auto folder = components.joinIntoString ("/", 0, d); seen.insert (folder).second)
                folders.add (folder);
    }

    return folders;
}
