#pragma once

#include "DataMod.h"

#include <QMetaObject>
#include <QStringList>
#include <vector>

class QWidget;
class SqlMonitor;
class TGetBuildAllForm;
class TreeNode;

// What the benchmarks share besides the relay.

// A value of the environment bench/run sets up (the local portal's portal.env).
QString BenchEnv(const char* name);

// The arguments every window benchmark takes: the database (default "ostrel") and the rounds.
struct BenchArgs {
    QString database;
    int rounds = 1;
};
BenchArgs ParseBenchArgs(int argc, char** argv, int defaultRounds);
// Windows are drawn off screen unless the caller chose a platform.
void UseOffscreenByDefault();
// The program's account on the local portal's database server, opening `database`.
ConnectionParams BenchConnection(const QString& database);

// The median of the timings; the mean of the middle two for an even count, 0 for none.
double Median(std::vector<qint64> values);

// Runs the statements and reads every value of every row, as a window does; returns the time taken
// and, when asked, the rows read. Complains on stderr when nothing was read.
qint64 BareQueries(TDM& dm, const QStringList& statements, int* rows = nullptr);

// Lets the window lay itself out, paints it and delivers what the painting posted.
void Paint(QWidget& w);

// Delivers what the last window left in the event queue (deferred deletions, posted events), as
// the event loop would between two openings, outside the timed parts.
void Settle();

// The statements a connection sends while this lives, as its SQL monitor logs them.
class TStatementLog {
public:
    explicit TStatementLog(SqlMonitor& monitor);
    ~TStatementLog();
    TStatementLog(const TStatementLog&) = delete;
    TStatementLog& operator=(const TStatementLog&) = delete;
    const QStringList& Statements() const { return m_statements; }

private:
    QStringList m_statements;
    QMetaObject::Connection m_connection;
};

// The address objects from the top of the tree down to `guid` (GUIDs, top down).
QStringList AddressChain(const QString& guid);

// Expands the address picker's objects from the top along `chain` (GUIDs, top down), all but the
// last one; returns the last one's node, nullptr when one of them is missing.
TreeNode* FindAddressChain(TGetBuildAllForm& form, const QStringList& chain);
