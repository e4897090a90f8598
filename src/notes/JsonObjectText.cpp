#include "notes/JsonObjectText.h"

#include "notes/JsonObjectWriter.h"

#include <QSet>

#include <algorithm>
#include <bit>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace notes {

namespace {

constexpr QByteArrayView kByteOrderMark = "\xEF\xBB\xBF";
constexpr int kHexDigitsOfEscape = 4;
constexpr int kEscapeLength = 2 + kHexDigitsOfEscape; // \uXXXX
constexpr char16_t kFirstNonControl = 0x20;
constexpr char16_t kFirstNonAscii = 0x80;
constexpr char32_t kFirstOutsideBmp = 0x10000;

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The length of the well-formed UTF-8 sequence that starts at `p` (a byte of 0x80 or more), or
// 0: no overlong forms, no encoded surrogates, nothing above U+10FFFF, nothing cut short.
int utf8SequenceLength(const uchar *p, qsizetype available)
{
    const uchar lead = p[0];
    int length = 0;
    uchar low = 0x80;
    uchar high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead == 0xE0) {
        length = 3;
        low = 0xA0;
    } else if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF) {
        length = 3;
    } else if (lead == 0xED) {
        length = 3;
        high = 0x9F;
    } else if (lead == 0xF0) {
        length = 4;
        low = 0x90;
    } else if (lead >= 0xF1 && lead <= 0xF3) {
        length = 4;
    } else if (lead == 0xF4) {
        length = 4;
        high = 0x8F;
    } else {
        return 0;
    }
    if (available < length || p[1] < low || p[1] > high)
        return 0;
    for (int i = 2; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

constexpr qsizetype kBlock = 16;

#if defined(__SSE2__)
// The bytes of a 16-byte block that a string cannot take as they are: controls, the quotation
// mark, the backslash, and everything past ASCII (a sequence that needs checking); a bit each.
int specialBytes(__m128i block)
{
    const __m128i control = _mm_cmplt_epi8(block, _mm_set1_epi8(char(kFirstNonControl)));
    const __m128i quote = _mm_cmpeq_epi8(block, _mm_set1_epi8('"'));
    const __m128i backslash = _mm_cmpeq_epi8(block, _mm_set1_epi8('\\'));
    // Signed compare: bytes of 0x80 and above are negative, so below the first control too.
    return _mm_movemask_epi8(_mm_or_si128(control, _mm_or_si128(quote, backslash)));
}
#endif

// How many bytes from `p` on are plain ASCII a string takes as they are, looked at in whole
// blocks: up to the first byte that is not, or to the last whole block. A note's lines end in an
// escape every few dozen bytes, so the run goes up to that byte, not only to its block.
qsizetype plainBlocks(const uchar *p, qsizetype available)
{
    qsizetype n = 0;
#if defined(__SSE2__)
    while (n + kBlock <= available) {
        const int special = specialBytes(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + n)));
        if (special != 0)
            return n + std::countr_zero(unsigned(special));
        n += kBlock;
    }
#else
    Q_UNUSED(p);
    Q_UNUSED(available);
#endif
    return n;
}

// Widens `n` plain ASCII bytes (from plainBlocks) to UTF-16 at `w`, a whole block at a time: the
// units past `n` in the last block are written too, within the room for the block's bytes, and
// written over later.
void widenPlainBlocks(const uchar *p, qsizetype n, char16_t *w)
{
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (qsizetype i = 0; i < n; i += kBlock) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(w + i), _mm_unpacklo_epi8(block, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(w + i + 8), _mm_unpackhi_epi8(block, zero));
    }
#else
    for (qsizetype i = 0; i < n; ++i)
        w[i] = p[i];
#endif
}

