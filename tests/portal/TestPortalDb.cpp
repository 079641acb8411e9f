// The local portal database: stored procedures (effects and refusals) and the facts about the
// schema and the demo data that the program relies on. Runs against a fresh demo database.

#include "Errors.h"
#include "TestDb.h"

#include <QCryptographicHash>
#include <QMap>
#include <QPasswordDigestor>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QVariant>
#include <memory>

namespace {

// Checks an INN's control digits: ten digits with one check digit, or twelve with two; any other
// length, an empty text or any non-digit fails. For 1234567894 the weighted sum of the first nine
// digits is 279, and 279 % 11 % 10 = 4, which equals the last digit.
bool innValid(const QString& inn) {
    // Weight tables for the ten-digit check and for the twelve-digit eleventh and twelfth digits;
    // each covers the digits before the one it checks.
    static const int w10[] = {2, 4, 10, 3, 5, 9, 4, 6, 8};
    static const int w11[] = {7, 2, 4, 10, 3, 5, 9, 4, 6, 8};
    static const int w12[] = {3, 7, 2, 4, 10, 3, 5, 9, 4, 6, 8};
    for (QChar c : inn)
        if (!c.isDigit())
            return false;
    // Weighted digit sum reduced modulo 11 and then modulo 10, so a remainder of 10 yields 0.
    auto check = [&](const int* w, int n) {
        int sum = 0;
        for (int i = 0; i < n; ++i)
            sum += inn[i].digitValue() * w[i];
        return sum % 11 % 10;
    };
    if (inn.size() == 10)
        return check(w10, 9) == inn[9].digitValue();
    // Both check digits must match: for 123456789047 the sums are 257 and 282, giving 4 and 7, the
    // last two digits.
    if (inn.size() == 12)
        return check(w11, 10) == inn[10].digitValue() && check(w12, 11) == inn[11].digitValue();
    return false;
}

} // namespace

// Checks the portal database's stored procedures and the schema and demo facts the program depends
// on; the demo database is built once and the same rows are reused across tests, so a test leaves
// data it changed in a state later checks accept.
class TestPortalDb : public QObject {
    Q_OBJECT

private:
    // Created in initTestCase and released in cleanupTestCase; every test uses it.
    std::unique_ptr<TestDb> m_db;
    QString m_inn;     // the ordinary user's organization
    QString m_zeroInn; // the administrator's organization, its INN begins with 0
    // The first building of m_inn in build_index_2 order.
    QString m_house;   // a building the user's organization serves
    // An account of m_inn in m_house, so imports can refer to an account, a building and an
    // organization that belong together.
    QString m_account; // a personal account of the user's organization

    // Checks of the stored rows read as administrator; the statements under test run on the program's
    // connection (exec, refusal, callBound).
    QSqlQuery read(const QString& sql) {
        // Reads run on the administrator's connection; a failing statement is only logged, and the
        // query returned has no rows.
        QSqlQuery q(m_db->admin());
        if (!q.exec(sql))
            qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return q;
    }
    // The first column of the first row, or a null QVariant when there is no row.
    QVariant value(const QString& sql) {
        QSqlQuery q = read(sql);
        return q.next() ? q.value(0) : QVariant();
    }
    // A missing row or a null result counts as 0.
    int count(const QString& sql) { return value(sql).toInt(); }
    // Runs on the program's connection; a refused statement raises EDatabaseError.
    void exec(const QString& sql) { m_db->dm().execute(sql); }

    // Runs the statement and returns the server's message, or an empty text when it succeeded.
    QString refusal(const QString& sql) {
        // Any other exception type passes through to the test.
        try {
            exec(sql);
        } catch (const EDatabaseError& e) {
            return e.message();
        }
        return {};
    }

