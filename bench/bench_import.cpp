// The import window loading an accounts file (A) and a meters file (M) of N rows each, beside the
// same statements (taken from the SQL monitor) sent by the mariadb client in one batch to a second
// copy of the database. Prints both times, the ratio of throughputs (window / client) and the
// processor time per statement of each side.
#include "BenchSupport.h"
#include "CommandRules.h"
#include "DataMod.h"
#include "Import.h"
#include "ImportFormats.h"
#include "MessageSeam.h"
#include "MsgDlgTypes.h"
#include "SQLUtils.h"
#include "SqlMonitorView.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace {

const QString Inn = QStringLiteral("0276412185");

void loadDatabase(const QString& state, const QString& db) {
    QProcess p;
    p.start(QStringLiteral(DOMARIX_SOURCE_DIR "/portal/scripts/load-database.sh"),
            {state, db, QStringLiteral("demo")});
    p.waitForFinished(-1);
    if (p.exitCode() != 0) {
        std::fprintf(stderr, "load-database.sh failed: %s\n", p.readAllStandardError().constData());
        std::exit(1);
    }
}

// The program's account over TCP, as the program connects; the password stays in a file.
qint64 runClientBatch(const QString& state, const QString& db, const QByteArray& script) {
    const QString cnf = state + QStringLiteral("/bench-import-client.cnf");
    QFile f(cnf);
    f.open(QIODevice::WriteOnly);
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    f.write(QStringLiteral("[client]\nhost=%1\nport=%2\nuser=%3\npassword=%4\n")
                .arg(BenchEnv("DOMARIX_DB_HOST"), BenchEnv("DOMARIX_DB_PORT"), BenchEnv("DOMARIX_DB_USER"),
                     BenchEnv("DOMARIX_DB_PASS"))
                .toUtf8());
    f.close();
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("mariadb"), {QStringLiteral("--defaults-file=") + cnf, QStringLiteral("--batch"),
                                        QStringLiteral("--default-character-set=utf8mb4"), db});
    p.write(script);
    p.closeWriteChannel();
    p.waitForFinished(-1);
    const qint64 elapsed = t.nsecsElapsed();
    QFile::remove(cnf);
    if (p.exitCode() != 0) {
        std::fprintf(stderr, "mariadb failed: %s\n", p.readAllStandardError().left(2000).constData());
        std::exit(1);
    }
    return elapsed;
}

// Waits until the server has purged what earlier loads left behind (InnoDB's history list is
// empty), so that neither side is timed while the server still cleans up after the other; gives up
// after two minutes. Returns the seconds waited.
double WaitForPurge(const QString& state) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 120000) {
        QProcess p;
        p.start(QStringLiteral("mariadb"),
                {QStringLiteral("--defaults-file=") + state + QStringLiteral("/admin.cnf"),
                 QStringLiteral("-N"), QStringLiteral("-e"),
                 QStringLiteral("SELECT COUNT FROM information_schema.INNODB_METRICS WHERE NAME = "
                                "'trx_rseg_history_len'")});
        p.waitForFinished(-1);
        bool ok = false;
        const int length = p.readAllStandardOutput().trimmed().toInt(&ok);
        if (!ok || length == 0)
            break;
        QThread::msleep(200);
    }
    return t.elapsed() / 1e3;
}

// The statements logged since line `from` of the monitor (blocks: header, blank, statement, blank).
QByteArray statementsSince(const QStringList& lines, int from) {
    QByteArray script;
    for (int i = from; i + 2 < lines.size(); i += 4) {
        if (!lines.at(i).startsWith(QLatin1String("--Section")))
            continue;
        script += lines.at(i + 2).toUtf8() + ";\n";
    }
    return script;
}

// Processor time (user and system) of this process or of its finished children, in nanoseconds.
qint64 CpuNanos(int who) {
    rusage u{};
    getrusage(who, &u);
    return (qint64(u.ru_utime.tv_sec) + u.ru_stime.tv_sec) * 1000000000 +
           (qint64(u.ru_utime.tv_usec) + u.ru_stime.tv_usec) * 1000;
}

