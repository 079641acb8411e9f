// The fields of an application/x-www-form-urlencoded body.
#pragma once

#include <QByteArray>
#include <QHash>

class UrlEncodedForm {
public:
    explicit UrlEncodedForm(const QByteArray& body);

    bool contains(const QByteArray& name) const { return m_fields.contains(name); }
    // The decoded bytes of the field (the first one of that name), or an empty array.
    QByteArray value(const QByteArray& name) const { return m_fields.value(name); }

private:
    QHash<QByteArray, QByteArray> m_fields;
};
