/*
 * Collects a request body in memory or in a temporary file, chosen by the expected size given at
 * construction compared with InMemoryLimit. append counts the bytes and adds them to the chosen
 * store. bytes returns either the memory copy or a mapping of the file.
 */
#include "RequestBody.h"

#include <QDir>
#include <QTemporaryFile>

RequestBody::RequestBody(qint64 expectedSize) : m_expectedSize(expectedSize) {}

RequestBody::~RequestBody() = default;

bool RequestBody::append(const QByteArray& bytes) {
    if (bytes.isEmpty())
        return true;
    m_size += bytes.size();
    // The choice is made at the first append; once the file exists, every later byte goes to it.
    if (!m_file && m_expectedSize <= InMemoryLimit) {
        m_memory += bytes;
        return true;
    }
    if (!m_file) {
        m_file =
            std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("portal-body-XXXXXX")));
        if (!m_file->open())
            return false;
    }
    return m_file->write(bytes) == bytes.size();
}

QByteArray RequestBody::bytes(bool* ok) {
    if (ok)
        *ok = true;
    if (!m_file)
        return m_memory;
    // With no bytes written, nothing is mapped.
    if (m_size == 0)
        return {};
    if (!m_file->flush()) {
        if (ok)
            *ok = false;
        return {};
    }
    uchar* mapped = m_file->map(0, m_size);
    if (!mapped) {
        if (ok)
            *ok = false;
        return {};
    }
    // fromRawData does not copy: the result points into the mapping of the temporary file.
    return QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), m_size);
}
