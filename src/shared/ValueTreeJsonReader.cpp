#include "shared/ValueTreeJsonReader.h"

#include <cmath>
#include <map>
#include <memory>

namespace VantLib
{
namespace
{
using Outcome = ValueTreeJsonReader::Outcome;

/** Kinds of values, as bits, so that what siblings of one type hold can be pooled. */
enum Kind
{
    numberKind = 1,
    boolKind = 2,
    stringKind = 4,
    arrayKind = 8,
    binaryKind = 16
};

/** The kind of a value; 0 for one the state never holds (an object, null, or a number too large
    for a double, which JUCE's parser reads as infinity and its writer never writes). */
int kindOf (const juce::var& value)
{
    if (value.isInt() || value.isInt64() || (value.isDouble() && std::isfinite (static_cast<double> (value))))
        return numberKind;

    if (value.isBool())
        return boolKind;

    if (value.isString())
        return stringKind;

    if (value.isArray())
        return arrayKind;

    if (value.isBinaryData())
        return binaryKind;

    return 0;
}

/** What the reference holds at one path: the kinds of each property and what each child type
    holds, pooled over the children of that type. */
struct KnownKeys
{
    void learn (const juce::ValueTree& tree)
    {
        for (int i = 0; i < tree.getNumProperties(); ++i)
        {
            const auto name = tree.getPropertyName (i);
            properties[name.toString()] |= kindOf (tree[name]);
        }

        for (const auto& child : tree)
        {
            auto& known = children[child.getType().toString()];

            if (known == nullptr)
                known = std::make_unique<KnownKeys>();

            known->learn (child);
        }
    }

    int kindsOf (const juce::String& name) const
    {
        const auto found = properties.find (name);
        return found != properties.end() ? found->second : 0;
    }

    const KnownKeys* childOf (const juce::String& name) const
    {
        const auto found = children.find (name);
        return found != children.end() ? found->second.get() : nullptr;
    }

    std::map<juce::String, int> properties;
    std::map<juce::String, std::unique_ptr<KnownKeys>> children;
};

//==============================================================================
/** Walks the text as JUCE's parser will, outside and inside strings, and finds what it must not
    be given: nesting beyond the limit, and digit runs its int64 and int arithmetic would overflow
    on (the integer part of a number, and an exponent). */
class TextCheck
{
public:
    explicit TextCheck (const juce::String& textToCheck)
        : p (textToCheck.getCharPointer())
    {
    }

    Outcome run()
    {
        while (! p.isEmpty())
        {
            const auto c = *p;

            if (c == '"' || c == '\'')
                skipString();
            else if (juce::CharacterFunctions::isDigit (c))
            {
                if (! checkDigitRun())
                    return Outcome::noTree;
            }
            else if (! checkStructure())
                return outcome;
        }

        return Outcome::read;
    }

private:
    void advance()
    {
        beforePrevious = previous;
        previous = p.getAndAdvance();
    }

    /** Skips a string with its quotes; a backslash escapes the character after it. */
    void skipString()
    {
        const auto quote = *p;
        advance();

        while (! p.isEmpty() && *p != quote)
        {
            if (*p == '\\')
                advance();

            if (! p.isEmpty())
                advance();
        }

        if (! p.isEmpty())
            advance();
    }

    bool checkStructure()
    {
        const auto c = *p;
        advance();

        if (c == '{' || c == '[')
        {
            if (++depth > ValueTreeJsonReader::maxDepth)
                return fail (Outcome::tooDeep);
        }
        else if (c == '}' || c == ']')
        {
            depth = juce::jmax (0, depth - 1);
        }
        else if (c == '-' && ! signFollowsExponentMark())
        {
            // The parser reads whatever follows a minus (after blanks) as the first digit.
            while (juce::CharacterFunctions::isWhitespace (*p))
                advance();

            if (! juce::CharacterFunctions::isDigit (*p))
                return fail (Outcome::noTree);
        }

        return true;
    }

    /** Whether the sign just read (previous) comes right after an exponent's "e". */
    bool signFollowsExponentMark() const { return beforePrevious == 'e' || beforePrevious == 'E'; }

    bool checkDigitRun()
    {
        const bool isFraction = previous == '.';
        const bool isExponent = previous == 'e' || previous == 'E' ||
                                ((previous == '+' || previous == '-') && signFollowsExponentMark());

        juce::String significant;

        while (juce::CharacterFunctions::isDigit (*p))
        {
            if (! significant.isEmpty() || *p != '0')
                significant += *p;

            advance();
        }

        if (isFraction)
            return true;

        if (isExponent)
            return significant.length() <= 9;

        static const juce::String maxInt64 ("9223372036854775807");
        return significant.length() < maxInt64.length() ||
               (significant.length() == maxInt64.length() && significant.compare (maxInt64) <= 0);
    }

    bool fail (Outcome failure)
    {
        outcome = failure;
        return false;
    }

