// The reader and writer of the store's file on their own: what RFC 8259 accepts and nothing else,
// each member's raw text, the decoded names and texts, and strings that come back as they were.
#include "notes/JsonObjectText.h"

#include <QTest>

using notes::JsonObjectText;
using notes::jsonStringToken;

namespace {

// depth opening brackets, then inside, then as many closing ones; nested(2, "1") gives "[[1]]".
QByteArray nested(int depth, QByteArrayView inside = {})
{
    return QByteArray(depth, '[') + inside.toByteArray() + QByteArray(depth, ']');
}

// Builds the text unit by unit, so that NUL and lone surrogates, which a UTF-8 literal cannot
// hold, can be put in.
QString units(std::initializer_list<char16_t> list)
{
    QString text;
    for (char16_t unit : list)
        text += QChar(unit);
    return text;
}

// A unit at every place in a text of 40, the text's token holding it `written` there: in and
// around the blocks that long runs of plain ASCII are read and written in.
struct Placed {
    // Always 40 UTF-16 units long.
    QString text;
    // The whole string token expected for text, quotes included.
    QByteArray token;
    // A label such as "at 5", for the failure message.
    QByteArray where;
};

// Puts 'a's before the unit and 'b's after it to fill 40 units, for every start that fits. A
// one-unit quote at 5 gets 5 'a's and 40 − 5 − 1 = 34 'b's; a surrogate pair, two units long, gets
// starts 0 to 38 only.
QList<Placed> placedEverywhere(const QString &unit, const QByteArray &written)
{
    constexpr int kLength = 40;
    QList<Placed> all;
    for (int at = 0; at + unit.size() <= kLength; ++at) {
        const int after = kLength - at - int(unit.size());
        all.append({QString(at, u'a') + unit + QString(after, u'b'),
                    '"' + QByteArray(at, 'a') + written + QByteArray(after, 'b') + '"',
                    "at " + QByteArray::number(at)});
    }
    return all;
}

} // namespace

class TestJsonObjectText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reader_rejects_data();
    void reader_rejects();
    void reader_accepts_data();
    void reader_accepts();
    void reader_decodes_data();
    void reader_decodes();
    void duplicates_lastIsReadAndWrittenEarlierOnesKept();
    void writer_escapesOnlyWhatMustBeEscaped();
    void writer_escapesWhereverTheyFall_data();
    void writer_escapesWhereverTheyFall();
    void reader_decodesWhereverTheyFall_data();
    void reader_decodesWhereverTheyFall();
    void writer_roundTripsEveryUnit_data();
    void writer_roundTripsEveryUnit();
    void array_elementsAsRead_data();
    void array_elementsAsRead();
    void setRawAndRemove_keepTheOtherMembersInPlace();
};

