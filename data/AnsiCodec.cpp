/*
 * Converts between QString and single-byte text with Qt's string converters: on Windows the
 * system's 8-bit code page, elsewhere the converter Qt finds under the name windows-1251.
 */
#include "AnsiCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {

const char* ansiCodePage() {
#ifdef Q_OS_WIN
    return "System";
#else
    return "windows-1251";
#endif
}

} // namespace

QByteArray ToAnsi(const QString& text) {
    QStringEncoder encoder(ansiCodePage(), QStringConverter::Flag::Default);
    return encoder.encode(text);
}

QString FromAnsi(const QByteArray& bytes) {
    QStringDecoder decoder(ansiCodePage(), QStringConverter::Flag::Default);
    return decoder.decode(bytes);
}
