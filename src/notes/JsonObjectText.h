#pragma once

#include "notes/JsonObjectWriter.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <optional>

namespace notes {

// One JSON object held as the text it was read as, member by member in file order, so that it
// can be written back with every member the program did not change byte for byte. Duplicate
// names are kept: a look-up finds the last of them, as most JSON readers would.
class JsonObjectText {
public:
    struct Member {
        QByteArray rawName; // the name's string token exactly as in the file, quotes included
        // The value's bytes exactly as in the file; empty for an object read into members, and
        // for a text inside one (both are then written from what was read).
        QByteArray rawValue;
        QString name;                // decoded; a lone surrogate escape stays a lone surrogate
        std::optional<QString> text; // decoded, when the value is a string
        // Its members, when the value is an object that was asked to be read (parse's `depth`);
        // it is then written back from them, compactly, its texts escaped afresh.
        std::shared_ptr<const JsonObjectText> object;

        // The value as JSON text: as read, or made from `object`.
        QByteArray valueJson() const;

        friend bool operator==(const Member &a, const Member &b)
        {
            return a.rawName == b.rawName && a.valueJson() == b.valueJson() && a.name == b.name &&
                   a.text == b.text;
        }
    };

    // Exactly one RFC 8259 object and nothing else: strict UTF-8, only the standard escapes,
    // numbers and white space as the grammar has them. A leading UTF-8 byte-order mark is
    // allowed and dropped. Nothing, with the reason in `error`, for anything else. Objects
    // `depth` levels down are read into members of their own as well (Member::object), in the
    // same one pass over the text; deeper ones are checked and kept as text. Such objects are
    // written back compactly, and the texts directly in them escaped afresh.
    //
    // With TextTokens::Dropped, the texts directly in this object are held as those of an object
    // read at `depth` are: decoded alone, and escaped afresh when written back.
    enum class TextTokens { Kept, Dropped };
    static std::optional<JsonObjectText> parse(QByteArrayView bytes, QString *error = nullptr,
                                               int depth = 0,
                                               TextTokens textTokens = TextTokens::Kept);

    // Compact: no white space between the object's own tokens; each member's raw text as it is.
    // (Written by the writer unit, JsonObjectWriter.)
    QByteArray toJson() const;

    const QList<Member> &members() const { return m_members; }
    bool isEmpty() const { return m_members.isEmpty(); }

    // The last member of that name, or null.
    const Member *find(QStringView name) const;
    // The first name that stands more than once, among `names` alone when they are given; null
    // when none does.
    std::optional<QString> firstDuplicate(const QStringList &names = {}) const;

    // Gives the last member of that name this text as its value, keeping its place and the name
    // as it was spelled (and its value as it was spelled, when it holds this text already);
    // appends a member when there is none.
    void setText(const QString &name, const QString &text);

    // Gives the last member of that name this value, already JSON text of an array, object,
    // number or literal (the caller vouches for it; texts go through setText), keeping its
    // place; appends a member when there is none.
    void setRaw(const QString &name, const QByteArray &rawValue);
    // Removes every member of that name.
    void remove(QStringView name);

    // Appends a member whose value is already JSON text (the caller vouches for it).
    void appendRaw(const QString &name, const QByteArray &rawValue);
    void appendMember(Member member);

    friend bool operator==(const JsonObjectText &, const JsonObjectText &) = default;

private:
    QList<Member> m_members;
};

// One element of a JSON array as the text it was read as, decoded when it is a string.
struct JsonValueText {
    QByteArray raw;
    std::optional<QString> text;

    friend bool operator==(const JsonValueText &, const JsonValueText &) = default;
};

// Exactly one RFC 8259 array and nothing else, by the same rules as JsonObjectText::parse (a
// byte-order mark is not allowed here: an array is always a value inside a file); its elements in
// order. Nothing, with the reason in `error`, for anything else.
std::optional<QList<JsonValueText>> parseJsonArray(QByteArrayView bytes, QString *error = nullptr);

} // namespace notes
