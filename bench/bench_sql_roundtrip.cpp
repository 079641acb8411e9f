// N single-value queries and N statements through the SQL helpers, against the same N statements
// sent by the mariadb command-line client in one batch. Prints both times and their ratio.
#include "BenchSupport.h"
#include "DataMod.h"
#include "SQLUtils.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <cstdio>

namespace {

// Times the whole client run, from process start through connecting to exit, so the client's
// startup counts against it; a nonzero exit prints the client's stderr and ends the benchmark.
qint64 runClientBatch(const QString& database, const QByteArray& script) {
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("mariadb"),
            {QStringLiteral("--no-defaults"), QStringLiteral("-h"), BenchEnv("DOMARIX_DB_HOST"),
             QStringLiteral("-P"), BenchEnv("DOMARIX_DB_PORT"), QStringLiteral("-u"),
             BenchEnv("DOMARIX_DB_USER"), QStringLiteral("-p") + BenchEnv("DOMARIX_DB_PASS"),
             QStringLiteral("--batch"), QStringLiteral("--skip-column-names"), database});
    p.write(script);
    // The client reads statements until end of input, so it only finishes once the write channel
    // is closed.
    p.closeWriteChannel();
    p.waitForFinished(-1);
    const qint64 elapsed = t.nsecsElapsed();
    if (p.exitCode() != 0) {
        std::fprintf(stderr, "mariadb failed: %s\n", p.readAllStandardError().constData());
        std::exit(1);
    }
    return elapsed;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 5000;
    // A scratch database of its own (made by bench/run), where the program's account may make tables.
    const QString database = QStringLiteral("ostrel_bench_roundtrip");

    TDM dm;
    const ConnectionParams params = BenchConnection(database);
    dm.open(params);
    // A temporary table is seen only by its own connection, so the client script creates its own
    // copy first.
    ExecSQLScript("CREATE TEMPORARY TABLE bench_probe (id INT PRIMARY KEY, v INT)");

    QByteArray clientScript = "CREATE TEMPORARY TABLE bench_probe (id INT PRIMARY KEY, v INT);\n";
    for (int i = 0; i < n; ++i)
        clientScript += QStringLiteral("SELECT %1;\n").arg(i).toUtf8();
    for (int i = 0; i < n; ++i)
        clientScript += QStringLiteral("INSERT INTO bench_probe (id, v) VALUES (%1, %1);\n").arg(i).toUtf8();

    QElapsedTimer t;
    t.start();
    // The checksum is the sum of 0 to n-1, e.g. 12497500 for n = 5000.
    qint64 sum = 0;
    for (int i = 0; i < n; ++i)
        sum += GetSQLInt(QStringLiteral("SELECT %1").arg(i));
    for (int i = 0; i < n; ++i)
        ExecSQLFmt("INSERT INTO bench_probe (id, v) VALUES (%d, %d)", {i, i});
    const qint64 helpers = t.nsecsElapsed();
    // The client runs after the helpers finish, so the two timings never overlap.
    const qint64 client = runClientBatch(database, clientScript);

    std::printf("statements:        %d queries + %d inserts (checksum %lld)\n", n, n, sum);
    // Nanoseconds divided by 2e3 and by n give microseconds over all 2n statements: 5000 ms for n
    // = 5000 gives 500 us.
    std::printf("SQL helpers:       %8.1f ms  (%.1f us per statement)\n", helpers / 1e6, helpers / 2e3 / n);
    std::printf("mariadb client:    %8.1f ms  (%.1f us per statement)\n", client / 1e6, client / 2e3 / n);
    std::printf("ratio helpers/cli: %8.2f  (goal <= 1.30)\n", double(helpers) / double(client));
    return 0;
}