// Decodes the inside of a string token that the scanner has already found well-formed.
QString decodeStringBody(const uchar *p, const uchar *end)
{
    QString out(end - p, Qt::Uninitialized);
    char16_t *const begin = reinterpret_cast<char16_t *>(out.data());
    char16_t *w = begin;
    while (p < end) {
        // Most of a note is plain ASCII: sixteen bytes at a time are checked and widened.
        if (const qsizetype plain = plainBlocks(p, end - p); plain > 0) {
            widenPlainBlocks(p, plain, w);
            p += plain;
            w += plain;
            continue;
        }
        const uchar b = *p;
        if (b == '\\') {
            const char escape = char(p[1]);
            p += 2;
            switch (escape) {
            case 'b':
                *w++ = u'\b';
                break;
            case 'f':
                *w++ = u'\f';
                break;
            case 'n':
                *w++ = u'\n';
                break;
            case 'r':
                *w++ = u'\r';
                break;
            case 't':
                *w++ = u'\t';
                break;
            case 'u': {
                // Each escape is one UTF-16 unit: a pair of escapes makes a pair of surrogates,
                // a lone one stays lone.
                char16_t unit = 0;
                for (int i = 0; i < kHexDigitsOfEscape; ++i)
                    unit = char16_t(unit * 16 + hexValue(char(p[i])));
                *w++ = unit;
                p += kHexDigitsOfEscape;
                break;
            }
            default: // '"', '\\' and '/' stand for themselves
                *w++ = char16_t(escape);
                break;
            }
            continue;
        }
        if (b < kFirstNonAscii) {
            *w++ = b;
            ++p;
            continue;
        }
        const int length = utf8SequenceLength(p, end - p);
        char32_t code = b & (0xFF >> (length + 1));
        for (int i = 1; i < length; ++i)
            code = (code << 6) | (p[i] & 0x3F);
        p += length;
        if (code >= kFirstOutsideBmp) {
            *w++ = QChar::highSurrogate(code);
            *w++ = QChar::lowSurrogate(code);
        } else {
            *w++ = char16_t(code);
        }
    }
    out.resize(w - begin);
    return out;
}

// Walks the text once, front to back. Containers below the top-level object are checked but not
// kept, without recursion: how deep a file nests costs a bit of heap per level, never stack.
class Scanner {
public:
    explicit Scanner(QByteArrayView bytes)
        : m_data(reinterpret_cast<const uchar *>(bytes.data()))
        , m_size(bytes.size())
    {}

    std::optional<JsonObjectText> object(QString *error, int depth, bool nested);
    std::optional<QList<JsonValueText>> array(QString *error);

private:
    // The byte at the cursor, or NUL at the end (NUL is never valid where a token is awaited).
    uchar peek() const { return m_pos < m_size ? m_data[m_pos] : 0; }
    QByteArray slice(qsizetype from) const
    {
        return QByteArray(reinterpret_cast<const char *>(m_data + from), m_pos - from);
    }

    bool fail(const char *what)
    {
        if (m_error.isEmpty())
            m_error = QString::fromLatin1(what) + u" at byte " + QString::number(m_pos);
        return false;
    }
    bool expect(char c, const char *what)
    {
        if (peek() != uchar(c))
            return fail(what);
        ++m_pos;
        return true;
    }
    void skipWhitespace()
    {
        while (m_pos < m_size) {
            const uchar c = m_data[m_pos];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                return;
            ++m_pos;
        }
    }

    bool string(QString *decoded);
    bool number();
    bool literal(QByteArrayView word);
    bool scalar();
    bool nameAndColon();
    bool nested();
    bool anyValue(std::optional<QString> *text);
    bool members(JsonObjectText &result, int depth, bool nested);
    bool finished();

    const uchar *m_data;
    qsizetype m_size;
    qsizetype m_pos = 0;
    QString m_error;
};

bool Scanner::string(QString *decoded)
{
    if (!expect('"', "expected a string"))
        return false;
    const qsizetype bodyStart = m_pos;
    for (;;) {
        m_pos += plainBlocks(m_data + m_pos, m_size - m_pos);
        if (m_pos >= m_size)
            return fail("unterminated string");
        const uchar b = m_data[m_pos];
        if (b == '"')
            break;
        if (b < kFirstNonControl)
            return fail("control character in a string");
        if (b == '\\') {
            if (m_pos + 1 >= m_size)
                return fail("unterminated string");
            const char escape = char(m_data[m_pos + 1]);
            if (escape == 'u') {
                if (m_size - m_pos < kEscapeLength)
                    return fail("short \\u escape");
                for (int i = 0; i < kHexDigitsOfEscape; ++i) {
                    if (hexValue(char(m_data[m_pos + 2 + i])) < 0)
                        return fail("bad \\u escape");
                }
                m_pos += kEscapeLength;
                continue;
            }
            switch (escape) {
            case '"':
            case '\\':
            case '/':
            case 'b':
            case 'f':
            case 'n':
            case 'r':
            case 't':
                break;
            default:
                return fail("unknown escape");
            }
            m_pos += 2;
            continue;
        }
        if (b < kFirstNonAscii) {
            ++m_pos;
            continue;
        }
        const int length = utf8SequenceLength(m_data + m_pos, m_size - m_pos);
        if (length == 0)
            return fail("invalid UTF-8");
        m_pos += length;
    }
    if (decoded)
        *decoded = decodeStringBody(m_data + bodyStart, m_data + m_pos);
    ++m_pos; // the closing quotation mark
    return true;
}