    // Calls a procedure with bound values, as the import does.
    QString callBound(const QString& sql, const QVariantList& values) {
        // Prepared on the program's connection, with values bound by position in the order given.
        QSqlQuery q(m_db->dm().database());
        if (!q.prepare(sql))
            return q.lastError().text();
        for (const QVariant& v : values)
            q.addBindValue(v);
        if (q.exec())
            return {};
        // Qt's MySQL driver reads the message of a failed prepared statement as Latin-1 although
        // the server sends UTF-8; undo that when it happened.
        const QString text = q.lastError().databaseText();
        // If every character fits in Latin-1, its bytes are reread as UTF-8; the result is used
        // only when no replacement character appears, otherwise the text stays as received.
        const QByteArray raw = text.toLatin1();
        const bool latin1Only = QString::fromLatin1(raw) == text;
        const QString utf8 = QString::fromUtf8(raw);
        return latin1Only && !utf8.contains(QChar::ReplacementCharacter) ? utf8 : text;
    }

private slots:
    void initTestCase() {
        // The user, the administrator's INN, a served building and one of its accounts are looked
        // up once; later tests depend on all of them.
        m_db = std::make_unique<TestDb>(TestDb::Content::Demo);
        m_inn = value("SELECT org_inn FROM Users WHERE user_login = 'user'").toString();
        m_zeroInn = value("SELECT org_inn FROM Users WHERE user_login = 'admin'").toString();
        m_house = value(QStringLiteral("SELECT HOUSEGUID FROM Buildings WHERE org_UO_inn = '%1' "
                                       "ORDER BY build_index_2 LIMIT 1")
                            .arg(m_inn))
                      .toString();
        m_account = value(QStringLiteral("SELECT account_id FROM Accounts WHERE org_inn = '%1' "
                                         "AND HOUSEGUID = '%2' LIMIT 1")
                              .arg(m_inn, m_house))
                        .toString();
        QVERIFY(!m_inn.isEmpty() && !m_house.isEmpty() && !m_account.isEmpty());
    }

    void cleanupTestCase() { m_db.reset(); }

    // ---- schema and demo data ------------------------------------------------------------------

    void innColumnsAreTextAndKeepLeadingZero() {
        // Every column whose name contains inn, except those containing inner, is listed.
        QSqlQuery q = read(
            QStringLiteral("SELECT TABLE_NAME, COLUMN_NAME, COLUMN_TYPE FROM information_schema.COLUMNS "
                           "WHERE TABLE_SCHEMA = DATABASE() AND COLUMN_NAME LIKE '%inn%' AND COLUMN_NAME NOT "
                           "LIKE '%inner%'"));
        int columns = 0;
        while (q.next()) {
            ++columns;
            // Type and qualified name are compared together, so a failing column names itself in
            // the mismatch.
            QCOMPARE(q.value(2).toString() + " " + q.value(0).toString() + "." + q.value(1).toString(),
                     QStringLiteral("varchar(12) ") + q.value(0).toString() + "." + q.value(1).toString());
        }
        // At least twenty such columns, and an administrator INN of ten characters starting with 0
        // that is an organization serving buildings, show that the leading zero survives in text
        // columns.
        QVERIFY(columns >= 20);
        QVERIFY(m_zeroInn.startsWith('0'));
        QCOMPARE(m_zeroInn.size(), 10);
        QCOMPARE(
            count(QStringLiteral("SELECT COUNT(*) FROM Organizations WHERE org_inn = '%1'").arg(m_zeroInn)),
            1);
        QVERIFY(
            count(QStringLiteral("SELECT COUNT(*) FROM Buildings WHERE org_UO_inn = '%1'").arg(m_zeroInn)) >
            0);
    }

    void demoInnsPassTheChecksum() {
        QSqlQuery q = read(QStringLiteral("SELECT org_inn FROM Organizations"));
        int n = 0, twelve = 0;
        while (q.next()) {
            const QString inn = q.value(0).toString();
            // Every organization's INN must pass innValid; the INN itself is printed on failure.
            QVERIFY2(innValid(inn), qPrintable(inn));
            twelve += inn.size() == 12;
            ++n;
        }
        QVERIFY(n >= 20);
        QVERIFY(twelve > 0);
        // The database's own check agrees, also on broken INNs.
        QCOMPARE(value("SELECT fn_Inn_valid('1234567894')").toInt(), 1);
        QCOMPARE(value("SELECT fn_Inn_valid('1234567890')").toInt(), 0);
        QCOMPARE(value("SELECT fn_Inn_valid('123456789047')").toInt(), 1);
        QCOMPARE(value("SELECT fn_Inn_valid('123456789048')").toInt(), 0);
    }