struct Run {
    qint64 window = 0;
    qint64 client = 0;
    int statements = 0;
    double purgeWait = 0;
    qint64 windowCpu = 0; // processor time of the program and of the client while they ran
    qint64 clientCpu = 0;
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_import STATE_DIR [ROWS]\n");
        return 2;
    }
    QApplication app(argc, argv);
    const QString state = QString::fromLocal8Bit(argv[1]);
    const int rows = argc > 2 ? std::atoi(argv[2]) : 100000;
    const QString windowDb = QStringLiteral("ostrel_t_bench_import_w");
    const QString clientDb = QStringLiteral("ostrel_t_bench_import_c");
    loadDatabase(state, windowDb);
    loadDatabase(state, clientDb);

    TDM dm;
    dm.open(BenchConnection(windowDb));
    QStringList codes;
    QSqlQuery q = dm.query("SELECT build_index_2 FROM Buildings WHERE org_UO_inn = " + StrToSQL(Inn) +
                           " ORDER BY build_index_2");
    while (q.next())
        codes << q.value(0).toString();

    // Each building's accounts come in one chunk: a load replaces the accounts of the buildings it
    // brings, so a building split between two chunks would lose the first chunk's accounts.
    const int perBuilding = int((qint64(rows) + codes.size() - 1) / codes.size());
    const int chunk = perBuilding * std::max(1, 10000 / perBuilding);
    QList<TImpRec> accounts, meters;
    for (int i = 0; i < rows; ++i) {
        const QString code = codes.at(i / perBuilding);
        const QString acc = QString::number(20000000 + i);
        TImpRec a;
        a.AFields = {Inn, acc, code, QString::number(i), QStringLiteral("123,45"), QStringLiteral("67,8")};
        accounts.append(a);
        TImpRec m;
        m.AFields = {Inn,
                     acc,
                     "C" + QString::number(i),
                     "N" + QString::number(i),
                     QString::number(i % 5 + 1),
                     QStringLiteral("Счетчик"),
                     QStringLiteral("12,5"),
                     QStringLiteral("31.01.2023")};
        meters.append(m);
    }

    // The main window's SQL monitor panel, hidden as the program starts with it.
    TSqlMonitorView monitorPanel(dm.monitor());
    TImportSession session;
    session.orgINN = [] { return Inn; };
    TImportForm form(session);
    form.resize(1200, 800);
    form.show();
    Run runs[2];
    const TImpMode modes[2] = {imAccounts, imCounters};
    // The rows go in chunks, each loaded by the window and then replayed by the client, so that a
    // drift of the server's speed over the run (its caches, its background work, other programs on
    // the machine) falls on both sides alike.
    for (int m = 0; m < 2; ++m) {
        const QList<TImpRec>& all = m == 0 ? accounts : meters;
        for (int first = 0; first < rows; first += chunk) {
            form.FImpMode = modes[m];
            form.FDate = QDate(2023, 1, 31);
            form.ShowRows(ImpModeColumns(modes[m]), all.mid(first, chunk));
            const int from = int(dm.monitor().lines().size());
            // Yes to a question whether to replace more than the chunk brings (not asked when each
            // chunk brings whole buildings), then the message at the end.
            MessageSeam::reset();
            MessageSeam::setNextAnswers({mrYes, mrOk});
            CommandRules::instance().evaluate();
            runs[m].purgeWait += WaitForPurge(state);
            QElapsedTimer t;
            const qint64 cpu = CpuNanos(RUSAGE_SELF);
            t.start();
            form.actExec()->trigger();
            runs[m].window += t.nsecsElapsed();
            runs[m].windowCpu += CpuNanos(RUSAGE_SELF) - cpu;
            if (form.FErrCnt != 0)
                std::fprintf(stderr, "%d rows failed: %s\n", form.FErrCnt,
                             qPrintable(MessageSeam::history().last().text));
            QByteArray script = statementsSince(dm.monitor().lines(), from);
            runs[m].statements += int(script.count('\n'));
            runs[m].purgeWait += WaitForPurge(state);
            const qint64 childCpu = CpuNanos(RUSAGE_CHILDREN);
            runs[m].client += runClientBatch(state, clientDb, script);
            runs[m].clientCpu += CpuNanos(RUSAGE_CHILDREN) - childCpu;
        }
    }
    const char* names[2] = {"A-file (accounts)", "M-file (meters)"};
    for (int m = 0; m < 2; ++m)
        std::printf("%s, %d rows, %d statements: window %.2f s, mariadb batch %.2f s, throughput ratio %.3f "
                    "(waited %.1f s for the server's purge before the runs); processor time per statement: "
                    "window %.1f us, client %.1f us\n",
                    names[m], rows, runs[m].statements, runs[m].window / 1e9, runs[m].client / 1e9,
                    double(runs[m].client) / double(runs[m].window), runs[m].purgeWait,
                    runs[m].windowCpu / 1e3 / runs[m].statements,
                    runs[m].clientCpu / 1e3 / runs[m].statements);
    dm.close();
    QProcess::execute(QStringLiteral("mariadb"),
                      {QStringLiteral("--defaults-file=") + state + "/admin.cnf", "-e",
                       "DROP DATABASE " + windowDb + "; DROP DATABASE " + clientDb});
    return 0;
}
