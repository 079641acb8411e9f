/*
 * Builds the system's encode and shortName calls and combines them in NarrowFolderName: the
 * folder's own name in the narrow encoding first, then its short name, then an empty array when
 * neither converts. The calls come in as a parameter, so the fallback order also runs with encode
 * and shortName functions other than the system's.
 */
#include "NarrowPath.h"

#include <QDir>

#ifdef Q_OS_WIN
#include <windows.h>

#include <vector>
#endif

NarrowPathCalls SystemNarrowPathCalls() {
    NarrowPathCalls calls;
#ifdef Q_OS_WIN
    calls.encode = [](const QString& text) -> std::optional<QByteArray> {
        // An empty text gives an empty array rather than nothing, because WideCharToMultiByte
        // returns 0 for empty input and 0 is read as failure below.
        if (text.isEmpty())
            return QByteArray();
        const std::wstring wide = text.toStdWString();
        BOOL lossy = FALSE;
        // This first call only measures. With WC_NO_BEST_FIT_CHARS, a character without an exact
        // ANSI form sets lossy instead of being silently replaced, and lossy means failure.
        const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), int(wide.size()),
                                             nullptr, 0, nullptr, &lossy);
        if (size <= 0 || lossy)
            return std::nullopt;
        QByteArray bytes(size, Qt::Uninitialized);
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), int(wide.size()), bytes.data(), size,
                            nullptr, &lossy);
        if (lossy)
            return std::nullopt;
        return bytes;
    };
    calls.shortName = [](const QString& path) {
        const std::wstring wide = QDir::toNativeSeparators(path).toStdWString();
        const DWORD size = GetShortPathNameW(wide.c_str(), nullptr, 0);
        if (size == 0)
            return QString();
        std::vector<wchar_t> buffer(size);
        const DWORD length = GetShortPathNameW(wide.c_str(), buffer.data(), size);
        // A result of 0, or one not below the buffer size, means no complete name was written.
        if (length == 0 || length >= size)
            return QString();
        return QString::fromWCharArray(buffer.data(), int(length));
    };
#else
    calls.encode = [](const QString& text) -> std::optional<QByteArray> { return text.toUtf8(); };
    calls.shortName = [](const QString&) { return QString(); };
#endif
    return calls;
}

QByteArray NarrowFolderName(const QString& folder, const NarrowPathCalls& calls) {
    if (folder.isEmpty())
        return QByteArray();
    if (const std::optional<QByteArray> name = calls.encode(folder))
        return *name;
    const QString shortName = calls.shortName(folder);
    if (!shortName.isEmpty()) {
        if (const std::optional<QByteArray> name = calls.encode(shortName))
            return *name;
    }
    return QByteArray();
}
