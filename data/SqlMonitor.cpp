/*
 * Logs each statement as a four-line block appended to the monitor's lines. Every registered
 * secret is masked before the block is stored, and the block is then announced through
 * linesAppended.
 */
#include "SqlMonitor.h"

#include "Format.h"

void SqlMonitor::logStatement(const QString& sql) {
    ++m_sectionCount;
    append(Format(QStringLiteral("--Section %d--"), {m_sectionCount}), sql);
}

void SqlMonitor::logExec(const QString& sql) {
    append(QStringLiteral("--Exec--"), sql);
}

void SqlMonitor::addSecret(const QString& secret) {
    if (!secret.isEmpty() && !m_secrets.contains(secret))
        m_secrets.append(secret);
}

// Secrets are masked in the order they were added, and only in blocks logged after they were
// added. Lines already in m_lines keep their text.
void SqlMonitor::append(const QString& header, const QString& sql) {
    QString shown = sql;
    for (const QString& secret : std::as_const(m_secrets))
        shown.replace(secret, QStringLiteral("***"));
    const QStringList block{header, QString(), shown, QString()};
    m_lines += block;
    emit linesAppended(block);
}
