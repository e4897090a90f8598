#pragma once

#include <QString>

// What the saving loop of tst_store_helper writes, shared with the test that kills it.
namespace storehelper {

inline const QString kLoopKey = QStringLiteral("K");

// The n-th text: its number first, then `filler` letters, so that a rewrite takes a while.
inline QString loopText(qint64 n, int filler)
{
    return QString::number(n) + u' ' + QString(filler, QChar(u'a' + char16_t(n % 26)));
}

// The number a loop text starts with; 0 for any other text.
inline qint64 loopNumber(const QString &text)
{
    return text.section(u' ', 0, 0).toLongLong();
}

} // namespace storehelper