void TestJsonObjectText::reader_rejects_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("white space only") << QByteArray(" \n");
    QTest::newRow("not JSON") << QByteArray("hello");
    QTest::newRow("array") << QByteArray(R"(["voq.STEP_1"])");
    QTest::newRow("number") << QByteArray("42");
    QTest::newRow("string") << QByteArray(R"("x")");
    QTest::newRow("truncated object") << QByteArray(R"({"a":1)");
    QTest::newRow("truncated string") << QByteArray(R"({"a":"abc)");
    QTest::newRow("trailing comma") << QByteArray(R"({"a":1,})");
    QTest::newRow("trailing garbage") << QByteArray(R"({"a":1}x)");
    QTest::newRow("two objects") << QByteArray("{}{}");
    // The length is given so the trailing NUL is kept; the const char* constructor would stop at
    // it.
    QTest::newRow("NUL after the object") << QByteArray("{}\0", 3);
    QTest::newRow("name not a string") << QByteArray("{a:1}");
    QTest::newRow("single quotes") << QByteArray("{'a':1}");
    QTest::newRow("missing colon") << QByteArray(R"({"a" 1})");
    QTest::newRow("unknown escape") << QByteArray(R"({"voq.STEP_1":"a\qb"})");
    QTest::newRow("escaped apostrophe") << QByteArray(R"({"a":"\'"})");
    QTest::newRow("hex escape") << QByteArray(R"({"a":"\x41"})");
    QTest::newRow("short unicode escape") << QByteArray(R"({"a":"\u12"})");
    QTest::newRow("bad unicode escape") << QByteArray(R"({"a":"\u12g4"})");
    QTest::newRow("capital U escape") << QByteArray(R"({"a":"\U0041"})");
    // Length 11 for the same reason: without it the bytes would end at the NUL.
    QTest::newRow("raw NUL in a string") << QByteArray("{\"a\":\"x\0y\"}", 11);
    QTest::newRow("raw TAB in a string") << QByteArray("{\"a\":\"x\ty\"}");
    QTest::newRow("raw LF in a string") << QByteArray("{\"a\":\"x\ny\"}");
    QTest::newRow("raw LF in a name") << QByteArray("{\"a\nb\":1}");
    QTest::newRow("overlong slash") << QByteArray("{\"a\":\"\xC0\xAF\"}");
    QTest::newRow("overlong three bytes") << QByteArray("{\"a\":\"\xE0\x80\xAF\"}");
    QTest::newRow("overlong four bytes") << QByteArray("{\"a\":\"\xF0\x80\x80\xAF\"}");
    QTest::newRow("encoded surrogate") << QByteArray("{\"a\":\"\xED\xA0\x80\"}");
    QTest::newRow("above U+10FFFF") << QByteArray("{\"a\":\"\xF4\x90\x80\x80\"}");
    QTest::newRow("lead byte F5") << QByteArray("{\"a\":\"\xF5\x80\x80\x80\"}");
    QTest::newRow("lone continuation") << QByteArray("{\"a\":\"\x80\"}");
    QTest::newRow("byte FF") << QByteArray("{\"a\":\"\xFF\"}");
    QTest::newRow("sequence cut by the quote") << QByteArray("{\"a\":\"\xE2\x82\"}");
    QTest::newRow("sequence cut by the end") << QByteArray("{\"a\":\"\xE2\x82");
    QTest::newRow("invalid UTF-8 in a name") << QByteArray("{\"\xC3\":1}");
    QTest::newRow("non-ASCII outside strings") << QByteArray("{\"a\":1\xC2\xA0}");
    // A byte-order mark is dropped only as the very first bytes, and only once, as the next row
    // checks.
    QTest::newRow("BOM not at the start") << QByteArray(" \xEF\xBB\xBF{}");
    QTest::newRow("two BOMs") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF{}");
    QTest::newRow("form feed as white space") << QByteArray("{\f}");
    QTest::newRow("vertical tab as white space") << QByteArray("{\v}");
    QTest::newRow("leading zero") << QByteArray(R"({"a":01})");
    QTest::newRow("bare point") << QByteArray(R"({"a":1.})");
    QTest::newRow("no integer part") << QByteArray(R"({"a":.5})");
    QTest::newRow("plus sign") << QByteArray(R"({"a":+1})");
    QTest::newRow("lone minus") << QByteArray(R"({"a":-})");
    QTest::newRow("empty exponent") << QByteArray(R"({"a":1e})");
    QTest::newRow("hex number") << QByteArray(R"({"a":0x10})");
    QTest::newRow("NaN") << QByteArray(R"({"a":NaN})");
    QTest::newRow("Infinity") << QByteArray(R"({"a":-Infinity})");
    QTest::newRow("capital literal") << QByteArray(R"({"a":True})");
    QTest::newRow("cut literal") << QByteArray(R"({"a":nul})");
    QTest::newRow("literal run on") << QByteArray(R"({"a":truex})");
    QTest::newRow("comment") << QByteArray("{/*x*/}");
    QTest::newRow("nested trailing comma") << QByteArray(R"({"a":[1,]})");
    QTest::newRow("nested mismatched bracket") << QByteArray(R"({"a":[1}})");
    QTest::newRow("nested object without name") << QByteArray(R"({"a":{1:2}})");
    QTest::newRow("nested missing comma") << QByteArray(R"({"a":[1 2]})");
    QTest::newRow("nested bad escape") << QByteArray(R"({"a":["\q"]})");
    // The same depth the accepting rows parse, but never closed; rejected with an error like any
    // other bad input.
    QTest::newRow("deep unclosed nesting") << QByteArray("{\"a\":" + QByteArray(100000, '['));
    QTest::newRow("deep nesting closed wrongly")
        << QByteArray("{\"a\":" + QByteArray(100000, '[') + QByteArray(100000, '}') + "}");
}

