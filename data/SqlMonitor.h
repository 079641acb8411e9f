#pragma once

#include <QObject>
#include <QStringList>

// The SQL monitor log: every statement sent to the database is appended as a block of lines.
// The log is never trimmed; the main window shows it in its monitor panel.
class SqlMonitor : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // A statement sent by the connection: "--Section N--", "", the text, "".
    void logStatement(const QString& sql);
    // A statement run by the script helper: "--Exec--", "", the text, "".
    void logExec(const QString& sql);

    // Number of statements logged by logStatement so far.
    int sectionCount() const { return m_sectionCount; }
    const QStringList& lines() const { return m_lines; }
    QString text() const { return m_lines.join(u'\n'); }

    // Texts replaced by "***" in what is logged from now on (e.g. a credential digest).
    void addSecret(const QString& secret);

signals:
    void linesAppended(const QStringList& lines);

private:
    void append(const QString& header, const QString& sql);

    QStringList m_lines;
    QStringList m_secrets;
    int m_sectionCount = 0;
};
