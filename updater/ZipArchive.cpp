/*
 * Parses a ZIP file from its end. readDirectory finds the end-of-central-directory record, follows
 * a ZIP64 locator when one is present, and turns each central directory entry into an Entry. open
 * must succeed before read, because read relies on m_file being open and on those Entry fields.
 * read skips the entry's local header, copies stored data or inflates raw deflate data in 64 KiB
 * pieces, and counts the bytes and the CRC-32 of each piece it hands to the sink.
 */
#include "ZipArchive.h"

#include <QtEndian>

#include <functional>
#include <zlib.h>

namespace {

// Record signatures, compared with the first four bytes of a record read as a little-endian 32-bit
// value.
constexpr quint32 EndOfDirectory = 0x06054b50;
constexpr quint32 Zip64EndLocator = 0x07064b50;
constexpr quint32 Zip64End = 0x06064b50;
constexpr quint32 DirectoryEntry = 0x02014b50;
constexpr quint32 LocalHeader = 0x04034b50;
constexpr quint16 Utf8Names = 0x0800;
constexpr quint16 Encrypted = 0x0001;
constexpr qint64 ChunkSize = 64 * 1024;

quint16 u16(const char* p) {
    return qFromLittleEndian<quint16>(p);
}
quint32 u32(const char* p) {
    return qFromLittleEndian<quint32>(p);
}
quint64 u64(const char* p) {
    return qFromLittleEndian<quint64>(p);
}

// The bytes at an offset of the file; fewer when the file ends first.
QByteArray readAt(QFile& file, qint64 offset, qint64 count) {
    if (!file.seek(offset))
        return {};
    return file.read(count);
}

} // namespace

QString FromCp866(const QByteArray& bytes) {
    // 0x80..0xFF: Cyrillic letters, box drawing, Ё/ё and a few signs.
    static const char16_t high[128] = {
        0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B,
        0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
        0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433,
        0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
        0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
        0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
        0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
        0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
        0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B,
        0x044C, 0x044D, 0x044E, 0x044F, 0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
        0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0};
    QString text;
    text.reserve(bytes.size());
    // Bytes below 0x80 map to the same code point. Each higher byte is looked up in the table at
    // its offset above 0x80, so every byte yields exactly one character.
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        text += b < 0x80 ? QChar(b) : QChar(high[b - 0x80]);
    }
    return text;
}

QFile::Permissions ZipArchive::Entry::permissions() const {
    QFile::Permissions p;
    const std::pair<quint32, QFile::Permission> bits[] = {
        {0400, QFile::ReadOwner}, {0200, QFile::WriteOwner}, {0100, QFile::ExeOwner},
        {0040, QFile::ReadGroup}, {0020, QFile::WriteGroup}, {0010, QFile::ExeGroup},
        {0004, QFile::ReadOther}, {0002, QFile::WriteOther}, {0001, QFile::ExeOther}};
    for (const auto& [bit, permission] : bits) {
        if (unixMode & bit)
            p |= permission;
    }
    // Qt's User bits, which describe the current user, are set to match the owner bits. For
    // example, mode 0100755 gives owner read, write and execute plus all three User bits, and read
    // and execute for group and others.
    if (p & QFile::ReadOwner)
        p |= QFile::ReadUser;
    if (p & QFile::WriteOwner)
        p |= QFile::WriteUser;
    if (p & QFile::ExeOwner)
        p |= QFile::ExeUser;
    return p;
}

bool ZipArchive::open() {
    m_entries.clear();
    if (!m_file.open(QIODevice::ReadOnly))
        return false;
    if (readDirectory())
        return true;
    // A directory that fails partway may already have appended some entries, so the list is
    // emptied again and entries() never shows a half-read archive.
    m_entries.clear();
    return false;
}

