/*
 * Shared helpers for the benchmark programs: environment-based connection settings, argument
 * parsing, timing statistics and event-loop pumping around the measured windows. BareQueries gives
 * the baseline a window's timing is compared with, TStatementLog collects the statements a
 * connection sends, and AddressChain with FindAddressChain open the address picker down to a
 * chosen object.
 */
#include "BenchSupport.h"

#include "AddrTree.h"
#include "GetBuildAll.h"
#include "LazyTreeModel.h"
#include "SQLUtils.h"
#include "SqlMonitor.h"
#include "VSTree.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <cstdio>

QString BenchEnv(const char* name) {
    return QString::fromLocal8Bit(qgetenv(name));
}

ConnectionParams BenchConnection(const QString& database) {
    // An unset or non-numeric DOMARIX_DB_PORT becomes port 0.
    return {BenchEnv("DOMARIX_DB_HOST"), BenchEnv("DOMARIX_DB_PORT").toInt(), BenchEnv("DOMARIX_DB_USER"),
            BenchEnv("DOMARIX_DB_PASS"), database};
}

// Taken by value, so sorting leaves the caller's timings in their order; e.g. {5, 1, 3, 9} sorts
// to {1, 3, 5, 9} and gives (3 + 5) / 2 = 4.
double Median(std::vector<qint64> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? double(values[n / 2]) : (double(values[n / 2 - 1]) + double(values[n / 2])) / 2;
}

qint64 BareQueries(TDM& dm, const QStringList& statements, int* rows) {
    QElapsedTimer t;
    t.start();
    int read = 0;
    qint64 chars = 0;
    for (const QString& sql : statements) {
        QSqlQuery q = dm.query(sql);
        const int columns = q.record().count();
        while (q.next()) {
            for (int i = 0; i < columns; ++i)
                chars += q.value(i).toString().size();
            ++read;
        }
    }
    // Timing stops before the stderr check, so the message is not counted.
    const qint64 elapsed = t.nsecsElapsed();
    if (chars == 0)
        std::fprintf(stderr, "no data\n");
    if (rows)
        *rows = read;
    return elapsed;
}

void Paint(QWidget& w) {
    // The first pass delivers pending layout events so the repaint draws the final geometry.
    QCoreApplication::processEvents();
    w.repaint();
    QCoreApplication::processEvents();
}

void Settle() {
    // Deferred deletions are sent explicitly because processEvents called outside a running event
    // loop does not deliver them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

TStatementLog::TStatementLog(SqlMonitor& monitor) {
    m_connection = QObject::connect(&monitor, &SqlMonitor::linesAppended, [this](const QStringList& block) {
        // Only blocks whose first line marks a section are kept; the third line is taken as the
        // statement, empty when the block is shorter.
        if (block.value(0).startsWith(QLatin1String("--Section")))
            m_statements << block.value(2);
    });
}

TStatementLog::~TStatementLog() {
    QObject::disconnect(m_connection);
}

QStringList AddressChain(const QString& guid) {
    QStringList chain;
    // Walks up through PARENTGUID, prepending each GUID, and stops at the object whose lookup
    // yields an empty string.
    for (QString g = guid; !g.isEmpty();) {
        chain.prepend(g);
        g = GetSQLStrFmt(QStringLiteral("SELECT PARENTGUID FROM AddrObj WHERE AOGUID = %s"), {StrToSQL(g)});
    }
    return chain;
}

TreeNode* FindAddressChain(TGetBuildAllForm& form, const QStringList& chain) {
    TLazyTreeModel* m = form.AddrModel();
    TreeNode* node = nullptr;
    for (const QString& guid : chain) {
        const int count = node ? node->ChildCount() : m->RootNodeCount();
        TreeNode* next = nullptr;
        for (int i = 0; i < count && !next; ++i) {
            TreeNode* n = node ? node->Child(i) : m->RootNode(i);
            if (n->Rec<TAddrObjRec>().AAOGUID == guid)
                next = n;
        }
        node = next;
        if (!node)
            return nullptr;
        if (guid != chain.last())
            form.VST1()->expand(m->IndexOf(node));
    }
    return node;
}

BenchArgs ParseBenchArgs(int argc, char** argv, int defaultRounds) {
    BenchArgs args;
    args.database = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("ostrel");
    // A zero, negative or non-numeric count is raised to one round.
    args.rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : defaultRounds;
    return args;
}

void UseOffscreenByDefault() {
    // Must run before the QApplication is constructed, since the platform is chosen then.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}
