// The sample files that the demo offers for every file import mode load without a refused row for
// the organization they are made for: made by the demo's generator from a fresh copy of the demo
// data, then dry-run through the same loading as the import window's.
#include "ImportRun.h"
#include "TestDb.h"
#include "UnixProgram.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class TestDemoSamples : public QObject {
    Q_OBJECT
private slots:
    void everyModeLoads() {
        TestDb db(TestDb::Content::Demo);
        QTemporaryDir out;
        const UnixProgramRun generator =
            RunUnixProgram(QStringLiteral("python3"),
                           {QStringLiteral(DOMARIX_SOURCE_DIR "/portal/generator/demo_samples.py"),
                            testEnv("DOMARIX_STATE"), db.name(), UnixPath(out.path())},
                           60000);
        QVERIFY(generator.finished);
        QVERIFY2(generator.exitCode == 0, generator.errors.constData());

        const QStringList folders = QDir(out.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(folders.size(), 2); // the organizations of "admin" and "user"
        const std::pair<QChar, TImpMode> modes[] = {
            {u'A', imAccounts}, {u'P', imPayments}, {u'M', imCounters}, {u'B', imBalance}};
        for (const QString& name : folders) {
            const QString inn = name.section(u' ', 0, 0);
            const QDir folder(QDir(out.path()).filePath(name));
            QVERIFY(!folder.entryList({QStringLiteral("receipts_*.zip")}).isEmpty());
            for (const auto& [letter, mode] : modes) {
                const QStringList files = folder.entryList({QString(letter) + QStringLiteral("*.txt")});
                QCOMPARE(files.size(), 1);
                const TImportRun run =
                    RunImportFile(db.dm(), mode, folder.filePath(files.first()), inn, true);
                QVERIFY2(run.error.isEmpty(), qPrintable(files.first() + ": " + run.error));
                QVERIFY(!run.rows.isEmpty());
                for (const TImpRec& row : run.rows)
                    QVERIFY2(row.AStatus == TImpRec::WillLoad,
                             qPrintable(files.first() + ": " + row.AFields.join(u';') + " — " + row.ANote));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestDemoSamples)
#include "TestDemoSamples.moc"
