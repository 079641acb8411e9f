// Writes one entry of a ZIP archive to standard output: zip_entry_dump ARCHIVE ENTRY.
// A program of its own: QuaZip carries its own copy of the minizip functions, which must not meet
// the ones libxlsxwriter calls in the same process.
#include <QCoreApplication>
#include <QFile>

#include <quazip.h>
#include <quazipfile.h>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return 2;
    QuaZip zip(args[1]);
    if (!zip.open(QuaZip::mdUnzip))
        return 3;
    if (!zip.setCurrentFile(args[2]))
        return 4;
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly))
        return 5;
    const QByteArray bytes = file.readAll();
    fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    return 0;
}