bool Scanner::number()
{
    auto digits = [this] {
        const qsizetype start = m_pos;
        while (peek() >= '0' && peek() <= '9')
            ++m_pos;
        return m_pos > start;
    };
    if (peek() == '-')
        ++m_pos;
    if (peek() == '0')
        ++m_pos;
    else if (!digits())
        return fail("expected a value");
    if (peek() == '.') {
        ++m_pos;
        if (!digits())
            return fail("expected a digit after the decimal point");
    }
    if (peek() == 'e' || peek() == 'E') {
        ++m_pos;
        if (peek() == '+' || peek() == '-')
            ++m_pos;
        if (!digits())
            return fail("expected a digit in the exponent");
    }
    return true;
}

bool Scanner::literal(QByteArrayView word)
{
    if (QByteArrayView(m_data + m_pos, m_size - m_pos).startsWith(word)) {
        m_pos += word.size();
        return true;
    }
    return fail("expected a value");
}

bool Scanner::scalar()
{
    switch (peek()) {
    case '"':
        return string(nullptr);
    case 't':
        return literal("true");
    case 'f':
        return literal("false");
    case 'n':
        return literal("null");
    default:
        return number();
    }
}

bool Scanner::nameAndColon()
{
    skipWhitespace();
    if (!string(nullptr))
        return false;
    skipWhitespace();
    return expect(':', "expected :");
}

// One array or object, whole, starting at its opening bracket.
bool Scanner::nested()
{
    std::vector<bool> inObject; // per open container: object (true) or array
    bool valueDue = true;
    for (;;) {
        if (valueDue) {
            skipWhitespace();
            const uchar c = peek();
            if (c == '[' || c == '{') {
                ++m_pos;
                const bool isObject = c == '{';
                skipWhitespace();
                if (peek() == uchar(isObject ? '}' : ']')) {
                    ++m_pos;
                    valueDue = false;
                    if (inObject.empty())
                        return true;
                    continue;
                }
                inObject.push_back(isObject);
                if (isObject && !nameAndColon())
                    return false;
                continue;
            }
            if (!scalar())
                return false;
            valueDue = false;
            continue;
        }
        skipWhitespace();
        const uchar c = peek();
        if (c == ',') {
            ++m_pos;
            if (inObject.back() && !nameAndColon())
                return false;
            valueDue = true;
        } else if (c == uchar(inObject.back() ? '}' : ']')) {
            ++m_pos;
            inObject.pop_back();
            if (inObject.empty())
                return true;
        } else {
            return fail("expected , or a closing bracket");
        }
    }
}

// One value of any kind at the cursor; a string's decoded text goes to `text`.
bool Scanner::anyValue(std::optional<QString> *text)
{
    const uchar c = peek();
    if (c == '"') {
        QString decoded;
        if (!string(&decoded))
            return false;
        *text = std::move(decoded);
        return true;
    }
    if (c == '[' || c == '{')
        return nested();
    return scalar();
}

bool Scanner::finished()
{
    skipWhitespace();
    if (m_pos != m_size)
        return fail("text after the object");
    return true;
}

std::optional<QList<JsonValueText>> Scanner::array(QString *error)
{
    QList<JsonValueText> result;
    auto failed = [&]() -> std::optional<QList<JsonValueText>> {
        if (error)
            *error = m_error;
        return std::nullopt;
    };
    skipWhitespace();
    if (!expect('[', "expected ["))
        return failed();
    skipWhitespace();
    if (peek() == ']') {
        ++m_pos;
    } else {
        for (;;) {
            skipWhitespace();
            const qsizetype start = m_pos;
            JsonValueText element;
            if (!anyValue(&element.text))
                return failed();
            element.raw = slice(start);
            result.append(std::move(element));
            skipWhitespace();
            if (peek() == ',') {
                ++m_pos;
                continue;
            }
            if (!expect(']', "expected , or ]"))
                return failed();
            break;
        }
    }
    if (!finished())
        return failed();
    return result;
}

