// A multipart/form-data request body (RFC 7578) as the portal's file scripts read it: the parts in
// the order sent, each with its field name, the file name when it is a file part, and its content.
// Text parts sent with the transfer encoding "quoted-printable" are decoded (their bytes are UTF-8);
// "binary", "8bit" and "7bit" parts are taken as they are. The content of a file part is not copied:
// it refers to the form's body and is valid while the form lives.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

struct MultipartPart {
    QString name;
    QString fileName; // empty for a text field
    bool isFile = false;
    QByteArray content;
};

class MultipartForm {
public:
    // Parses `body` with the boundary of the Content-Type header value `contentType`; an invalid body
    // gives an invalid form.
    MultipartForm(const QByteArray& contentType, const QByteArray& body);

    bool isValid() const { return m_valid; }
    const QList<MultipartPart>& parts() const { return m_parts; }
    bool has(const QString& name) const { return part(name) != nullptr; }
    // The first part of that name, or nullptr.
    const MultipartPart* part(const QString& name) const;
    // The text of the first part of that name (UTF-8), empty when there is none.
    QString text(const QString& name) const;

    static QByteArray decodeQuotedPrintable(const QByteArray& encoded);
    // The boundary parameter of a Content-Type value, quotes removed; empty when there is none.
    static QByteArray boundaryOf(const QByteArray& contentType);

private:
    bool parse(const QByteArray& boundary, const QByteArray& body);

    QByteArray m_body;
    QList<MultipartPart> m_parts;
    bool m_valid = false;
};
