// The body of one request as it arrives: small bodies stay in memory, larger ones are written to a
// temporary file as their bytes come in, so that slow clients sending large bodies hold disk, not
// memory. Once complete, the body is read through a mapping of that file.
#pragma once

#include <QByteArray>

#include <memory>

class QTemporaryFile;

class RequestBody {
public:
    // Bodies above this size are spooled to a temporary file.
    static constexpr qint64 InMemoryLimit = 256 * 1024;

    explicit RequestBody(qint64 expectedSize = 0);
    ~RequestBody();
    RequestBody(const RequestBody&) = delete;
    RequestBody& operator=(const RequestBody&) = delete;

    // Adds received bytes; false when the temporary file cannot be written.
    bool append(const QByteArray& bytes);
    qint64 size() const { return m_size; }

    // The complete body. A spooled body is a view of the mapped file: it stays valid while this
    // object lives. Empty when the file cannot be mapped (ok set to false).
    QByteArray bytes(bool* ok = nullptr);

private:
    qint64 m_expectedSize;
    qint64 m_size = 0;
    QByteArray m_memory;
    std::unique_ptr<QTemporaryFile> m_file;
};
