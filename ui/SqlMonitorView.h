#pragma once

#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>

class SqlMonitor;

// The SQL monitor panel: the monitor's log, read only, one statement block after another. A long
// run of statements (an import sends one per row) must not pay for the text view on each of them:
// lines are added in batches, at most every 100 ms and only while the panel is visible; when it is
// shown it catches up with everything logged meanwhile.
class TSqlMonitorView : public QPlainTextEdit {
    Q_OBJECT
public:
    TSqlMonitorView(SqlMonitor& monitor, QWidget* parent = nullptr);

    // Adds the lines logged since the last batch.
    void CatchUp();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPointer<SqlMonitor> m_monitor;
    qsizetype m_shown = 0; // lines of the monitor already in the view
    QTimer m_batch;
};
