#include "notes/JsonObjectWriter.h"

#include "notes/JsonObjectText.h"

#include <QList>

#include <algorithm>

namespace notes {

namespace {

constexpr char16_t kFirstNonControl = 0x20;
constexpr char16_t kFirstNonAscii = 0x80;
constexpr char16_t kFirstOfThreeBytes = 0x800;
constexpr char16_t kByteOrderMarkCharacter = 0xFEFF;

char *writeHexEscape(char *p, char16_t unit)
{
    static constexpr char kHex[] = "0123456789abcdef";
    *p++ = '\\';
    *p++ = 'u';
    for (int shift = 12; shift >= 0; shift -= 4)
        *p++ = kHex[(unit >> shift) & 0xF];
    return p;
}

} // namespace

QByteArray JsonObjectText::Member::valueJson() const
{
    if (!rawValue.isEmpty())
        return rawValue;
    if (object)
        return object->toJson();
    return text ? jsonStringToken(*text) : rawValue;
}

QByteArray JsonObjectText::toJson() const
{
    QList<QByteArray> values;
    values.reserve(m_members.size());
    qsizetype size = 2;
    for (const Member &member : m_members) {
        values.append(member.valueJson());
        size += member.rawName.size() + values.back().size() + 2;
    }
    QByteArray out;
    out.reserve(size);
    out += '{';
    for (qsizetype i = 0; i < m_members.size(); ++i) {
        if (i > 0)
            out += ',';
        out += m_members.at(i).rawName;
        out += ':';
        out += values.at(i);
    }
    out += '}';
    return out;
}

QByteArray jsonStringToken(QStringView text)
{
    // Written through a pointer into room made ahead: appending byte by byte was most of the
    // time a large note's save took. Every unit takes at most three bytes (UTF-8, or a
    // two-letter escape) but a six-byte \u escape, and the room is kept at three bytes for
    // every unit still to come, plus the closing quote.
    constexpr qsizetype kMostPerUnit = 3;
    constexpr qsizetype kHexEscapeBytes = 6;
    QByteArray out(text.size() * kMostPerUnit + 2, Qt::Uninitialized);
    char *p = out.data();
    const auto makeRoom = [&out, &p](qsizetype bytes) {
        const qsizetype used = p - out.constData();
        if (out.size() - used < bytes) {
            out.resize(std::max(out.size() * 2, used + bytes));
            p = out.data() + used;
        }
    };
    const auto escape = [&p](char letter) {
        *p++ = '\\';
        *p++ = letter;
    };
    *p++ = '"';
    const qsizetype size = text.size();
    const char16_t *units = text.utf16();
    const auto plain = [](char16_t c) {
        return c >= kFirstNonControl && c < kFirstNonAscii && c != u'"' && c != u'\\';
    };
    for (qsizetype i = 0; i < size; ++i) {
        // Most of a note is plain ASCII, narrowed in one tight loop.
        while (i < size && plain(units[i]))
            *p++ = char(units[i++]);
        if (i == size)
            break;
        const char16_t c = units[i];
        switch (c) {
        case u'"':
            escape('"');
            continue;
        case u'\\':
            escape('\\');
            continue;
        case u'\b':
            escape('b');
            continue;
        case u'\f':
            escape('f');
            continue;
        case u'\n':
            escape('n');
            continue;
        case u'\r':
            escape('r');
            continue;
        case u'\t':
            escape('t');
            continue;
        default:
            break;
        }
        const bool pair =
            QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(units[i + 1]);
        // A reader may take a leading raw U+FEFF for a byte-order mark and drop it, and UTF-8
        // has no form for a lone surrogate: escapes keep both.
        if (c < kFirstNonControl || c == kByteOrderMarkCharacter ||
            (QChar::isSurrogate(c) && !pair)) {
            makeRoom(kHexEscapeBytes + (size - i - 1) * kMostPerUnit + 1);
            p = writeHexEscape(p, c);
        } else if (c < kFirstOfThreeBytes) {
            *p++ = char(0xC0 | (c >> 6));
            *p++ = char(0x80 | (c & 0x3F));
        } else if (pair) {
            const char32_t code = QChar::surrogateToUcs4(c, text[i + 1].unicode());
            ++i;
            *p++ = char(0xF0 | (code >> 18));
            *p++ = char(0x80 | ((code >> 12) & 0x3F));
            *p++ = char(0x80 | ((code >> 6) & 0x3F));
            *p++ = char(0x80 | (code & 0x3F));
        } else {
            *p++ = char(0xE0 | (c >> 12));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
            *p++ = char(0x80 | (c & 0x3F));
        }
    }
    *p++ = '"';
    out.truncate(p - out.constData());
    return out;
}

} // namespace notes