void TestJsonObjectText::reader_rejects()
{
    QFETCH(QByteArray, bytes);
    QString error;
    // Refused inputs give an empty optional and must always fill in the error.
    QVERIFY(!JsonObjectText::parse(bytes, &error));
    QVERIFY(!error.isEmpty());
}

// Accepted, and every member's raw value is exactly its text in the input.
void TestJsonObjectText::reader_accepts_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Each member's value exactly as its bytes stand in the input, white space inside it included.
    QTest::addColumn<QByteArrayList>("rawValues");
    // The expected toJson output; an empty one skips that comparison.
    QTest::addColumn<QByteArray>("compact");

    QTest::newRow("empty object") << QByteArray("{}") << QByteArrayList() << QByteArray("{}");
    // White space between the top-level tokens goes, while the space inside b's value is kept,
    // because values are written back raw.
    QTest::newRow("white space between tokens")
        << QByteArray(" \t\r\n{ \"a\" : 1 ,\n\"b\":[ 1 , {\"c\" : null} ] }\n")
        << QByteArrayList{"1", "[ 1 , {\"c\" : null} ]"}
        << QByteArray(R"({"a":1,"b":[ 1 , {"c" : null} ]})");
    // Numbers are not converted: 1e400, past double's range, and 12345678901234567890, past 64
    // bits, both come back as written.
    QTest::newRow("numbers as written")
        << QByteArray(R"({"a":1.0,"b":2.50,"c":-0,"d":12345678901234567890,"e":1E+2,"f":1e400})")
        << QByteArrayList{"1.0", "2.50", "-0", "12345678901234567890", "1E+2", "1e400"}
        << QByteArray(R"({"a":1.0,"b":2.50,"c":-0,"d":12345678901234567890,"e":1E+2,"f":1e400})");
    QTest::newRow("literals and escapes")
        << QByteArray(R"({"t":true,"f":false,"n":null,"s":"\u00E9\/\""})")
        << QByteArrayList{"true", "false", "null", R"("\u00E9\/\"")"}
        << QByteArray(R"({"t":true,"f":false,"n":null,"s":"\u00E9\/\""})");
    // The BOM is dropped on reading and is not written back.
    QTest::newRow("leading BOM dropped")
        << QByteArray("\xEF\xBB\xBF{\"a\":1}") << QByteArrayList{"1"} << QByteArray(R"({"a":1})");
    QTest::newRow("deep nesting") << QByteArray("{\"a\":" + nested(100000) + "}")
                                  << QByteArrayList{nested(100000)}
                                  << QByteArray("{\"a\":" + nested(100000) + "}");
    // Each '{' is replaced by {"k":, giving 50000 nested objects around a 0.
    QTest::newRow("deep objects") << QByteArray("{\"a\":" +
                                                QByteArray(50000, '{').replace("{", "{\"k\":") +
                                                "0" + QByteArray(50000, '}') + "}")
                                  << QByteArrayList{QByteArray(50000, '{').replace("{", "{\"k\":") +
                                                    "0" + QByteArray(50000, '}')}
                                  << QByteArray();
}

