#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// The program's error kinds. Commands let them propagate; the command dispatcher shows every
// error except EAbort in the standard error box.

// An error with a message meant for the user.
class EDomarixError : public std::exception {
public:
    explicit EDomarixError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// An error reported by the database server or the database client.
class EDatabaseError : public EDomarixError {
public:
    EDatabaseError(QString message, QString nativeCode = {})
        : EDomarixError(std::move(message)), m_nativeCode(std::move(nativeCode)) {}
    const QString& nativeCode() const noexcept { return m_nativeCode; }

private:
    QString m_nativeCode;
};

// The connection broke inside a transaction: the server has dropped what the transaction did.
class ETransactionLost : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// An UPDATE or DELETE found no row to change: someone else deleted it (or moved it away).
class ERecordGone : public EDatabaseError {
public:
    ERecordGone()
        : EDatabaseError(QStringLiteral("Запись не найдена в базе данных (возможно, она удалена).")) {}
};

// Ends the current command silently: the user has already been told what is wrong.
class EAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};
