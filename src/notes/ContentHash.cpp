#include "notes/ContentHash.h"

#include <QHashFunctions>

#include <array>

namespace notes {

namespace {
// Two independent 64-bit hashes: 128 bits are plenty to tell one content from another, and
// qHash runs at memory speed, so hashing a save of several megabytes costs next to nothing.
constexpr size_t kFirstSeed = 0x766f712d70726f6aULL;
constexpr size_t kSecondSeed = 0x6a6f72702d716f76ULL;
} // namespace

QByteArray contentHash(QByteArrayView bytes)
{
    const std::array<quint64, 2> parts{quint64(qHash(bytes, kFirstSeed)),
                                       quint64(qHash(bytes, kSecondSeed))};
    return QByteArray(reinterpret_cast<const char *>(parts.data()), sizeof(parts));
}

} // namespace notes
