/*
 * Opens the main window at 1366 by 768 as the demo user, opens three register windows holding
 * data, and checks each visible caption of their grids against the width of its column.
 * OpenMainForm sets the session parameters before building the window. CutCaptions walks the
 * window's trees and returns the cut captions, which the failure message joins into one line. Shot
 * saves the whole main window only when DOMARIX_SCREENSHOTS is set.
 */
#include "AnsiCodec.h"
#include "CommandRules.h"
#include "Import.h"
#include "ImportTestKit.h"
#include "MainForm.h"
#include "MessageSeam.h"
#include "RegisterTable.h"
#include "SQLUtils.h"
#include "SessionParams.h"
#include "TestDb.h"
#include "VSTDateBox.h"
#include "VSTree.h"
#include "dFlatCounters.h"
#include "dReadiness.h"

#include <QDir>
#include <QHeaderView>
#include <QMdiArea>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The windows a clerk opens on the first day, in the main window at a common screen size: every
// caption of their grids reads whole. With DOMARIX_SCREENSHOTS naming a folder, each window is
// saved there as a PNG too (run under xvfb-run to see them as a user would).
class TestCaptionsFit : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db;
    // initTestCase points the user settings at this folder, so windows that save their state write
    // here and not into the user's own settings.
    QTemporaryDir settingsDir;
    QTemporaryDir files;
    // The INN of the demo user's organization, given to the main window and written into the
    // import file.
    QString inn;

    // The captions of the shown grids that are narrower than their text, as "grid: caption".
    static QStringList CutCaptions(QWidget* window) {
        QStringList cut;
        const QList<TVSTree*> trees = window->findChildren<TVSTree*>();
        for (const TVSTree* tree : trees) {
            const QHeaderView* header = tree->header();
            // Hidden trees and hidden headers are skipped, since a cut caption there cannot be
            // seen.
            if (!tree->isVisible() || header->isHidden())
                continue;
            QStyleOptionHeader option;
            option.initFrom(header);
            const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, &option, header);
            for (int c = 0; c < tree->ColumnCount(); ++c) {
                const QString caption = tree->model()->headerData(c, Qt::Horizontal).toString();
                if (tree->isColumnHidden(c) || caption.isEmpty())
                    continue;
                // A section must fit the caption's text plus the header margin on both sides. With
                // text 90 pixels wide and a margin of 4, a section of 97 is reported as cut and
                // one of 98 is not.
                if (header->sectionSize(c) < header->fontMetrics().horizontalAdvance(caption) + 2 * margin)
                    cut << tree->objectName() + QStringLiteral(": ") + caption;
            }
        }
        return cut;
    }

    static void Shot(QWidget* mainWindow, const QString& name) {
        const QString folder = qEnvironmentVariable("DOMARIX_SCREENSHOTS");
        if (!folder.isEmpty())
            mainWindow->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }

    std::unique_ptr<TMainForm> OpenMainForm() {
        // The parameters are set before construction because the main window reads them while it
        // is built. Evaluating the rules afterwards brings the commands' enabled states up to
        // date.
        AppPrm.AIsAdmin = false;
        AppPrm.AOrgINN = inn;
        auto form = std::make_unique<TMainForm>();
        form->resize(1366, 768);
        form->show();
        CommandRules::instance().evaluate();
        return form;
    }

private slots:
    void initTestCase() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        db = std::make_unique<TestDb>(TestDb::Content::Demo);
        QVERIFY2(db->isOpen(), qPrintable(db->error()));
        inn = db->value("SELECT org_inn FROM Users WHERE user_login = 'user'").toString();
        ConPrm.AUserLog = QStringLiteral("user");
        ConPrm.AUserPwd = QStringLiteral("user");
        RegisterWindows();
    }
    void cleanupTestCase() { db.reset(); }
    void init() { MessageSeam::reset(); }

    void meterReadings() {
        auto form = OpenMainForm();
        auto* w = qobject_cast<TdFlatCountersForm*>(form->OpenRegister(int(TRegisterId::MeterReadings)));
        QVERIFY(w);
        // With the first date box emptied and the rules evaluated again, the requery must still
        // list at least one reading.
        w->edDT1()->clear();
        CommandRules::instance().evaluate();
        w->actRequery()->trigger();
        QVERIFY(w->VST1()->Model()->RootNodeCount() > 0);
        // The short wait lets queued layout and paint events run before the window is grabbed and
        // its sections are measured.
        QTest::qWait(50);
        Shot(form.get(), QStringLiteral("meter-readings"));
        const QStringList cut = CutCaptions(w);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(" | "))));
    }

    void readiness() {
        auto form = OpenMainForm();
        QWidget* w = form->OpenRegister(int(TRegisterId::Readiness));
        QVERIFY(qobject_cast<TdReadinessForm*>(w));
        QTest::qWait(50);
        Shot(form.get(), QStringLiteral("readiness"));
        const QStringList cut = CutCaptions(w);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(" | "))));
    }

    // The meters file has the most and the longest captions of the files.
    void importOfMeters() {
        auto form = OpenMainForm();
        auto* w = qobject_cast<TImportForm*>(form->OpenRegister(int(TRegisterId::Import)));
        QVERIFY(w);
        const QString path = WriteAnsiFile(files, QStringLiteral("M230301.txt"),
                                           {inn + QStringLiteral(";990001;77;СГВ-15 123456;1;Счетчик горячей "
                                                                 "воды в ванной;123,456;28.02.2023")});
        // The mode prompt is answered with 4 in advance and the file dialog is handed the file, so
        // opening runs without any dialog. The file's single line gives a single row.
        AnswerModePrompt(4);
        ImpFileDialogSeam::setNextFileNames({path});
        QVERIFY(TriggerIfEnabled(w->actOpen()));
        QCOMPARE(w->VST1()->Model()->RootNodeCount(), 1);
        QTest::qWait(50);
        Shot(form.get(), QStringLiteral("import"));
        const QStringList cut = CutCaptions(w);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(" | "))));
    }
};

QTEST_MAIN(TestCaptionsFit)
#include "TestCaptionsFit.moc"
