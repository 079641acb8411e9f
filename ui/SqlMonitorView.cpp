/*
 * Shows the SQL monitor's lines in a read-only, unwrapped monospace view. Each new-lines signal
 * starts a single-shot 100 ms timer while the view is visible. The timer and the show event both
 * call CatchUp, which appends what lies past m_shown.
 */
#include "SqlMonitorView.h"

#include "SqlMonitor.h"

TSqlMonitorView::TSqlMonitorView(SqlMonitor& monitor, QWidget* parent)
    : QPlainTextEdit(parent), m_monitor(&monitor) {
    setObjectName(QStringLiteral("memSQL"));
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setMaximumBlockCount(0); // never trimmed
    QFont mono(QStringLiteral("Courier New"));
    mono.setStyleHint(QFont::Monospace);
    setFont(mono);
    m_batch.setSingleShot(true);
    m_batch.setInterval(100);
    connect(&m_batch, &QTimer::timeout, this, &TSqlMonitorView::CatchUp);
    // An active timer is not restarted, so any burst of lines within 100 ms gives one append.
    connect(&monitor, &SqlMonitor::linesAppended, this, [this] {
        if (isVisible() && !m_batch.isActive())
            m_batch.start();
    });
}

void TSqlMonitorView::CatchUp() {
    // The monitor is held through QPointer, so once it is gone this does nothing.
    if (!m_monitor)
        return;
    const QStringList& lines = m_monitor->lines();
    if (m_shown >= lines.size())
        return;
    // The new lines are joined into one appendPlainText call instead of one call per line.
    appendPlainText(lines.mid(m_shown).join(u'\n'));
    m_shown = lines.size();
}

void TSqlMonitorView::showEvent(QShowEvent* event) {
    QPlainTextEdit::showEvent(event);
    CatchUp();
}