    juce::String::CharPointerType p;
    juce::juce_wchar previous = 0, beforePrevious = 0;
    int depth = 0;
    Outcome outcome = Outcome::read;
};

//==============================================================================
bool isAcceptedString (const juce::var& value)
{
    return value.toString().getNumBytesAsUTF8() <= ValueTreeJsonReader::maxStringBytes;
}

/** An array of numbers, bools, strings and such arrays, within the limits. */
bool isAcceptedArray (const juce::var& value)
{
    const auto& elements = *value.getArray();

    if (elements.size() > ValueTreeJsonReader::maxArrayElements)
        return false;

    for (const auto& element : elements)
    {
        const auto kind = kindOf (element);

        if ((kind & (numberKind | boolKind | stringKind | arrayKind)) == 0 ||
            (kind == stringKind && ! isAcceptedString (element)) ||
            (kind == arrayKind && ! isAcceptedArray (element)))
            return false;
    }

    return true;
}

/** JUCE's base-64 text of binary data ("<size>.<digits>"), checked before JUCE's decoder sizes
    its block by the number it is given. */
bool decodeBinary (const juce::String& text, juce::var& decoded)
{
    static const juce::String alphabet (".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+");
    const auto dot = text.indexOfChar ('.');
    const auto sizeText = text.substring (0, dot);
    const auto digits = text.substring (dot + 1);

    if (dot <= 0 || sizeText.length() > 9 || ! sizeText.containsOnly ("0123456789") ||
        ! digits.containsOnly (alphabet))
        return false;

    const auto size = sizeText.getLargeIntValue();

    if ((size * 8 + 5) / 6 != digits.length())
        return false;

    juce::MemoryBlock block;

    if (! block.fromBase64Encoding (text))
        return false;

    decoded = juce::var (std::move (block));
    return true;
}

/** Builds the tree from the parsed object against what the reference knows. */
class Conversion
{
public:
    explicit Conversion (ValueTreeJsonReader::Result& resultToFill)
        : result (resultToFill)
    {
    }

    /** Fills tree from the object; false at the first invalid value. Counts the members taken. */
    bool readObject (juce::DynamicObject& object, const KnownKeys& known, juce::ValueTree& tree,
                     const juce::String& path, int& numTaken)
    {
        for (const auto& member : object.getProperties())
        {
            const auto name = member.name.toString();
            const auto memberPath = path.isEmpty() ? name : path + "/" + name;
            const auto* knownChild = known.childOf (name);
            const auto kinds = known.kindsOf (name);

            if (knownChild == nullptr && kinds == 0)
            {
                ++result.numIgnored;
                continue;
            }

            if (! readMember (member.name, member.value, knownChild, kinds, tree, memberPath))
                return false;

            ++numTaken;
        }

        return true;
    }

private:
    bool readMember (const juce::Identifier& name, const juce::var& value, const KnownKeys* knownChild,
                     int kinds, juce::ValueTree& tree, const juce::String& path)
    {
        if (knownChild != nullptr)
        {
            if (auto* object = value.getDynamicObject())
                return readChild (name, *object, *knownChild, tree, path);

            if (isArrayOfObjects (value) && ! (value.getArray()->isEmpty() && (kinds & arrayKind) != 0))
                return readChildren (name, *value.getArray(), *knownChild, tree, path);
        }

        juce::var property;

        if (! readProperty (value, kinds, property))
            return fail (path);

        tree.setProperty (name, property, nullptr);
        return true;
    }

    static bool isArrayOfObjects (const juce::var& value)
    {
        if (! value.isArray())
            return false;

        for (const auto& element : *value.getArray())
            if (element.getDynamicObject() == nullptr)
                return false;

        return true;
    }

    bool readChild (const juce::Identifier& type, juce::DynamicObject& object, const KnownKeys& known,
                    juce::ValueTree& parent, const juce::String& path)
    {
        juce::ValueTree child (type);
        int numTaken = 0;

        if (! readObject (object, known, child, path, numTaken))
            return false;

        parent.appendChild (child, nullptr);
        return true;
    }

    bool readChildren (const juce::Identifier& type, const juce::Array<juce::var>& objects,
                       const KnownKeys& known, juce::ValueTree& parent, const juce::String& path)
    {
        if (objects.size() > ValueTreeJsonReader::maxArrayElements)
            return fail (path);

        for (int i = 0; i < objects.size(); ++i)
            if (! readChild (type, *objects.getReference (i).getDynamicObject(), known, parent,
                             path + "[" + juce::String (i) + "]"))
                return false;

        return true;
    }

    /** The value as a property of one of the kinds given; false when it cannot be one. */
    static bool readProperty (const juce::var& value, int kinds, juce::var& property)
    {
        const auto kind = kindOf (value);

        if (kind == stringKind && ! isAcceptedString (value))
            return false;

        if (kind == arrayKind && ! isAcceptedArray (value))
            return false;

        if ((kinds & kind) != 0)
        {
            property = value;
            return true;
        }

        return kind == stringKind && (kinds & binaryKind) != 0 && decodeBinary (value.toString(), property);
    }

    bool fail (const juce::String& path)
    {
        result.invalidPath = path;
        return false;
    }

    ValueTreeJsonReader::Result& result;
};
} // namespace

//==============================================================================
ValueTreeJsonReader::Result ValueTreeJsonReader::read (const juce::String& text,
                                                       const juce::ValueTree& reference)
{
    Result result;

    if (text.getNumBytesAsUTF8() > maxTextBytes)
    {
        result.outcome = Outcome::tooLarge;
        return result;
    }

    result.outcome = TextCheck (text).run();

    if (result.outcome != Outcome::read)
        return result;

    result.outcome = Outcome::noTree;
    juce::var parsed;

    if (juce::JSON::parse (text, parsed).failed() || parsed.getDynamicObject() == nullptr)
        return result;

    KnownKeys known;
    known.learn (reference);

    juce::ValueTree tree (reference.getType());
    int numTaken = 0;

    if (! Conversion (result).readObject (*parsed.getDynamicObject(), known, tree, {}, numTaken))
    {
        result.outcome = Outcome::invalidValue;
        return result;
    }

    if (numTaken > 0)
    {
        result.outcome = Outcome::read;
        result.tree = tree;
    }

    return result;
}

} // namespace VantLib
