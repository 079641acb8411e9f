/*
 * Checks two shared helpers on fixed inputs: FillYearList fills a combo box with years and selects
 * one, and BuildAddrText joins a building's town, street and house number into one line.
 */
#include "BuildRec.h"
#include "YearList.h"

#include <QComboBox>
#include <QTest>

class TestSharedRoutines : public QObject {
    Q_OBJECT
private slots:
    void fillYearList_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("currentYear");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("selected");
        const QStringList to2016{"2011", "2012", "2013", "2014", "2015", "2016"};
        // A chosen year of 0 selects the year of today; a nonzero one selects that year instead.
        QTest::newRow("2016, no year chosen") << QDate(2016, 5, 1) << 0 << to2016 << "2016";
        QTest::newRow("2016, year chosen") << QDate(2016, 5, 1) << 2013 << to2016 << "2013";
        QTest::newRow("2013") << QDate(2013, 1, 1) << 0 << QStringList{"2011", "2012", "2013"} << "2013";
        // With today in 2012 the box keeps its earlier item, while in 2013 and 2016 that item is
        // replaced by the years from 2011 up to today.
        QTest::newRow("2012 leaves the list") << QDate(2012, 12, 31) << 0 << QStringList{"kept"} << "kept";
    }
    void fillYearList() {
        QFETCH(QDate, today);
        QFETCH(int, currentYear);
        QFETCH(QStringList, items);
        QFETCH(QString, selected);
        QComboBox box;
        // This pre-filled item shows whether FillYearList clears the box before adding years.
        box.addItem(QStringLiteral("kept"), QStringLiteral("kept"));
        FillYearList(&box, currentYear, today);
        QStringList texts;
        for (int i = 0; i < box.count(); ++i) {
            texts << box.itemText(i);
            // Each year item carries its own text as its data.
            QCOMPARE(box.itemData(i).toString(), box.itemText(i));
        }
        QCOMPARE(texts, items);
        QCOMPARE(box.currentText(), selected);
    }

    void buildAddrText_data() {
        QTest::addColumn<QString>("street");
        QTest::addColumn<QString>("text");
        QTest::newRow("with street") << "Ленина"
                                     << "г. Тверь, ул. Ленина, 10а";
        // An empty street name drops the street type too, so no "ул." appears.
        QTest::newRow("without street") << ""
                                        << "г. Тверь, 10а";
    }
    void buildAddrText() {
        QFETCH(QString, street);
        QFETCH(QString, text);
        TBuildRec build;
        build.AAddrTown = QStringLiteral("г. Тверь");
        build.AAddrStrSt = QStringLiteral("ул.");
        build.AAddrStrNm = street;
        build.AAddrBuild = QStringLiteral("10а");
        QCOMPARE(BuildAddrText(build), text);
    }
};

QTEST_MAIN(TestSharedRoutines)
#include "TestSharedRoutines.moc"
