/*
 * TVersionInfo reads version data from an executable, by default the running program. It loads the
 * data once, on the first query, and caches the block and the language and code-page key. On
 * Windows it uses the system's version API; elsewhere it finds a block framed by two markers in
 * the file and splits it into path, length and value records. GetLocalValue builds a
 * "\StringFileInfo\<key>\<name>" path and asks GetValue, which returns a view into the cached
 * block. Load throws EDomarixError on a missing or malformed block, and SetFileName clears the
 * cache so the next query loads anew.
 */
#include "VersionInfo.h"

#include "Errors.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

const char* const SizeError = "Error in detecting VersionInfo size!";
const char* const ReadError = "Error in detecting VersionInfo!";

#ifndef Q_OS_WIN

// The block's frame, spelled backwards here so that this reader's own copy of the markers is never
// mistaken for the block itself when it scans an executable.
QByteArray unreversed(const char* reversed) {
    // Reverses the bytes once, when the marker is first needed.
    QByteArray marker(reversed);
    std::reverse(marker.begin(), marker.end());
    return marker;
}

const QByteArray& beginMarker() {
    static const QByteArray marker = unreversed("\x01"
                                                "NIGEB-OFNINOISREV-XMD\x7f");
    return marker;
}

const QByteArray& endMarker() {
    static const QByteArray marker = unreversed("\x01"
                                                "DNE-OFNINOISREV-XMD\x7f");
    return marker;
}

// The block between the markers: records "path" NUL, four hexadecimal digits of the value's length,
// the value's bytes.
struct BlockRecord {
    QByteArrayView path;
    QByteArrayView value;
};

// Splits the block into its records; false when it is malformed.
bool parseBlock(QByteArrayView block, QList<BlockRecord>* records) {
    // For the bytes "A", NUL, "0003", "xyz" the record is {A, xyz}, and pos advances by 9. A NUL
    // at pos (an empty path) or fewer than four bytes after the NUL fails the block. An empty
    // block gives no records and true.
    qsizetype pos = 0;
    while (pos < block.size()) {
        const qsizetype nul = block.indexOf('\0', pos);
        if (nul <= pos || nul + 5 > block.size())
            return false;
        bool ok = false;
        // Four hexadecimal digits limit a value to 65535 bytes. A signed text such as "-001"
        // parses, and the length check then rejects it.
        const int length = block.sliced(nul + 1, 4).toByteArray().toInt(&ok, 16);
        if (!ok || length < 0 || nul + 5 + length > block.size())
            return false;
        records->append({block.sliced(pos, nul - pos), block.sliced(nul + 5, length)});
        pos = nul + 5 + length;
    }
    return true;
}

#endif

} // namespace

// The version data is read from the running program unless SetFileName picks another file.
TVersionInfo::TVersionInfo(QObject* owner)
    : QObject(owner), FFileName(QCoreApplication::applicationFilePath()) {
    setObjectName(QStringLiteral("VersionInfo"));
}

// The cached block and key are cleared, so the next query reads the new file.
void TVersionInfo::SetFileName(const QString& fileName) {
    FFileName = fileName;
    FVersionInfo.clear();
    FLangCharSet.clear();
    FLoaded = false;
}

#ifdef Q_OS_WIN

void TVersionInfo::Load() const {
    if (FLoaded)
        return;
    const std::wstring path = FFileName.toStdWString();
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    if (size == 0)
        throw EDomarixError(QString::fromLatin1(SizeError));
    QByteArray block(qsizetype(size), '\0');
    if (!GetFileVersionInfoW(path.c_str(), 0, size, block.data()))
        throw EDomarixError(QString::fromLatin1(ReadError));
    // FLoaded is set before GetValue because GetValue calls Load; otherwise the call would
    // recurse. When the lookup fails, both are reset before the throw.
    FVersionInfo = block;
    FLoaded = true;
    QByteArrayView translation;
    if (!GetValue(QStringLiteral("\\VarFileInfo\\Translation"), translation) || translation.size() < 4) {
        FVersionInfo.clear();
        FLoaded = false;
        throw EDomarixError(QString::fromLatin1(ReadError));
    }
    const auto* words = reinterpret_cast<const WORD*>(translation.data());
    // The two words of Translation become eight hexadecimal digits; for example 0x1234 and 0x00ab
    // give "123400ab".
    FLangCharSet =
        QStringLiteral("%1%2").arg(words[0], 4, 16, QLatin1Char('0')).arg(words[1], 4, 16, QLatin1Char('0'));
}

