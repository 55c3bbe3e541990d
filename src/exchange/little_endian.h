#pragma once
// Little-endian integers appended to or patched into byte arrays: the byte
// order of the compound file and of the BIFF records in it.

#include <QByteArray>
#include <bit>
#include <cstdint>

namespace little_endian {

inline void appendU8(QByteArray& out, std::uint8_t value) { out.append(static_cast<char>(value)); }

inline void appendU16(QByteArray& out, std::uint16_t value)
{
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>(value >> 8));
}

inline void appendU32(QByteArray& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8) out.append(static_cast<char>((value >> shift) & 0xFF));
}

// An IEEE 754 double, as BIFF number cells hold it.
inline void appendDouble(QByteArray& out, double value)
{
    const auto bits = std::bit_cast<std::uint64_t>(value);
    for (int shift = 0; shift < 64; shift += 8) out.append(static_cast<char>((bits >> shift) & 0xFF));
}

inline void putU16(QByteArray& out, qsizetype at, std::uint16_t value)
{
    out[at] = static_cast<char>(value & 0xFF);
    out[at + 1] = static_cast<char>(value >> 8);
}

inline void putU32(QByteArray& out, qsizetype at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace little_endian
