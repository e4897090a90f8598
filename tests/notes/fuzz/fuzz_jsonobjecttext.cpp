// Any input the reader accepts is written back to text that reads as the same members (names,
// raw values, texts), and writing that again changes nothing; the texts, written afresh by the
// store's own escaping, read back unchanged too. An array the reader accepts is the same elements
// when put together again; a project file it accepts is written to one that reads as the same
// project, and writing that again changes nothing.
#include "notes/JsonObjectText.h"
#include "notes/ProjectFile.h"

#include <cstdint>
#include <cstdlib>

using notes::JsonObjectText;

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

void checkArray(QByteArrayView input)
{
    const std::optional<QList<notes::JsonValueText>> elements = notes::parseJsonArray(input);
    if (!elements)
        return;
    QByteArray joined = "[";
    for (const notes::JsonValueText &element : *elements) {
        if (joined.size() > 1)
            joined += ',';
        joined += element.raw;
    }
    joined += ']';
    require(notes::parseJsonArray(joined) == elements);
}

// Whether `deep`, read with objects into members, holds what `flat`, read as text, does: the
// same names and texts, and the same other values.
bool sameContent(const JsonObjectText &deep, const JsonObjectText &flat)
{
    if (deep.members().size() != flat.members().size())
        return false;
    for (qsizetype i = 0; i < deep.members().size(); ++i) {
        const JsonObjectText::Member &member = deep.members().at(i);
        const JsonObjectText::Member &asText = flat.members().at(i);
        if (member.name != asText.name || member.text != asText.text)
            return false;
        if (member.object) {
            const std::optional<JsonObjectText> own = JsonObjectText::parse(asText.rawValue);
            if (!own || !sameContent(*member.object, *own))
                return false;
        } else if (!member.text && member.rawValue != asText.rawValue) {
            return false;
        }
    }
    return true;
}

// Objects read into members in the same pass are what reading their own text gives, and written
// from their members they read again as the same, and write the same again.
void checkDepth(QByteArrayView input)
{
    const std::optional<JsonObjectText> deep = JsonObjectText::parse(input, nullptr, 2);
    const std::optional<JsonObjectText> flat = JsonObjectText::parse(input);
    require(deep.has_value() == flat.has_value());
    if (!deep)
        return;
    require(sameContent(*deep, *flat));
    const QByteArray written = deep->toJson();
    const std::optional<JsonObjectText> reread = JsonObjectText::parse(written, nullptr, 2);
    require(reread.has_value() && reread->toJson() == written);
    const std::optional<JsonObjectText> rereadFlat = JsonObjectText::parse(written);
    require(rereadFlat.has_value() && sameContent(*reread, *rereadFlat));
}

void checkProject(QByteArrayView input)
{
    notes::ProjectFile read;
    try {
        read = notes::ProjectFile::fromJson(input);
    } catch (const notes::ProjectFileError &) {
        return;
    }
    const QByteArray written = read.toJson();
    const notes::ProjectFile reread = notes::ProjectFile::fromJson(written);
    require(reread.name == read.name);
    require(reread.toJson() == written);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input(data, qsizetype(size));
    checkArray(input);
    checkProject(input);
    checkDepth(input);
    const std::optional<JsonObjectText> read = JsonObjectText::parse(input);
    if (!read)
        return 0;
    const QByteArray written = read->toJson();
    const std::optional<JsonObjectText> reread = JsonObjectText::parse(written);
    require(reread.has_value());
    require(*reread == *read);
    require(reread->toJson() == written);

    JsonObjectText fresh;
    for (const JsonObjectText::Member &member : read->members())
        fresh.appendMember({notes::jsonStringToken(member.name),
                            notes::jsonStringToken(member.text.value_or(member.name)), member.name,
                            member.text.value_or(member.name), nullptr});
    const std::optional<JsonObjectText> freshRead = JsonObjectText::parse(fresh.toJson());
    require(freshRead.has_value());
    require(freshRead->members().size() == fresh.members().size());
    for (qsizetype i = 0; i < fresh.members().size(); ++i) {
        require(freshRead->members().at(i).name == fresh.members().at(i).name);
        require(freshRead->members().at(i).text == fresh.members().at(i).text);
    }
    return 0;
}
