/*
 * Builds a compound file image in memory in one pass. planLayout numbers the sectors: the stream
 * sectors from 0, then one directory sector, then the FAT sectors and any DIFAT sectors. header,
 * directoryEntry, fatSectors and difatSectors each write their part from that one Layout.
 * BuildCompoundFile appends the parts in sector order after the 512-byte header, so sector s
 * starts at byte 512 * (s + 1). There is no mini stream or mini FAT; the stream is padded to at
 * least the cutoff instead.
 */
#include "exchange/compound_file.h"

#include "exchange/little_endian.h"

#include <algorithm>
#include <cstdint>

using namespace little_endian;

namespace {

constexpr int kSectorSize = 512;
constexpr int kHeaderDifatEntries = 109;
constexpr int kIdsPerSector = kSectorSize / 4;         // FAT entries in one sector
constexpr int kIdsPerDifatSector = kIdsPerSector - 1;  // the last one links the next DIFAT sector
constexpr std::uint32_t kFreeSect = 0xFFFFFFFF;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFatSect = 0xFFFFFFFD;
constexpr std::uint32_t kDifSect = 0xFFFFFFFC;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;

enum EntryType : std::uint8_t { kEmpty = 0, kStream = 2, kRoot = 5 };

// Writes one 128-byte directory entry: the name as UTF-16 padded with zeros to 64 bytes, then
// type, colour, siblings, child, CLSID, times, start sector and size. The name is cut to 31
// characters so that it and its terminator fit the 64 bytes. The length field counts that
// terminator, so "Root Entry" gives (10 + 1) * 2 = 22. Empty entries fill the directory sector's
// unused slots.
QByteArray directoryEntry(const QString& name, EntryType type, std::uint32_t child, std::uint32_t start,
                          std::uint32_t size)
{
    QByteArray entry;
    const QString cut = name.left(31);
    for (QChar c : cut) appendU16(entry, c.unicode());
    entry.append(64 - entry.size(), '\0');
    appendU16(entry, type == kEmpty ? 0 : static_cast<std::uint16_t>((cut.size() + 1) * 2));
    appendU8(entry, type);
    appendU8(entry, type == kEmpty ? 0 : 1);  // colour: black
    appendU32(entry, kNoStream);              // left sibling
    appendU32(entry, kNoStream);              // right sibling
    appendU32(entry, child);
    entry.append(16, '\0');  // CLSID
    appendU32(entry, 0);     // state bits
    entry.append(16, '\0');  // creation and modification times
    appendU32(entry, start);
    appendU32(entry, size);
    appendU32(entry, 0);  // high part of the size (version 3)
    return entry;
}

struct Layout {
    int streamSectors = 0;
    int directorySector = 0;
    int firstFatSector = 0;
    int fatSectors = 0;
    int firstDifatSector = 0;
    int difatSectors = 0;
    int totalSectors = 0;
};

// Finds the smallest FAT that maps every sector, including its own sectors and the DIFAT's; adding
// FAT sectors can add DIFAT sectors, hence the loop. For 8 stream sectors, one FAT sector gives 8
// + 1 + 1 + 0 = 10 sectors, within its 128 entries.
Layout planLayout(int streamSectors)
{
    Layout l;
    l.streamSectors = streamSectors;
    l.directorySector = streamSectors;
    for (l.fatSectors = 1;; ++l.fatSectors) {
        const int beyondHeader = std::max(0, l.fatSectors - kHeaderDifatEntries);
        // Only FAT sectors beyond the 109 listed in the header need DIFAT sectors, at 127 to a
        // sector, rounded up: 110 FAT sectors need one DIFAT sector.
        l.difatSectors = (beyondHeader + kIdsPerDifatSector - 1) / kIdsPerDifatSector;
        l.totalSectors = streamSectors + 1 + l.fatSectors + l.difatSectors;
        if (l.fatSectors * kIdsPerSector >= l.totalSectors) break;
    }
    l.firstFatSector = l.directorySector + 1;
    l.firstDifatSector = l.firstFatSector + l.fatSectors;
    return l;
}

QByteArray header(const Layout& l)
{
    QByteArray h;
    h.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    h.append(16, '\0');    // CLSID
    appendU16(h, 0x003E);  // minor version
    appendU16(h, 0x0003);  // major version 3: 512-byte sectors
    appendU16(h, 0xFFFE);  // byte order mark
    appendU16(h, 9);       // sector size 2^9
    appendU16(h, 6);       // mini sector size 2^6
    h.append(6, '\0');
    appendU32(h, 0);  // directory sectors (always 0 in version 3)
    appendU32(h, static_cast<std::uint32_t>(l.fatSectors));
    appendU32(h, static_cast<std::uint32_t>(l.directorySector));
    appendU32(h, 0);  // transaction signature
    appendU32(h, kCompoundMiniStreamCutoff);
    appendU32(h, kEndOfChain);  // no mini FAT
    appendU32(h, 0);
    appendU32(h, l.difatSectors > 0 ? static_cast<std::uint32_t>(l.firstDifatSector) : kEndOfChain);
    appendU32(h, static_cast<std::uint32_t>(l.difatSectors));
    // The header lists the first 109 FAT sectors; its unused slots are marked free.
    for (int i = 0; i < kHeaderDifatEntries; ++i)
        appendU32(h, i < l.fatSectors ? static_cast<std::uint32_t>(l.firstFatSector + i) : kFreeSect);
    return h;
}

QByteArray fatSectors(const Layout& l)
{
    QByteArray fat;
    // Covers every entry of every FAT sector, so entries past the last used sector are written as
    // free.
    for (int s = 0; s < l.fatSectors * kIdsPerSector; ++s) {
        std::uint32_t next = kFreeSect;
        // The stream is one chain through consecutive sectors, and its last sector ends the chain.
        if (s < l.streamSectors)
            next = s + 1 < l.streamSectors ? static_cast<std::uint32_t>(s + 1) : kEndOfChain;
        else if (s == l.directorySector)
            next = kEndOfChain;
        else if (s >= l.firstFatSector && s < l.firstFatSector + l.fatSectors)
            next = kFatSect;
        else if (s >= l.firstDifatSector && s < l.firstDifatSector + l.difatSectors)
            next = kDifSect;
        appendU32(fat, next);
    }
    return fat;
}

QByteArray difatSectors(const Layout& l)
{
    QByteArray difat;
    int fatIndex = kHeaderDifatEntries;
    for (int d = 0; d < l.difatSectors; ++d) {
        for (int i = 0; i < kIdsPerDifatSector; ++i, ++fatIndex)
            appendU32(difat,
                      fatIndex < l.fatSectors ? static_cast<std::uint32_t>(l.firstFatSector + fatIndex) : kFreeSect);
        // The last four bytes of each DIFAT sector link the next one, or end the chain.
        appendU32(difat, d + 1 < l.difatSectors ? static_cast<std::uint32_t>(l.firstDifatSector + d + 1) : kEndOfChain);
    }
    return difat;
}

}  // namespace

QByteArray BuildCompoundFile(const QString& streamName, const QByteArray& stream)
{
    // The directory declares the padded size rather than the stream's own: a 1000-byte stream is
    // declared as 4096 bytes in 8 sectors, the rest zeros.
    const auto declaredSize = std::max<qsizetype>(stream.size(), kCompoundMiniStreamCutoff);
    const auto streamSectors = static_cast<int>((declaredSize + kSectorSize - 1) / kSectorSize);
    const Layout l = planLayout(streamSectors);

    QByteArray file = header(l);
    file.reserve(kSectorSize * (l.totalSectors + 1));
    file += stream;
    // Pads with zeros up to the end of the last stream sector, where the directory sector begins.
    file.append(kSectorSize * (1 + streamSectors) - file.size(), '\0');

    file += directoryEntry(QStringLiteral("Root Entry"), kRoot, 1, kEndOfChain, 0);
    file += directoryEntry(streamName, kStream, kNoStream, 0, static_cast<std::uint32_t>(declaredSize));
    file += directoryEntry({}, kEmpty, kNoStream, 0, 0);
    file += directoryEntry({}, kEmpty, kNoStream, 0, 0);

    file += fatSectors(l);
    file += difatSectors(l);
    return file;
}
