#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace notes {

// A 128-bit fingerprint of a file's bytes, or of a part of them, to tell within one run whether
// what is read now is what was read or written before. Not a checksum kept anywhere: it is only
// ever compared with one made by this same process.
QByteArray contentHash(QByteArrayView bytes);

} // namespace notes