bool TVersionInfo::GetValue(const QString& valueName, QByteArrayView& buffer) const {
    Load();
    void* value = nullptr;
    UINT length = 0;
    const std::wstring path = valueName.toStdWString();
    if (!VerQueryValueW(FVersionInfo.constData(), path.c_str(), &value, &length) || !value)
        return false;
    // String values are counted in characters, binary values in bytes.
    const bool text = valueName.startsWith(QLatin1String("\\StringFileInfo\\"), Qt::CaseInsensitive);
    buffer = QByteArrayView(static_cast<const char*>(value), qsizetype(length) * (text ? 2 : 1));
    return true;
}

QString TVersionInfo::GetLocalValue(const QString& valueName) const {
    QByteArrayView buffer;
    if (!GetValue(QStringLiteral("\\StringFileInfo\\") + LangCharSet() + u'\\' + valueName, buffer))
        return {};
    QString text =
        QString::fromWCharArray(reinterpret_cast<const wchar_t*>(buffer.data()), buffer.size() / 2);
    // The text is cut at the first NUL, so a terminator counted in the length does not reach the
    // caller.
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

#else

void TVersionInfo::Load() const {
    if (FLoaded)
        return;
    // The file is mapped rather than read: the block lies near the front of an executable, and the
    // search touches only the pages before it (a build with debug information is tens of megabytes).
    QFile file(FFileName);
    QByteArray content; // the file's bytes when it cannot be mapped
    QByteArrayView view;
    if (file.open(QIODevice::ReadOnly)) {
        // An empty file is read rather than mapped. A file that cannot be opened leaves the view
        // empty, and the marker search then fails with SizeError.
        if (const uchar* mapped = file.size() > 0 ? file.map(0, file.size()) : nullptr) {
            view = QByteArrayView(reinterpret_cast<const char*>(mapped), file.size());
        } else {
            content = file.readAll();
            view = content;
        }
    }
    const qsizetype begin = view.indexOf(beginMarker());
    // The end marker is searched for only after the begin marker, so an end marker placed earlier
    // is ignored.
    const qsizetype end = begin < 0 ? -1 : view.indexOf(endMarker(), begin + beginMarker().size());
    if (end < 0)
        throw EDomarixError(QString::fromLatin1(SizeError));
    const qsizetype first = begin + beginMarker().size();
    // The block is copied because the view points into the mapping or into `content`, and both end
    // when Load returns.
    const QByteArray block = view.sliced(first, end - first).toByteArray();
    if (block.isEmpty())
        throw EDomarixError(QString::fromLatin1(SizeError));

    QList<BlockRecord> records;
    if (!parseBlock(block, &records))
        throw EDomarixError(QString::fromLatin1(ReadError));
    const auto translation = std::find_if(records.cbegin(), records.cend(), [](const BlockRecord& r) {
        return r.path == QByteArrayView("\\VarFileInfo\\Translation");
    });
    if (translation == records.cend() || translation->value.size() < 4)
        throw EDomarixError(QString::fromLatin1(ReadError));
    // The bytes are read as little-endian: 34 12 ab 00 give language 0x1234 and code page 0x00ab.
    const auto byte = [&](int i) { return uint(uchar(translation->value.at(i))); };
    const uint language = byte(0) | byte(1) << 8;
    const uint codePage = byte(2) | byte(3) << 8;
    FLangCharSet =
        QStringLiteral("%1%2").arg(language, 4, 16, QLatin1Char('0')).arg(codePage, 4, 16, QLatin1Char('0'));
    // These are set last, so after any throw nothing is cached and the next call tries again.
    FVersionInfo = block;
    FLoaded = true;
}

bool TVersionInfo::GetValue(const QString& valueName, QByteArrayView& buffer) const {
    Load();
    QList<BlockRecord> records;
    // Each query splits the block again. The record views point into FVersionInfo and stay valid
    // until SetFileName clears it.
    parseBlock(FVersionInfo, &records);
    const QByteArray path = valueName.toUtf8();
    for (const BlockRecord& r : records) {
        // Paths match regardless of case, and the first matching record wins.
        if (r.path.compare(path, Qt::CaseInsensitive) == 0) {
            buffer = r.value;
            return true;
        }
    }
    return false;
}

QString TVersionInfo::GetLocalValue(const QString& valueName) const {
    QByteArrayView buffer;
    if (!GetValue(QStringLiteral("\\StringFileInfo\\") + LangCharSet() + u'\\' + valueName, buffer))
        return {};
    // Values are decoded as UTF-8 here, whereas the Windows branch reads UTF-16.
    return QString::fromUtf8(buffer);
}

#endif

// Triggers Load, so asking for the key throws when no version block can be read.
QString TVersionInfo::LangCharSet() const {
    Load();
    return FLangCharSet;
}