void TestJsonObjectText::reader_accepts()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArrayList, rawValues);
    QFETCH(QByteArray, compact);

    QString error;
    const std::optional<JsonObjectText> object = JsonObjectText::parse(bytes, &error);
    QVERIFY2(object, qPrintable(error));
    QByteArrayList found;
    for (const JsonObjectText::Member &member : object->members())
        found.append(member.rawValue);
    QCOMPARE(found, rawValues);
    if (!compact.isEmpty())
        QCOMPARE(object->toJson(), compact);
    // Whatever toJson writes must parse back to an equal object.
    QCOMPARE(JsonObjectText::parse(object->toJson()), object);
}

void TestJsonObjectText::reader_decodes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");

    // A raw U+FEFF inside a string is kept as a character, unlike the mark before the object.
    QTest::newRow("raw U+FEFF first")
        << QByteArray("{\"\xEF\xBB\xBFother.k\":\"\xEF\xBB\xBFX\"}")
        << units({0xFEFF, u'o', u't', u'h', u'e', u'r', u'.', u'k'}) << units({0xFEFF, u'X'});
    QTest::newRow("short escapes") << QByteArray(R"({"k":"\"\\\/\b\f\n\r\t"})")
                                   << QStringLiteral("k") << QStringLiteral("\"\\/\b\f\n\r\t");
    QTest::newRow("escaped NUL") << QByteArray(R"({"k":"a\u0000b"})") << QStringLiteral("k")
                                 << units({u'a', 0, u'b'});
    QTest::newRow("escaped pair") << QByteArray(R"({"k":"\uD83D\uDE00"})") << QStringLiteral("k")
                                  << QString::fromUtf8("\U0001F600");
    // Lone surrogates, and the reversed pair below, are read as single units, neither refused nor
    // replaced.
    QTest::newRow("lone high surrogate")
        << QByteArray(R"({"k":"\uD800x"})") << QStringLiteral("k") << units({0xD800, u'x'});
    QTest::newRow("lone low surrogate")
        << QByteArray(R"({"\udc00":""})") << units({0xDC00}) << QString();
    QTest::newRow("reversed pair")
        << QByteArray(R"({"k":"\uDE00\uD83D"})") << QStringLiteral("k") << units({0xDE00, 0xD83D});
    // One sequence of each length, 1 to 4 bytes, the last of them the highest code point.
    QTest::newRow("every UTF-8 length")
        << QByteArray("{\"k\":\"a\xC3\xA9\xE2\x80\xA8\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF\"}")
        << QStringLiteral("k") << QString::fromUtf8("a\u00e9\u2028\U0001F600\U0010FFFF");
}

void TestJsonObjectText::reader_decodes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QFETCH(QString, text);
    const std::optional<JsonObjectText> object = JsonObjectText::parse(bytes);
    QVERIFY(object);
    // Exactly one member, whose name and text are both decoded.
    QCOMPARE(object->members().size(), 1);
    QCOMPARE(object->members().first().name, name);
    QCOMPARE(object->members().first().text, std::optional<QString>(text));
}

void TestJsonObjectText::duplicates_lastIsReadAndWrittenEarlierOnesKept()
{
    std::optional<JsonObjectText> object =
        JsonObjectText::parse(R"({"k":"first","x":1,"k":"last","k2":2})");
    QVERIFY(object);
    // With a name given twice, find returns the last one.
    QCOMPARE(object->find(u"k")->text, std::optional<QString>(QStringLiteral("last")));
    object->setText(QStringLiteral("k"), QStringLiteral("new"));
    object->setText(QStringLiteral("fresh"), QStringLiteral("added"));
    // setText changed only the last "k", left the first in its place, and appended the new name at
    // the end.
    QCOMPARE(object->toJson(),
             QByteArray(R"({"k":"first","x":1,"k":"new","k2":2,"fresh":"added"})"));
    QVERIFY(!object->find(u"missing"));
}

