#include "md5Hash.h"

#include <QCryptographicHash>
#include <array>

namespace {

// For every 16-bit value: the two digits of its low byte followed by the two of its high byte,
// so a digest read as little-endian words turns into text with one lookup per two bytes.
using HexTable = std::array<std::array<char16_t, 4>, 65536>;

const HexTable& hexTable() {
    static const HexTable table = [] {
        static constexpr char16_t digits[] = u"0123456789ABCDEF";
        HexTable t{};
        for (unsigned v = 0; v < 65536; ++v) {
            const unsigned lo = v & 0xFF, hi = v >> 8;
            t[v] = {digits[lo >> 4], digits[lo & 0xF], digits[hi >> 4], digits[hi & 0xF]};
        }
        return t;
    }();
    return table;
}

} // namespace

QString MD5Hex(const QByteArray& bytes) {
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
    const auto* d = reinterpret_cast<const unsigned char*>(digest.constData());
    const HexTable& table = hexTable();
    QString out(32, Qt::Uninitialized);
    auto* dst = reinterpret_cast<char16_t*>(out.data());
    for (int i = 0; i < 16; i += 2) {
        const auto& entry = table[d[i] | (d[i + 1] << 8)];
        std::copy(entry.begin(), entry.end(), dst + i * 2);
    }
    return out;
}
