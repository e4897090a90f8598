#pragma once

#include <QByteArray>
#include <QStringView>

namespace notes {

// The writing half of the program's JSON text: every string token it writes, and
// JsonObjectText::toJson, whose members are defined in JsonObjectWriter.cpp beside it. Reading
// is JsonObjectText::parse's.

// A JSON string token for the text: quotation mark, backslash and control characters escaped,
// and U+FEFF and lone surrogates as \u escapes so that they come back as they were; every other
// character as UTF-8.
QByteArray jsonStringToken(QStringView text);

} // namespace notes
