#pragma once

#include "installer/ZipDirectory.h"

#include <vector>

/** The entries of one package folder as a row puts them below its target, in archive order,
    every one checked before anything is written.

    An entry's path below the target is its name without the folder, one leading separator and
    empty components dropped; a name ending in a separator is a folder. The whole folder is
    refused when one entry could reach outside the target: a path that is absolute, begins with
    "~", holds "." or ".." components, backslashes or control characters; a link whose text is
    absolute, or leaves the target when resolved from the link's folder, or passes through
    another link; an entry that lies below a link. It is also refused when two entries name the
    same path, or a file or link has the path of a folder that other entries lie in.
*/
class PackageFolderContent
{
public:
    enum class Kind
    {
        folder,
        file,
        link
    };

    struct Item
    {
        Kind kind = Kind::file;
        int entryIndex = -1;
        juce::String path; ///< below the target, "/" between components
        juce::String linkText;
        bool canBeOpened = true; ///< the package holds the entry's data where its directory says
        bool isDamaged = false;  ///< a link whose text differs from its stated size or CRC-32
    };

    PackageFolderContent (juce::ZipFile& package, const ZipDirectory& directory, const juce::String& folder);

    /** The name of the first entry that is refused; empty when there is none. Only then are
        there items. */
    const juce::String& getUnsafeEntry() const noexcept { return unsafeEntry; }

    const std::vector<Item>& getItems() const noexcept { return items; }

    /** The paths of the items of one kind, in archive order. */
    juce::StringArray getPaths (Kind kind) const;

    /** Every folder that the items are or lie in, parents first, each once. */
    juce::StringArray getFolders() const;

    /** Whether juce::ZipFile can read the entry's data: the directory agrees with it and the
        entry's local header is there. */
    static bool canOpen (const juce::ZipFile& package, const ZipDirectory& directory, int index);

private:
    bool checkKinds();
    bool checkLinks (const ZipDirectory& directory);
    void refuse (const Item& item);

    juce::ZipFile& package;
    std::vector<Item> items;
    juce::String unsafeEntry;
};