// The members of the object at the cursor, whole, from its opening brace on; objects in it
// `depth` levels down are read into members of their own too.
bool Scanner::members(JsonObjectText &result, int depth, bool nested)
{
    skipWhitespace();
    if (!expect('{', "expected {"))
        return false;
    skipWhitespace();
    if (peek() == '}') {
        ++m_pos;
        return true;
    }
    for (;;) {
        JsonObjectText::Member member;
        const qsizetype nameStart = m_pos;
        if (!string(&member.name))
            return false;
        member.rawName = slice(nameStart);
        skipWhitespace();
        if (!expect(':', "expected :"))
            return false;
        skipWhitespace();
        const qsizetype valueStart = m_pos;
        if (depth > 0 && peek() == '{') {
            // Held as its members alone: a copy of its text too would double what a file of
            // large notes costs to read.
            auto object = std::make_shared<JsonObjectText>();
            if (!members(*object, depth - 1, true))
                return false;
            member.object = std::move(object);
        } else if (!anyValue(&member.text)) {
            return false;
        } else if (!(nested && member.text)) {
            // A text inside an object that is read into members is written back from its
            // decoded text (the same text, escaped as this program escapes): a large note is
            // then held once, not twice.
            member.rawValue = slice(valueStart);
        }
        result.appendMember(std::move(member));
        skipWhitespace();
        if (peek() == ',') {
            ++m_pos;
            skipWhitespace();
            continue;
        }
        return expect('}', "expected , or }");
    }
}

std::optional<JsonObjectText> Scanner::object(QString *error, int depth, bool nested)
{
    JsonObjectText result;
    // RFC 8259 lets a reader ignore a byte-order mark; the object is written back without it.
    if (QByteArrayView(m_data, m_size).startsWith(kByteOrderMark))
        m_pos = kByteOrderMark.size();
    if (!members(result, depth, nested) || !finished()) {
        if (error)
            *error = m_error;
        return std::nullopt;
    }
    return result;
}

} // namespace

std::optional<JsonObjectText> JsonObjectText::parse(QByteArrayView bytes, QString *error, int depth,
                                                    TextTokens textTokens)
{
    return Scanner(bytes).object(error, std::max(depth, 0), textTokens == TextTokens::Dropped);
}

std::optional<QList<JsonValueText>> parseJsonArray(QByteArrayView bytes, QString *error)
{
    return Scanner(bytes).array(error);
}

const JsonObjectText::Member *JsonObjectText::find(QStringView name) const
{
    // The last of duplicate names is the one that counts, as in most readers.
    const auto it = std::find_if(m_members.crbegin(), m_members.crend(),
                                 [name](const Member &m) { return m.name == name; });
    return it == m_members.crend() ? nullptr : &*it;
}

std::optional<QString> JsonObjectText::firstDuplicate(const QStringList &names) const
{
    QSet<QString> seen;
    for (const Member &member : m_members) {
        if (!names.isEmpty() && !names.contains(member.name))
            continue;
        if (seen.contains(member.name))
            return member.name;
        seen.insert(member.name);
    }
    return std::nullopt;
}

void JsonObjectText::setText(const QString &name, const QString &text)
{
    const auto it = std::find_if(m_members.rbegin(), m_members.rend(),
                                 [&name](const Member &m) { return m.name == name; });
    if (it != m_members.rend()) {
        // The same text keeps the token it was read as: escaping a large note again, in each
        // save of every other step, was most of what such a save cost.
        if (it->text && *it->text == text)
            return;
        it->rawValue = jsonStringToken(text);
        it->text = text;
        it->object.reset();
        return;
    }
    m_members.append(Member{jsonStringToken(name), jsonStringToken(text), name, text, nullptr});
}

void JsonObjectText::setRaw(const QString &name, const QByteArray &rawValue)
{
    const auto it = std::find_if(m_members.rbegin(), m_members.rend(),
                                 [&name](const Member &m) { return m.name == name; });
    if (it != m_members.rend()) {
        it->rawValue = rawValue;
        it->text.reset();
        it->object.reset();
        return;
    }
    appendRaw(name, rawValue);
}

void JsonObjectText::remove(QStringView name)
{
    m_members.removeIf([name](const Member &m) { return m.name == name; });
}

void JsonObjectText::appendRaw(const QString &name, const QByteArray &rawValue)
{
    m_members.append(Member{jsonStringToken(name), rawValue, name, std::nullopt, nullptr});
}

void JsonObjectText::appendMember(Member member)
{
    m_members.append(std::move(member));
}

} // namespace notes
