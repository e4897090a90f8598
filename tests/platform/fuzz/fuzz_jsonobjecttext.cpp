// Any input the reader accepts is written back to text that reads as the same members (names,
// raw values, texts), and writing that again changes nothing; the texts, written afresh by the
// store's own escaping, read back unchanged too. An array the reader accepts is the same elements
// when put together again; a project file it accepts is written to one that reads as the same
// project, and writing that again changes nothing.
#include "platform/JsonObjectText.h"
#include "platform/ProjectFile.h"

#include <cstdint>
#include <cstdlib>

using platform::JsonObjectText;

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

void checkArray(QByteArrayView input)
{
    const std::optional<QList<platform::JsonValueText>> elements = platform::parseJsonArray(input);
    if (!elements)
        return;
    QByteArray joined = "[";
    for (const platform::JsonValueText &element : *elements) {
        if (joined.size() > 1)
            joined += ',';
        joined += element.raw;
    }
    joined += ']';
    require(platform::parseJsonArray(joined) == elements);
}

void checkProject(QByteArrayView input)
{
    platform::ProjectFile read;
    try {
        read = platform::ProjectFile::fromJson(input);
    } catch (const platform::ProjectFileError &) {
        return;
    }
    const QByteArray written = read.toJson();
    const platform::ProjectFile reread = platform::ProjectFile::fromJson(written);
    require(reread.name == read.name);
    require(reread.toJson() == written);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input(data, qsizetype(size));
    checkArray(input);
    checkProject(input);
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
        fresh.appendMember({platform::jsonStringToken(member.name),
                            platform::jsonStringToken(member.text.value_or(member.name)),
                            member.name, member.text.value_or(member.name)});
    const std::optional<JsonObjectText> freshRead = JsonObjectText::parse(fresh.toJson());
    require(freshRead.has_value());
    require(freshRead->members().size() == fresh.members().size());
    for (qsizetype i = 0; i < fresh.members().size(); ++i) {
        require(freshRead->members().at(i).name == fresh.members().at(i).name);
        require(freshRead->members().at(i).text == fresh.members().at(i).text);
    }
    return 0;
}