void TestJsonObjectText::writer_escapesOnlyWhatMustBeEscaped()
{
    QString text = QStringLiteral("a\"b\\c/d\n\t\r\b\f");
    text += units({0x00, 0x1f, 0x7f, 0xFEFF, 0xD800, u'x', 0xDFFF});
    text += QString::fromUtf8("\u00e9\u2028\U0001F600");
    QCOMPARE(jsonStringToken(text),
             QByteArray("\"a\\\"b\\\\c/d\\n\\t\\r\\b\\f\\u0000\\u001f\x7f\\ufeff\\ud800x\\udfff"
                        "\xc3\xa9\xe2\x80\xa8\xf0\x9f\x98\x80\""));
}

// Long runs of plain ASCII are written in blocks: a unit to escape or to encode must come out
// right at every place in and around a block, not only in short texts.
void TestJsonObjectText::writer_escapesWhereverTheyFall_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("quote") << QStringLiteral("\"") << QByteArray("\\\"");
    QTest::newRow("backslash") << QStringLiteral("\\") << QByteArray("\\\\");
    QTest::newRow("line feed") << QStringLiteral("\n") << QByteArray("\\n");
    QTest::newRow("control") << units({0x01}) << QByteArray("\\u0001");
    // 0x7f is not a control under JSON's rule, so it is written as is.
    QTest::newRow("delete, raw") << units({0x7f}) << QByteArray("\x7f");
    QTest::newRow("two bytes") << units({0xe9}) << QByteArray("\xc3\xa9");
    QTest::newRow("byte-order mark") << units({0xFEFF}) << QByteArray("\\ufeff");
    QTest::newRow("lone surrogate") << units({0xD800}) << QByteArray("\\ud800");
    QTest::newRow("pair") << QString::fromUtf8("\U0001F600") << QByteArray("\xf0\x9f\x98\x80");
}

void TestJsonObjectText::writer_escapesWhereverTheyFall()
{
    QFETCH(QString, unit);
    QFETCH(QByteArray, written);
    // Every placement of the unit must give its exact token.
    for (const Placed &placed : placedEverywhere(unit, written))
        QVERIFY2(jsonStringToken(placed.text) == placed.token, placed.where.constData());
}

// The reader, too, takes plain ASCII in blocks and goes on from the first byte that is not.
void TestJsonObjectText::reader_decodesWhereverTheyFall_data()
{
    // The writer's rows again, so the reader is tried on every token the writer produced.
    writer_escapesWhereverTheyFall_data();
}

void TestJsonObjectText::reader_decodesWhereverTheyFall()
{
    QFETCH(QString, unit);
    QFETCH(QByteArray, written);
    for (const Placed &placed : placedEverywhere(unit, written)) {
        const std::optional<JsonObjectText> read =
            JsonObjectText::parse(QByteArray("{" + placed.token + ":" + placed.token + "}"));
        QVERIFY2(read && read->members().size() == 1, placed.where.constData());
        QVERIFY2(read->members().first().name == placed.text &&
                     read->members().first().text == placed.text,
                 placed.where.constData());
    }
}

void TestJsonObjectText::writer_roundTripsEveryUnit_data()
{
    QTest::addColumn<QString>("text");
    QString every;
    // char32_t so the loop ends; a char16_t would wrap to 0 after 0xFFFF. Running in order puts
    // high surrogates before highs and lows before lows, while 0xDBFF followed by 0xDC00 forms a
    // real pair.
    for (char32_t unit = 0; unit <= 0xFFFF; ++unit)
        every += QChar(char16_t(unit)); // lone surrogates included, in every order
    QTest::newRow("every UTF-16 unit") << every;
    QTest::newRow("U+FEFF first") << units({0xFEFF, u'a'});
    QTest::newRow("outside the BMP") << QString::fromUtf8("\U00010000\U0010FFFF");
}

