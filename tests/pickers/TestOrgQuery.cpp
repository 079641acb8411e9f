/*
 * Checks the organization search in two layers. The helpers that decide whether a text may be
 * searched, and that build the LIKE literal and the statement, are compared as strings. FindOrgs
 * is run against the demo content plus the picker fixtures. Each expected INN list is in result
 * order, which the statement sets by organization name.
 */
#include "OrgFixtures.h"
#include "OrgQuery.h"
#include "TestDb.h"

#include <QTest>

// The organization search: its patterns and what it finds on a real server.
class TestOrgQuery : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TestDb> db;

    // Keeps the order of the found records, so the comparison also checks the sort.
    static QStringList Inns(const std::vector<TOrgRec>& orgs) {
        QStringList inns;
        for (const TOrgRec& o : orgs)
            inns << o.AOrgINN;
        return inns;
    }

private slots:
    void initTestCase() {
        db = std::make_unique<TestDb>(TestDb::Content::Demo);
        InsertPickerOrgs();
    }
    void cleanupTestCase() { db.reset(); }

    void searchAllowed_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("allowed");
        // The table expects blanks to be ignored and letters to be counted wherever they stand: '
        // Ж ' is refused, while 'a b' is accepted.
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("one letter") << QStringLiteral("Ж") << false;
        QTest::newRow("one letter in blanks") << QStringLiteral("  Ж  ") << false;
        QTest::newRow("blanks only") << QStringLiteral("    ") << false;
        QTest::newRow("two letters") << QStringLiteral("Жи") << true;
        QTest::newRow("two letters after blanks") << QStringLiteral("  ab") << true;
        QTest::newRow("letters apart") << QStringLiteral("a b") << true;
    }
    void searchAllowed() {
        QFETCH(QString, text);
        QFETCH(bool, allowed);
        QCOMPARE(OrgSearchAllowed(text), allowed);
    }

    void likePattern_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("literal");
        // The text goes between % signs unchanged, except that %, _ and ! each get a leading ! and
        // a quote is doubled. For example, 'a_b' becomes '%a!_b%'.
        QTest::newRow("plain") << QStringLiteral("ab") << QStringLiteral("'%ab%'");
        QTest::newRow("percent") << QStringLiteral("50%") << QStringLiteral("'%50!%%'");
        QTest::newRow("underscore") << QStringLiteral("a_b") << QStringLiteral("'%a!_b%'");
        QTest::newRow("escape character") << QStringLiteral("ok!") << QStringLiteral("'%ok!!%'");
        QTest::newRow("quote") << QStringLiteral("Д'Ар") << QStringLiteral("'%Д''Ар%'");
        QTest::newRow("blanks kept") << QStringLiteral("  ab ") << QStringLiteral("'%  ab %'");
        QTest::newRow("the word null") << QStringLiteral("null") << QStringLiteral("'%null%'");
    }
    void likePattern() {
        QFETCH(QString, text);
        QFETCH(QString, literal);
        QCOMPARE(LikeContainsSQL(text), literal);
    }

    void statementConditionLine() {
        const QStringList lines = OrgSearchSQL(QStringLiteral("ab")).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.first(), QStringLiteral("SELECT"));
        // The text is searched in the short name, the full name and the INN, each with ! as the
        // escape character, which matches the literal above.
        QCOMPARE(lines.at(lines.size() - 2),
                 QStringLiteral("WHERE ((org_name LIKE('%ab%') ESCAPE '!') OR (org_full_name LIKE('%ab%') "
                                "ESCAPE '!') OR (org_inn LIKE('%ab%') ESCAPE '!'))"));
        // This ordering sets the order of every expected INN list below.
        QCOMPARE(lines.last(), QStringLiteral("ORDER BY OG.org_name"));
    }

    void finds_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("inns");
        // Were % a wildcard, '50%' would also match the '500' in another full name. Only the first
        // fixture must come back.
        QTest::newRow("percent taken literally") << QStringLiteral("50%") << QStringList{"7707083893"};
        // With _ as a wildcard, 'л_с' would also find 'Жилосервис'.
        QTest::newRow("underscore taken literally") << QStringLiteral("л_с") << QStringList{"1234567894"};
        QTest::newRow("quote") << QStringLiteral("Д'Ар") << QStringList{"0123456788"};
        // '1234' lies in three INNs; ordered by name they are 'Альфа', 'Д'Артаньян и К' and
        // 'Жил_сервис'.
        QTest::newRow("INN fragment, by short name")
            << QStringLiteral("1234") << QStringList{"123456789047", "0123456788", "1234567894"};
        QTest::newRow("full name") << QStringLiteral("Подрядчик") << QStringList{"1234567894", "5000000001"};
        // Two leading blanks match 'Тест  ab' but not 'Тест ab', which has only one.
        QTest::newRow("blanks inside the pattern") << QStringLiteral("  ab") << QStringList{"123456789047"};
        // The organization exists, but its type code has no Org_types row, so the search leaves it
        // out.
        QTest::newRow("type without a row in Org_types") << QStringLiteral("Скрытая") << QStringList{};
        QTest::newRow("nothing") << QStringLiteral("ничего такого") << QStringList{};
    }
    void finds() {
        QFETCH(QString, text);
        QFETCH(QStringList, inns);
        QCOMPARE(Inns(FindOrgs(text)), inns);
    }

    void readsEveryColumn() {
        // The search text carries a quote, so this also checks the quote doubling on a real query.
        const std::vector<TOrgRec> found = FindOrgs(QStringLiteral("Д'Артаньян и"));
        QCOMPARE(found.size(), size_t(1));
        TOrgRec expected;
        expected.AOrgINN = "0123456788";
        expected.AOrgName = "Д'Артаньян и К";
        expected.AOrgFName = "ООО \"Д'Артаньян\"";
        expected.AOrgAbout = "О нас\nвторая строка";
        expected.AOrgAddr = "ул. Ленина, 1";
        expected.AOrgFAddr = "ул. Мира, 2";
        expected.AOTypeID = 2;
        expected.AOTypeName = "ТСЖ";
        expected.AKPP = "012345678";
        expected.AOGRN = "1027700132195";
        expected.ARegOrg = "ИФНС № 1";
        expected.ARegDate = QDateTime(QDate(2003, 4, 5), QTime(0, 0));
        expected.AFioDir = "Иванов Иван Иванович";
        expected.AJTLDir = "Председатель";
        expected.ATel = "+7 111 222-33-44";
        expected.AFAX = "111-22-33";
        expected.AHTTP = "http://dartanyan.example";
        expected.AEMail = "info@dartanyan.example";
        expected.AEMailHide = true;
        expected.AWT1 = "08:00-17:00";
        expected.AWT2 = "08:00-17:01";
        expected.AWT3 = "08:00-17:02";
        expected.AWT4 = "08:00-17:03";
        expected.AWT5 = "08:00-16:00";
        expected.AWT6 = "выходной";
        expected.AWT7 = "";
        expected.AWTD = "12:00-13:00";
        expected.ASRO1Name = "СРО один";
        expected.ASRO2Name = "СРО два";
        expected.ASRO3Name = "СРО три";
        expected.ASRO1Addr = "адрес 1";
        expected.ASRO2Addr = "адрес 2";
        expected.ASRO3Addr = "адрес 3";
        expected.ASRO1Http = "sro1.example";
        expected.ASRO2Http = "sro2.example";
        expected.ASRO3Http = "sro3.example";
        // The whole record is compared at once, so any column read into the wrong field fails the
        // check.
        QVERIFY(found.front() == expected);
    }

    void readsNullsAsEmpty() {
        // This fixture row was inserted with four columns only, so every other column is NULL.
        const std::vector<TOrgRec> found = FindOrgs(QStringLiteral("Скидка"));
        QCOMPARE(found.size(), size_t(1));
        const TOrgRec& org = found.front();
        QCOMPARE(org.AOTypeID, 1);
        QCOMPARE(org.AOTypeName, QStringLiteral("УК"));
        // NULLs come back as an invalid date, a false flag and empty strings.
        QVERIFY(!org.ARegDate.isValid());
        QVERIFY(!org.AEMailHide);
        for (const QString* text : {&org.AOrgAbout, &org.AKPP, &org.AFAX, &org.AWTD, &org.ASRO3Http})
            QCOMPARE(*text, QString());
    }
};

QTEST_GUILESS_MAIN(TestOrgQuery)
#include "TestOrgQuery.moc"