    void everyDemoUserHashChecks() {
        // Demo passwords equal the logins.
        QSqlQuery q = read(
            QStringLiteral("SELECT user_login, user_pass_hash, user_hash, is_admin, org_inn FROM Users"));
        QMap<QString, bool> staff;
        int n = 0;
        while (q.next()) {
            const QString login = q.value(0).toString();
            // The stored hash is four fields split on $: scheme, iteration count, hex salt and hex
            // key.
            const QStringList parts = q.value(1).toString().split('$');
            QCOMPARE(parts.size(), 4);
            QCOMPARE(parts[0], QStringLiteral("pbkdf2-sha256"));
            QCOMPARE(parts[1].toInt(), 10000);
            const QByteArray salt = QByteArray::fromHex(parts[2].toLatin1());
            // A 16-byte salt and 10000 iterations of PBKDF2 with SHA-256 produce a 32-byte key; it
            // must match for the login as password and differ for the login with x appended.
            QCOMPARE(salt.size(), 16);
            const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(
                QCryptographicHash::Sha256, login.toUtf8(), salt, parts[1].toInt(), 32);
            QVERIFY2(key.toHex() == parts[3].toLatin1(), qPrintable(login));
            const QByteArray wrong = QPasswordDigestor::deriveKeyPbkdf2(
                QCryptographicHash::Sha256, (login + "x").toUtf8(), salt, parts[1].toInt(), 32);
            QVERIFY(wrong.toHex() != parts[3].toLatin1());
            // Demo logins are ASCII, which reads the same in the client's 8-bit code page.
            QVERIFY(QString::fromLatin1((login + login).toLatin1()) == login + login);
            // The second hash is the upper-case hex MD5 of the login written twice, taken as
            // Latin-1.
            const QByteArray md5 =
                QCryptographicHash::hash((login + login).toLatin1(), QCryptographicHash::Md5)
                    .toHex()
                    .toUpper();
            QCOMPARE(q.value(2).toString(), QString::fromLatin1(md5));
            if (login == "admin" || login == "user")
                staff[login] = q.value(3).toBool() && !q.value(4).toString().isEmpty();
            ++n;
        }
        QVERIFY(n > 2);
        QCOMPARE(staff.value("admin"), true);
        QVERIFY(staff.contains("user"));
        QCOMPARE(staff.value("user"), false);
    }