void TestJsonObjectText::writer_roundTripsEveryUnit()
{
    QFETCH(QString, text);
    // A default-constructed object is empty; setText then adds the one member.
    JsonObjectText object;
    // The text serves as both name and value.
    object.setText(text, text);
    const std::optional<JsonObjectText> read = JsonObjectText::parse(object.toJson());
    QVERIFY(read);
    QCOMPARE(read->members().size(), 1);
    QCOMPARE(read->members().first().name, text);
    QCOMPARE(read->members().first().text, std::optional<QString>(text));
}

void TestJsonObjectText::array_elementsAsRead_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The sentinel "<refused>" marks rows that must fail to parse.
    QTest::addColumn<QList<QByteArray>>("raws"); // none when refused
    QTest::addColumn<QStringList>("texts");      // the decoded strings, in order

    const QList<QByteArray> refused{"<refused>"};
    QTest::newRow("empty") << QByteArray("[]") << QList<QByteArray>{} << QStringList{};
    QTest::newRow("white space") << QByteArray(" [ ] \n") << QList<QByteArray>{} << QStringList{};
    QTest::newRow("texts") << QByteArray(R"(["a","\u00e9\n"])")
                           << QList<QByteArray>{R"("a")", R"("\u00e9\n")"}
                           << QStringList{QStringLiteral("a"), QString::fromUtf8("\u00e9\n")};
    QTest::newRow("mixed, as written")
        << QByteArray(R"([ 1.50 , {"a":[]},null ,[[]]])")
        << QList<QByteArray>{"1.50", R"({"a":[]})", "null", "[[]]"} << QStringList{};
    QTest::newRow("an object") << QByteArray("{}") << refused << QStringList{};
    QTest::newRow("trailing comma") << QByteArray("[1,]") << refused << QStringList{};
    QTest::newRow("unclosed") << QByteArray("[1") << refused << QStringList{};
    QTest::newRow("after the array") << QByteArray("[1] 2") << refused << QStringList{};
    QTest::newRow("invalid UTF-8") << QByteArray("[\"\xC0\xAF\"]") << refused << QStringList{};
    // Unlike parse, parseJsonArray does not drop a leading byte-order mark.
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF[]") << refused << QStringList{};
}

void TestJsonObjectText::array_elementsAsRead()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QByteArray>, raws);
    QFETCH(QStringList, texts);
    const std::optional<QList<notes::JsonValueText>> elements = notes::parseJsonArray(bytes);
    // The sentinel row expects an empty optional.
    if (raws == QList<QByteArray>{"<refused>"}) {
        QVERIFY(!elements);
        return;
    }
    QVERIFY(elements);
    QList<QByteArray> readRaws;
    QStringList readTexts;
    for (const notes::JsonValueText &element : *elements) {
        readRaws.append(element.raw);
        // Only string elements carry text, so the mixed row yields no texts at all.
        if (element.text)
            readTexts.append(*element.text);
    }
    QCOMPARE(readRaws, raws);
    QCOMPARE(readTexts, texts);
}

void TestJsonObjectText::setRawAndRemove_keepTheOtherMembersInPlace()
{
    std::optional<JsonObjectText> object =
        JsonObjectText::parse(R"({"a":1,"b":"x","a":2,"c":true})");
    QVERIFY(object);
    // A raw value replaces b's string in place, and a new name goes at the end.
    object->setRaw(QStringLiteral("b"), "[3]");
    object->setRaw(QStringLiteral("d"), "{}");
    // A raw value that is not a string leaves the member with no text.
    QCOMPARE(object->find(u"b")->text, std::nullopt);
    // Both members named "a" go, and the others keep their order, as toJson shows.
    object->remove(u"a");
    QCOMPARE(object->toJson(), QByteArray(R"({"b":[3],"c":true,"d":{}})"));
}

QTEST_GUILESS_MAIN(TestJsonObjectText)
#include "tst_jsonobjecttext.moc"
