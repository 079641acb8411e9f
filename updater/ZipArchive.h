#pragma once

#include <QFile>
#include <QList>
#include <QString>

#include <functional>

// Reads a ZIP archive: its central directory (ZIP64 sizes and offsets included) and the data of an
// entry, stored or deflated, checked against the entry's CRC-32. Names without the archive's
// Unicode flag are read in code page 866, which packers on Russian Windows write.
class ZipArchive {
public:
    struct Entry {
        QString name;
        quint16 method = 0; // 0 stored, 8 deflated
        quint32 crc = 0;
        quint64 compressedSize = 0;
        quint64 size = 0;
        quint64 localHeaderOffset = 0;
        // The Unix mode the packer recorded (0 when it recorded none).
        quint32 unixMode = 0;

        bool isSymbolicLink() const { return (unixMode & 0170000) == 0120000; }
        QFile::Permissions permissions() const;
    };

    explicit ZipArchive(const QString& path) : m_file(path) {}

    // Opens the archive and reads its directory; false when it is no readable ZIP archive.
    bool open();
    const QList<Entry>& entries() const { return m_entries; }

    // Reads an entry's data and passes it on in pieces; `sink` returns false to stop. False when the
    // data can't be read, does not inflate, is not the declared size or fails its checksum (the
    // pieces passed on are then not to be kept), or when the sink stopped.
    bool read(const Entry& entry, const std::function<bool(const char*, qint64)>& sink);

private:
    bool readDirectory();

    QFile m_file;
    QList<Entry> m_entries;
};

// Code page 866 to text (the packers' names without the Unicode flag).
QString FromCp866(const QByteArray& bytes);