    // Each facility id is matched exactly in the paths: only the facility itself and the
    // facilities below it, never one whose path merely contains the id's digits.
    void facilityPathsMatchIdsExactly() {
        // facility_id to facility_path, read once for the whole test.
        QMap<int, QString> path;
        QSqlQuery q = read(QStringLiteral("SELECT facility_id, facility_path FROM Facilities"));
        while (q.next())
            path[q.value(0).toInt()] = q.value(1).toString();
        QVERIFY(path.size() > 12);
        for (auto it = path.cbegin(); it != path.cend(); ++it) {
            // Each path starts with a comma and ends with the facility's own id between commas.
            QVERIFY2(it.value().startsWith(',') && it.value().endsWith(QStringLiteral(",%1,").arg(it.key())),
                     qPrintable(it.value()));
            // The facilities below it, from the paths' own structure.
            int below = 0;
            // Counts the paths that hold the id as a whole comma-separated item, the facility's
            // own path included.
            for (const QString& p : path)
                below += p.split(',', Qt::SkipEmptyParts).contains(QString::number(it.key()));
            // The LIKE with commas on both sides of the id must select exactly the same paths.
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Facilities WHERE facility_path LIKE "
                                          "CONCAT('%,', %1, ',%')")
                               .arg(it.key())),
                     below);
        }
        // Id 1 occurs as digits inside other ids' paths; as a delimited id it does not.
        QVERIFY(count("SELECT COUNT(*) FROM Facilities WHERE facility_path LIKE '%1%'") >
                count("SELECT COUNT(*) FROM Facilities WHERE facility_path LIKE '%,1,%'"));
    }

    // Stored building counts, total and current, must equal the live counts of each address
    // object's buildings.
    void addressCountsFollowBuildings() {
        QCOMPARE(count("SELECT COUNT(*) FROM AddrObj A WHERE build_count_actual <> "
                       "(SELECT COUNT(*) FROM Buildings B WHERE B.AOGUID = A.AOGUID AND B.actual = 1) "
                       "OR build_count <> (SELECT COUNT(*) FROM Buildings B WHERE B.AOGUID = A.AOGUID)"),
                 0);
        // child_count must equal the number of objects naming this one as parent.
        QCOMPARE(count("SELECT COUNT(*) FROM AddrObj A WHERE child_count <> "
                       "(SELECT COUNT(*) FROM AddrObj C WHERE C.PARENTGUID = A.AOGUID)"),
                 0);
        // The triggers keep the counts when buildings are created, retired and removed.
        const QString street = value("SELECT AOGUID FROM AddrObj WHERE AOLEVEL = 7 LIMIT 1").toString();
        // A fixed GUID for the temporary building, removed again at the end of this test.
        const QString guid = "0A0A0A0A-0000-4000-8000-000000000001";
        auto counts = [&] {
            QSqlQuery q =
                read(QStringLiteral("SELECT build_count, build_count_actual FROM AddrObj WHERE AOGUID = '%1'")
                         .arg(street));
            // (-1, -1) when the street row is missing, which then fails the comparisons below.
            return q.next() ? QPair<int, int>(q.value(0).toInt(), q.value(1).toInt())
                            : QPair<int, int>(-1, -1);
        };
        const auto before = counts();
        exec(QStringLiteral(
                 "INSERT INTO Buildings (AOGUID, HOUSEGUID, addr_town, addr_street, addr_street_st, "
                 "addr_build, addr_ord, is_notfromfias, btype_id, ctype_id) VALUES ('%1', '%2', "
                 "'г.Озёрск', 'Тест', 'ул.', '99', 99, 1, 1, 2)")
                 .arg(street, guid));
        // Inserting a current building raises both counts by one; retiring it lowers only the
        // current count.
        QCOMPARE(counts(), qMakePair(before.first + 1, before.second + 1));
        exec(QStringLiteral("UPDATE Buildings SET actual = 0 WHERE HOUSEGUID = '%1'").arg(guid));
        QCOMPARE(counts(), qMakePair(before.first + 1, before.second));
        // Made current again before deleting, so the delete must lower both counts back to their
        // starting values.
        exec(QStringLiteral("UPDATE Buildings SET actual = 1 WHERE HOUSEGUID = '%1'").arg(guid));
        exec(QStringLiteral("DELETE FROM Buildings WHERE HOUSEGUID = '%1'").arg(guid));
        QCOMPARE(counts(), before);
    }

    void passportDescriptionsSelect() {
        // Every coded field of the descriptions has its value list and its join.
        QSqlQuery q = read(QStringLiteral(
            "SELECT FP.table_id, FP.list_table, FP.list_alias, FP.list_id, FP.list_field, TP.SQL_inner "
            "FROM Fields_properties FP INNER JOIN Tables_properties TP ON (TP.table_id = FP.table_id) "
            "WHERE FP.value_kind BETWEEN 61 AND 100"));
        // Coded fields are those with value_kind from 61 to 100; each needs a non-empty list
        // table, and its table's join text must contain the list table, its alias and ON.
        int coded = 0;
        while (q.next()) {
            ++coded;
            QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(q.value(1).toString())) > 0);
            QVERIFY2(q.value(5).toString().contains(
                         QStringLiteral("%1 %2 ON").arg(q.value(1).toString(), q.value(2).toString())),
                     qPrintable(q.value(1).toString()));
        }
        QVERIFY(coded >= 7);
        // Table 1 has at least thirty fields, exactly one primary key, and all five plain value
        // kinds 1, 2, 3, 4 and 6.
        QVERIFY(count("SELECT COUNT(*) FROM Fields_properties WHERE table_id = 1 AND is_field = 1") >= 30);
        QCOMPARE(count("SELECT COUNT(*) FROM Fields_properties WHERE table_id = 1 AND is_PK = 1"), 1);
        QCOMPARE(count("SELECT COUNT(DISTINCT value_kind) FROM Fields_properties WHERE table_id = 1 "
                       "AND value_kind IN (1, 2, 3, 4, 6)"),
                 5);
        QCOMPARE(value("SELECT table_alias FROM Tables_properties WHERE table_id = 3").toString(),
                 QStringLiteral("CN"));
    }

    // ---- procedures ----------------------------------------------------------------------------

    void userActivity() {
        // Clears the leave time on every user so the count below sees only what the procedure
        // sets.
        QVERIFY(m_db->exec("UPDATE Users SET last_user_leave = NULL"));
        const QString hash = value("SELECT user_hash FROM Users WHERE user_login = 'user'").toString();
        // The stored hash is passed in lower case, so the procedure must match it regardless of
        // case.
        exec(QStringLiteral("call pr_Update_user_activity ('%1')").arg(hash.toLower()));
        // Only the user's row gets a leave time; it is recent and equals the activity time.
        QCOMPARE(count("SELECT COUNT(*) FROM Users WHERE last_user_leave IS NOT NULL"), 1);
        QCOMPARE(
            count("SELECT COUNT(*) FROM Users WHERE user_login = 'user' AND "
                  "last_user_leave >= NOW() - INTERVAL 1 MINUTE AND last_user_activity = last_user_leave"),
            1);
        // A well-formed hash with no matching user and a text of the wrong form are refused with
        // different messages, and neither touches any row.
        QCOMPARE(refusal("call pr_Update_user_activity ('00000000000000000000000000000000')"),
                 QStringLiteral("Неизвестный пользователь"));
        QVERIFY(refusal("call pr_Update_user_activity ('admin')")
                    .startsWith("Неверный идентификатор пользователя"));
        QCOMPARE(count("SELECT COUNT(*) FROM Users WHERE last_user_leave IS NOT NULL"), 1);
    }

    void documentsAttachToAllBuildings() {
        // Buildings the administrator's organization serves, and one of its documents.
        const int served =
            count(QStringLiteral("SELECT COUNT(*) FROM Buildings WHERE org_UO_inn = '%1'").arg(m_zeroInn));
        const QString doc =
            value(
                QStringLiteral("SELECT doc_guid FROM Documents WHERE org_inn = '%1' LIMIT 1").arg(m_zeroInn))
                .toString();
        const QString attached =
            QStringLiteral("SELECT COUNT(*) FROM Build_docs WHERE doc_guid = '%1'").arg(doc);
        // Links of other documents, which the delete below must leave untouched.
        const int others = count("SELECT COUNT(*) FROM Build_docs") - count(attached);
        // Attaching the document to all buildings links it to each served building once; repeating
        // the call adds no duplicates.
        exec(QStringLiteral("call pr_Doc_Builds_All_Add ('%1', '%2')").arg(m_zeroInn, doc));
        QCOMPARE(count(attached), served);
        exec(QStringLiteral("call pr_Doc_Builds_All_Add ('%1', '%2')")
                 .arg(m_zeroInn, doc)); // again: no duplicates
        QCOMPARE(count(attached), served);
        // No link may point at a building another organization serves; <=> also catches buildings
        // with no serving organization.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Build_docs BD INNER JOIN Buildings BL ON "
                                      "(BL.HOUSEGUID = BD.HOUSEGUID) WHERE BD.doc_guid = '%1' AND "
                                      "NOT (BL.org_UO_inn <=> '%2')")
                           .arg(doc, m_zeroInn)),
                 0);
        // Deleting removes every link of this document and only those.
        exec(QStringLiteral("call pr_Doc_Builds_All_Del ('%1', '%2')").arg(m_zeroInn, doc));
        QCOMPARE(count(attached), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM Build_docs"), others);

        // An unknown document and a document of another organization are refused, and no link is
        // left behind.
        QCOMPARE(refusal(QStringLiteral("call pr_Doc_Builds_All_Add ('%1', 'NO-SUCH-DOC')").arg(m_zeroInn)),
                 QStringLiteral("Неизвестный документ: NO-SUCH-DOC"));
        QCOMPARE(refusal(QStringLiteral("call pr_Doc_Builds_All_Add ('%1', '%2')").arg(m_inn, doc)),
                 QStringLiteral("Документ %1 принадлежит другой организации").arg(doc));
        QCOMPARE(count(attached), 0);
    }

    void importAccounts_data() {
        QTest::addColumn<QString>("args");
        QTest::addColumn<QString>("message");
        // The argument template of a valid account row; %inn, %house and %zerohouse are
        // placeholders filled in by importAccounts, and each failing row changes one argument.
        const QString ok = "'%inn', '88000001', '%house', '5а', '120,50', '2024-01-31', '1 500.25'";
        // An empty message means the call must succeed.
        QTest::newRow("stored") << ok << "";
        QTest::newRow("unknown organization")
            << QString(ok).replace("%inn", "7707083893") << "Неизвестная организация (ИНН 7707083893)";
        QTest::newRow("malformed INN") << QString(ok).replace("%inn", "77-07") << "Неверный ИНН: 77-07";
        QTest::newRow("unknown building")
            << QString(ok).replace("%house", "NO-HOUSE") << "Неизвестный дом: NO-HOUSE";
        QTest::newRow("building of another organization")
            << QString(ok).replace("%house", "%zerohouse")
            << "Дом %zerohouse не обслуживается организацией (ИНН %inn)";
        // The debt here contains a Cyrillic letter, so it is not a number.
        QTest::newRow("bad debt") << QString(ok).replace("'120,50'", "'12о'")
                                  << "Неверное число (задолженность): 12о";
        // February 30 does not exist, so the date is refused.
        QTest::newRow("bad date") << QString(ok).replace("'2024-01-31'", "'2024-02-30'")
                                  << "Неверная дата (дата): 2024-02-30";
        // A flat number that is only a space counts as missing.
        QTest::newRow("no flat") << QString(ok).replace("'5а'", "' '") << "Не указан номер квартиры";
        QTest::newRow("bad account") << QString(ok).replace("'88000001'", "'88-1'")
                                     << "Неверный номер лицевого счёта: 88-1";
    }

    void importAccounts() {
        QFETCH(QString, args);
        QFETCH(QString, message);
        const QString zeroHouse =
            value(QStringLiteral("SELECT HOUSEGUID FROM Buildings WHERE org_UO_inn = '%1' LIMIT 1")
                      .arg(m_zeroInn))
                .toString();
        // Fills the placeholders in both the arguments and the expected message.
        auto fill = [&](QString s) {
            return s.replace("%zerohouse", zeroHouse).replace("%house", m_house).replace("%inn", m_inn);
        };
        // Removes the test account and flat 5а and marks every other flat of the building deleted,
        // so each row starts from the same state and success must create flat 5а itself.
        exec("DELETE FROM Accounts WHERE account_id = 88000001");
        QVERIFY(m_db->exec(
            QStringLiteral("DELETE FROM Flats WHERE HOUSEGUID = '%1' AND flat_num = '5а'").arg(m_house)));
        QVERIFY(
            m_db->exec(QStringLiteral("UPDATE Flats SET deleted = 1 WHERE HOUSEGUID = '%1'").arg(m_house)));

        // The debt 120,50 with a decimal comma must be stored as 120.5 and 1 500.25 with a space
        // as 1500.25.
        QCOMPARE(refusal("CALL pr_Imp_Accounts(" + fill(args) + ")"), fill(message));
        const QString stored =
            QStringLiteral("SELECT COUNT(*) FROM Accounts WHERE org_inn = '%1' AND account_id = 88000001 "
                           "AND HOUSEGUID = '%2' AND flat_num = '5а' AND debt = 120.5 AND "
                           "charged = 1500.25 AND info_date = '2024-01-31' AND deleted = 0")
                .arg(m_inn, m_house);
        const QString flat =
            QStringLiteral("SELECT COUNT(*) FROM Flats WHERE HOUSEGUID = '%1' AND flat_num = '5а' "
                           "AND deleted = 0")
                .arg(m_house);
        // A refused call stores neither the account nor the flat.
        QCOMPARE(count(stored), message.isEmpty() ? 1 : 0);
        QCOMPARE(count(flat), message.isEmpty() ? 1 : 0);
        if (message.isEmpty()) {
            // A second file revives the account and moves it.
            exec(QStringLiteral("UPDATE Accounts SET deleted = 1 WHERE account_id = 88000001"));
            // Importing the deleted account again with flat 6 restores it and moves it to that
            // flat.
            exec("CALL pr_Imp_Accounts(" + fill(args).replace("'5а'", "'6'") + ")");
            QCOMPARE(count("SELECT COUNT(*) FROM Accounts WHERE account_id = 88000001 AND flat_num = '6' AND "
                           "deleted = 0"),
                     1);
        }
    }

    void importPayments() {
        const QString payments =
            QStringLiteral("SELECT COUNT(*) FROM Payments WHERE org_inn = '%1' AND account_id = %2 "
                           "AND paym_date = '2023-12-05' AND paym_value = 1500.25 AND "
                           "paym_source = 'Касса'")
                .arg(m_inn, m_account);
        // The payment must not exist yet, so the count after the call proves the procedure
        // inserted it.
        QCOMPARE(count(payments), 0);
        // Bound as the import binds them: the INN as a number, the date as a date.
        const QString call = "CALL pr_Imp_Payments(:AOrgINN, :AAccID, :APaymDate, :APaymValue, :APaymSource)";
        // An empty result means the call succeeded.
        QCOMPARE(callBound(call, {m_inn.toLongLong(), m_account, QDate(2023, 12, 5), 1500.25, "Касса"}),
                 QString());
        QCOMPARE(count(payments), 1);
        // The identical payment again leaves one row: the procedure does not insert a duplicate.
        QCOMPARE(callBound(call, {m_inn.toLongLong(), m_account, QDate(2023, 12, 5), 1500.25, "Касса"}),
                 QString());
        QCOMPARE(count(payments), 1); // loading a file again adds nothing

        // The organization whose INN begins with 0, bound as a number without that zero.
        const QString zeroAccount =
            value(
                QStringLiteral("SELECT account_id FROM Accounts WHERE org_inn = '%1' LIMIT 1").arg(m_zeroInn))
                .toString();
        // toLongLong drops the INN's leading zero, yet the payment is stored under the
        // zero-prefixed INN.
        QCOMPARE(callBound(call, {m_zeroInn.toLongLong(), zeroAccount, QDate(2023, 12, 6), 10.0, "Почта"}),
                 QString());
        QCOMPARE(count(QStringLiteral(
                           "SELECT COUNT(*) FROM Payments WHERE org_inn = '%1' AND paym_date = '2023-12-06'")
                           .arg(m_zeroInn)),
                 1);

        // An unknown account and a null date bound with date type are refused with their own
        // messages.
        QCOMPARE(callBound(call, {m_inn, "99999999999", QDate(2023, 12, 5), 1.0, "Касса"}),
                 QStringLiteral("Неизвестный лицевой счёт: 99999999999"));
        QCOMPARE(callBound(call, {m_inn, m_account, QVariant(QMetaType(QMetaType::QDate)), 1.0, "Касса"}),
                 QStringLiteral("Не указана дата платежа"));
        // Passed as text, a month of 13 and a non-numeric sum are refused naming the field in
        // error.
        QCOMPARE(refusal(QStringLiteral("CALL pr_Imp_Payments('%1', '%2', '20231332', '1', 'Касса')")
                             .arg(m_inn, m_account)),
                 QStringLiteral("Неверная дата (дата платежа): 20231332"));
        QCOMPARE(refusal(QStringLiteral("CALL pr_Imp_Payments('%1', '%2', '20231201', 'много', 'Касса')")
                             .arg(m_inn, m_account)),
                 QStringLiteral("Неверное число (сумма): много"));
    }

    void importCounters() {
        // Removes this organization's counters so the counts below see only this test's rows.
        exec(QStringLiteral("DELETE FROM Counters WHERE org_inn = %1").arg(m_inn));
        const QString call =
            QStringLiteral("CALL pr_Imp_Counters('%1', '%2', '%3', 'K-1', 'СХВ-1', 'Кухня', '%4', '%5')");
        // Readings take a decimal comma and dd.MM.yyyy dates; the second call for meter K-1
        // replaces the first, leaving one row.
        exec(call.arg(m_inn, m_account, "1", "123,456", "15.01.2024"));
        exec(call.arg(m_inn, m_account, "1", "124", "15.02.2024")); // the same meter again replaces it
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Counters WHERE org_inn = '%1'").arg(m_inn)), 1);
        // The counter takes the building and flat of its account, the reading 124 and the date
        // 2024-02-15.
        QCOMPARE(count(QStringLiteral(
                           "SELECT COUNT(*) FROM Counters CT INNER JOIN Accounts AC ON "
                           "(AC.org_inn = CT.org_inn AND AC.account_id = CT.account_id) WHERE "
                           "CT.org_inn = '%1' AND CT.HOUSEGUID = AC.HOUSEGUID AND CT.flat_num = AC.flat_num "
                           "AND CT.levid_value = 124 AND CT.levid_date = '2024-02-15' AND CT.ctype_id = 1")
                           .arg(m_inn)),
                 1);
        // Empty reading and date are stored as NULL, adding a second counter of type 4.
        exec(call.arg(m_inn, m_account, "4", "", "")); // a meter without a reading
        QCOMPARE(
            count(QStringLiteral("SELECT COUNT(*) FROM Counters WHERE org_inn = '%1' AND ctype_id = 4 AND "
                                 "levid_value IS NULL AND levid_date IS NULL")
                      .arg(m_inn)),
            1);
        // An unknown counter type, an unknown account and a reading with two commas are refused.
        QCOMPARE(refusal(call.arg(m_inn, m_account, "9", "1", "")),
                 QStringLiteral("Неизвестный тип счётчика: 9"));
        QCOMPARE(refusal(call.arg(m_inn, "123", "1", "1", "")),
                 QStringLiteral("Неизвестный лицевой счёт: 123"));
        QCOMPARE(refusal(call.arg(m_inn, m_account, "1", "1,2,3", "")),
                 QStringLiteral("Неверное число (показания): 1,2,3"));
        // The refused calls added nothing: still the two counters stored above.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Counters WHERE org_inn = '%1'").arg(m_inn)), 2);
    }

    void importAccountBalance() {
        const QString call =
            QStringLiteral("CALL pr_Imp_Account_balance('%1', '%2', '%3', '%4', '%5', '900', '%6')");
        // Loading the same account and period again overwrites the first row; the count of one
        // shows the second call replaced it rather than adding.
        exec(call.arg(m_inn, m_account, "01.11.2023", "30.11.2023", "1000", "100"));
        exec(call.arg(m_inn, m_account, "01.11.2023", "30.11.2023", "1000,5", "100,5"));
        QCOMPARE(
            count(QStringLiteral(
                      "SELECT COUNT(*) FROM Account_balance WHERE org_inn = '%1' AND account_id = %2 AND "
                      "beg_date = '2023-11-01' AND end_date = '2023-11-30' AND credited = 1000.5 AND "
                      "paid = 900 AND end_balance = 100.5")
                      .arg(m_inn, m_account)),
            1);
        // A period starting after its end, a missing start, and November 31 are refused, each with
        // its own message.
        QCOMPARE(refusal(call.arg(m_inn, m_account, "30.11.2023", "01.11.2023", "1", "1")),
                 QStringLiteral("Начало периода позже его окончания: 30.11.2023 - 01.11.2023"));
        QCOMPARE(refusal(call.arg(m_inn, m_account, "", "01.11.2023", "1", "1")),
                 QStringLiteral("Не указана дата начала периода"));
        QCOMPARE(refusal(call.arg(m_inn, m_account, "01.11.2023", "31.11.2023", "1", "1")),
                 QStringLiteral("Неверная дата (окончание периода): 31.11.2023"));
    }

    void importFactWork() {
        // The first measure and its facility, so the pair always belongs together.
        const QString measure =
            value("SELECT measure_id FROM Measures ORDER BY measure_id LIMIT 1").toString();
        const QString facility =
            value("SELECT facility_id FROM Measures ORDER BY measure_id LIMIT 1").toString();
        // innValid is called to show this test's contractor INN passes the check the procedure
        // applies.
        const QString contractor = "500100732259"; // valid 12-digit INN, not in the demo
        QVERIFY(innValid(contractor));
        // Arguments: building, organization INN, contractor INN and name, facility, measure, a
        // text, unit, empty, year, month, two quantities 2.5 and 1, and the sum.
        const QString call = QStringLiteral("CALL pr_Imp_fact_work('%1', '%2', '%3', 'ИП Новиков', '%4', "
                                            "'%5', 'x', 'кв.м', '', '2021', '%6', '2.5', '1', '%7')");
        const QString row =
            QStringLiteral("SELECT CONCAT(FV1_03, '/', FV2_03, '/', FS_03, '/', FS_04) FROM Fact_works "
                           "WHERE year = 2021 AND org_UO_inn = '%1' AND org_PD_inn = '%2' AND "
                           "HOUSEGUID = '%3' AND measure_id = %4")
                .arg(m_inn, contractor, m_house, measure);
        // Two rows for March add up: 2.5 + 2.5 = 5, 1 + 1 = 2, 100 + 50,5 = 150.5, while April
        // stays 0.
        exec(call.arg(m_house, m_inn, contractor, facility, measure, "3", "100"));
        exec(call.arg(m_house, m_inn, contractor, facility, measure, "3", "50,5"));
        QCOMPARE(value(row).toString(), QStringLiteral("5.0000/2.0000/150.5000/0.0000"));
        // An unknown contractor is created as an organization of type 5 with the given name and
        // linked to the building for the year.
        QCOMPARE(count(QStringLiteral(
                           "SELECT COUNT(*) FROM Organizations WHERE org_inn = '%1' AND otype_id = 5 AND "
                           "org_name = 'ИП Новиков'")
                           .arg(contractor)),
                 1);
        QCOMPARE(
            count(QStringLiteral("SELECT COUNT(*) FROM Fact_orgs WHERE year = 2021 AND org_UO_inn = '%1' AND "
                                 "HOUSEGUID = '%2' AND org_PD_inn = '%3' AND deleted = 0")
                      .arg(m_inn, m_house, contractor)),
            1);

        const QString zeroHouse =
            value(QStringLiteral("SELECT HOUSEGUID FROM Buildings WHERE org_UO_inn = '%1' LIMIT 1")
                      .arg(m_zeroInn))
                .toString();
        // Refused: a building of another organization, an eleven-digit contractor INN, an unknown
        // measure whose message echoes the following text argument, month 13, and a sum with two
        // points.
        QCOMPARE(refusal(call.arg(zeroHouse, m_inn, contractor, facility, measure, "3", "1")),
                 QStringLiteral("Дом %1 не обслуживается организацией (ИНН %2)").arg(zeroHouse, m_inn));
        QCOMPARE(refusal(call.arg(m_house, m_inn, "50010073225", facility, measure, "3", "1")),
                 QStringLiteral("Неверный ИНН исполнителя: 50010073225"));
        QCOMPARE(refusal(call.arg(m_house, m_inn, contractor, facility, "999999", "3", "1")),
                 QStringLiteral("Неизвестное мероприятие: 999999 x"));
        QCOMPARE(refusal(call.arg(m_house, m_inn, contractor, facility, measure, "13", "1")),
                 QStringLiteral("Неверный месяц: 13"));
        QCOMPARE(refusal(call.arg(m_house, m_inn, contractor, facility, measure, "3", "1.2.3")),
                 QStringLiteral("Неверное число (сумма): 1.2.3"));
        // None of the refused calls changed the stored March totals.
        QCOMPARE(value(row).toString(), QStringLiteral("5.0000/2.0000/150.5000/0.0000"));
    }
};

// No widgets are needed, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestPortalDb)
#include "TestPortalDb.moc"