bool ZipArchive::readDirectory() {
    // The end record sits within the last 64 KiB and 22 bytes (its comment is at most 65535 bytes).
    const qint64 size = m_file.size();
    // A file shorter than 65557 bytes is read whole. The scan starts 22 bytes before the tail's
    // end and moves backward, so the record nearest the file's end wins. A file under 22 bytes
    // never enters the loop, and the archive is rejected.
    const qint64 tailStart = std::max<qint64>(0, size - (65535 + 22));
    const QByteArray tail = readAt(m_file, tailStart, size - tailStart);
    qint64 end = -1;
    for (qint64 i = tail.size() - 22; i >= 0; --i) {
        if (u32(tail.constData() + i) == EndOfDirectory) {
            end = i;
            break;
        }
    }
    if (end < 0)
        return false;
    const char* e = tail.constData() + end;
    quint64 count = u16(e + 10);
    quint64 directorySize = u32(e + 12);
    quint64 directoryOffset = u32(e + 16);
    // A ZIP64 archive keeps the real figures in its own end record, named by a locator just before.
    if (end >= 20 && u32(e - 20) == Zip64EndLocator) {
        // The locator holds the ZIP64 end record's offset at its byte 8. That record's count,
        // directory size and directory offset sit at bytes 32, 40 and 48 of its first 56 bytes.
        const QByteArray z = readAt(m_file, qint64(u64(e - 20 + 8)), 56);
        if (z.size() < 56 || u32(z.constData()) != Zip64End)
            return false;
        count = u64(z.constData() + 32);
        directorySize = u64(z.constData() + 40);
        directoryOffset = u64(z.constData() + 48);
    }
    // The directory must lie wholly inside the file and must be read in full, so a truncated
    // archive is rejected here.
    if (directoryOffset + directorySize > quint64(size))
        return false;
    const QByteArray directory = readAt(m_file, qint64(directoryOffset), qint64(directorySize));
    if (quint64(directory.size()) != directorySize)
        return false;

    qint64 at = 0;
    for (quint64 n = 0; n < count; ++n) {
        // Each central directory entry is a 46-byte fixed part followed by its name, extra field
        // and comment, whose lengths are stored at offsets 28, 30 and 32.
        if (at + 46 > directory.size() || u32(directory.constData() + at) != DirectoryEntry)
            return false;
        const char* d = directory.constData() + at;
        const quint16 madeBy = u16(d + 4);
        const quint16 flags = u16(d + 8);
        Entry entry;
        entry.method = u16(d + 10);
        entry.crc = u32(d + 16);
        entry.compressedSize = u32(d + 20);
        entry.size = u32(d + 24);
        const quint16 nameLength = u16(d + 28);
        const quint16 extraLength = u16(d + 30);
        const quint16 commentLength = u16(d + 32);
        const quint32 external = u32(d + 38);
        entry.localHeaderOffset = u32(d + 42);
        if (at + 46 + nameLength + extraLength + commentLength > directory.size())
            return false;
        const QByteArray rawName = directory.mid(at + 46, nameLength);
        entry.name = flags & Utf8Names ? QString::fromUtf8(rawName) : FromCp866(rawName);
        // Packers on Unix keep the file's mode in the upper half of the external attributes.
        if ((madeBy >> 8) == 3)
            entry.unixMode = external >> 16;
        // A single encrypted entry makes open fail for the whole archive.
        if (flags & Encrypted)
            return false;
        // The ZIP64 extra field holds the figures that did not fit, in this order.
        const char* extra = d + 46 + nameLength;
        // Each extra field block is a 2-byte id and a 2-byte length followed by that many bytes. A
        // block that claims more than the field holds rejects the archive.
        for (qint64 x = 0; x + 4 <= extraLength;) {
            const quint16 id = u16(extra + x);
            const quint16 length = u16(extra + x + 2);
            if (x + 4 + length > extraLength)
                return false;
            if (id == 0x0001) {
                const char* f = extra + x + 4;
                qint64 left = length;
                // take replaces a value only when it holds the 0xFFFFFFFF marker, and then
                // consumes the next 8 bytes. For example, when only compressedSize is marked, the
                // block's first 8 bytes go to compressedSize.
                auto take = [&](quint64& value) {
                    if (value != 0xFFFFFFFFu)
                        return true;
                    if (left < 8)
                        return false;
                    value = u64(f);
                    f += 8;
                    left -= 8;
                    return true;
                };
                if (!take(entry.size) || !take(entry.compressedSize) || !take(entry.localHeaderOffset))
                    return false;
            }
            x += 4 + length;
        }
        m_entries.append(entry);
        at += 46 + nameLength + extraLength + commentLength;
    }
    return true;
}

bool ZipArchive::read(const Entry& entry, const std::function<bool(const char*, qint64)>& sink) {
    if (entry.method != 0 && entry.method != 8)
        return false;
    // The local header has 30 fixed bytes, with its own name and extra lengths at offsets 26 and
    // 28. These can differ from the central directory's lengths, so the data start is computed
    // from the local header.
    const QByteArray local = readAt(m_file, qint64(entry.localHeaderOffset), 30);
    if (local.size() < 30 || u32(local.constData()) != LocalHeader)
        return false;
    const qint64 dataStart =
        qint64(entry.localHeaderOffset) + 30 + u16(local.constData() + 26) + u16(local.constData() + 28);
    if (!m_file.seek(dataStart) || quint64(dataStart) + entry.compressedSize > quint64(m_file.size()))
        return false;

    uLong crc = crc32(0, nullptr, 0);
    quint64 written = 0;
    quint64 left = entry.compressedSize;
    auto pass = [&](const char* data, qint64 count) {
        written += quint64(count);
        // The running total is checked against the declared size before the sink sees the bytes.
        // An entry that inflates past its size is therefore stopped without handing on the excess.
        if (written > entry.size)
            return false;
        crc = crc32(crc, reinterpret_cast<const Bytef*>(data), uInt(count));
        return sink(data, count);
    };

    if (entry.method == 0) {
        QByteArray chunk;
        while (left > 0) {
            chunk = m_file.read(qint64(std::min<quint64>(left, ChunkSize)));
            if (chunk.isEmpty() || !pass(chunk.constData(), chunk.size()))
                return false;
            left -= quint64(chunk.size());
        }
    } else {
        z_stream z{};
        // Raw deflate data: no zlib header.
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
            return false;
        // The guard's destructor calls inflateEnd on every return from this block, including the
        // early failures.
        struct End {
            z_stream& z;
            ~End() { inflateEnd(&z); }
        } end{z};
        QByteArray in;
        QByteArray out(ChunkSize, Qt::Uninitialized);
        int status = Z_OK;
        while (status != Z_STREAM_END) {
            if (z.avail_in == 0) {
                // Running out of input before Z_STREAM_END means the deflate stream was cut short,
                // and the read fails.
                if (left == 0)
                    return false;
                in = m_file.read(qint64(std::min<quint64>(left, ChunkSize)));
                if (in.isEmpty())
                    return false;
                left -= quint64(in.size());
                z.next_in = reinterpret_cast<Bytef*>(in.data());
                z.avail_in = uInt(in.size());
            }
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = uInt(out.size());
            status = inflate(&z, Z_NO_FLUSH);
            if (status != Z_OK && status != Z_STREAM_END)
                return false;
            const qint64 produced = out.size() - qint64(z.avail_out);
            if (produced > 0 && !pass(out.constData(), produced))
                return false;
        }
    }
    // Both checks apply to stored and deflated data alike. For example, a stored entry whose
    // compressed size is below its declared size ends short here and fails.
    return written == entry.size && crc == entry.crc;
}
