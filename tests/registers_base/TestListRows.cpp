// The lists edited in a dialog, driven without a window through their descriptions: the list's
// rows model loads the demo rows, the editor's description takes typed Russian text (comma
// decimals, DD.MM.YYYY) for a row or a new record and writes it; a fresh model shows what was
// typed, and the statements sent are those of the SQL monitor. A refused text names its box with
// the editor's message and writes nothing.
#include "BulletinsDesc.h"
#include "EditorDesc.h"
#include "Errors.h"
#include "FindingsDesc.h"
#include "Format.h"
#include "MonitorStatements.h"
#include "PurResDesc.h"
#include "RedFeesDesc.h"
#include "RegisterHarness.h"
#include "RowsModel.h"
#include "SqlMonitor.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

using TTyped = QHash<QString, QString>;

// A list and its editor, without their record types.
class ListDriver {
public:
    virtual ~ListDriver() = default;
    virtual std::unique_ptr<TRowsModel> Rows(TDM& dm) const = 0;
    // The editor opened on the row of `key` (on a new record when it is empty) by the user, given
    // the typed texts, and OK: the record is written as the editor writes it; returns the note shown and the
    // key of the record written.
    virtual std::pair<QString, QString> Write(TRowsModel& rows, const TSessionUser& user, const QString& key,
                                              const TTyped& typed) const = 0;
};

template <class R, class S> class Driver : public ListDriver {
public:
    Driver(const TListDesc<R, S>& list, const TEditorDesc<R>& editor, std::function<S()> section = {})
        : m_list(list), m_editor(editor), m_section(std::move(section)) {}
    std::unique_ptr<TRowsModel> Rows(TDM& dm) const override {
        return std::make_unique<TRowsModelOf<R>>(*m_list.rows, dm);
    }
    std::pair<QString, QString> Write(TRowsModel& rows, const TSessionUser& user, const QString& key,
                                      const TTyped& typed) const override {
        const TEditTarget target{&rows.Connection(), rows.Scope(), user};
        R opened;
        TDBActionMode mode = amIns;
        if (key.isEmpty()) {
            const S section = m_section ? m_section() : S();
            opened = m_list.newRecord(target, &section);
        } else {
            TreeNode* row = rows.FindRow(key);
            if (!row)
                throw EDomarixError(QStringLiteral("no row ") + key);
            opened = row->Rec<R>();
            mode = amEdt;
        }
        R r = TypedRecord(m_editor, opened, typed);
        const QString note = WriteRecord(m_editor, mode, target, r, opened);
        return {note, m_list.rows->key(r)};
    }

private:
    const TListDesc<R, S>& m_list;
    const TEditorDesc<R>& m_editor;
    std::function<S()> m_section;
};

const Driver<TRedFeesRec, TServiceRec> FeeReductions(RedFeesDesc::List(), RedFeesDesc::Editor(), [] {
    return TServiceRec{1, 1, 11, QStringLiteral("Холодное водоснабжение")};
});
const Driver<TBadWorkRec, TNoSection> Findings(FindingsDesc::List(), FindingsDesc::Editor());
const Driver<TBullRec, TNoSection> Announcements(BulletinsDesc::List(), BulletinsDesc::Editor());
const Driver<TPurResRec, TComResRec> Purchases(PurResDesc::List(), PurResDesc::Editor(), [] {
    return TComResRec{1, QString(), QString()};
});

// Texts name the values of the test database in braces ({inn}, {A}, {year}, {P1}, {today}, …).
struct TWriteCase {
    const char* name;
    const ListDriver* list;
    QString key; // "": a new record
    TTyped typed;
    // The statements of the write, in order, and what the cells of the row written show (column →
    // text) when read again.
    QStringList statements;
    QMap<int, QString> shown;
};

struct TRefusedCase {
    const char* name;
    const ListDriver* list;
    QString key;
    TTyped typed;
    QString field;
    QString message;
    // The organization of the user who writes.
    QString userOrg = QStringLiteral("{inn}");
};

const QString CaseUpdate =
    QStringLiteral("UPDATE Reduced_fees "
                   "SET\r\nreg_num=4,\r\nreg_date='{year}-03-01',\r\nact_num='4',\r\nact_date='2026-02-01',"
                   "\r\ncount_days=7,\r\nelim_date=null,\r\nagroup_id=1,\r\nserv_id=11,\r\ncause_note='"
                   "Авария на вводе, 7,5 ч'"
                   "\r\nWHERE org_UO_inn = '{inn}' and HOUSEGUID = '{A}' and reg_num = 4\r\n");
const QString CaseInsert = QStringLiteral(
    "INSERT INTO Reduced_fees (org_UO_inn, HOUSEGUID, reg_num, reg_date, act_num, act_date, count_days, "
    "elim_date, agroup_id, serv_id, cause_note)\r\nSELECT '{inn}', '{A}', LAST_INSERT_ID(N.num), '{today}', "
    "CAST(N.num AS CHAR), '{today}', 3, '{today}', 2, 11, 'Протечка'\r\nFROM (SELECT COALESCE(MAX(reg_num), "
    "0) + "
    "1 AS num FROM Reduced_fees WHERE org_UO_inn = '{inn}') N");
const QString PurchaseUpdate = QStringLiteral(
    "UPDATE Pur_resources SET\r\norg_SP_inn='{org}',\r\ndoc_num='Д-1',\r\nbdate='{year}-01-01',\r\nedate='"
    "{year}-02-01',\r\npres_price=7.5,\r\npres_volume=1234.5678,\r\nact_recv='act'\r\nWHERE pres_id = "
    "{P1}\r\n");

const QString FindingUpdate = QStringLiteral(
    "UPDATE Bad_works "
    "SET\r\ndoc_name='Акт',\r\ndoc_num='12',\r\ndoc_date='{year}-02-01',\r\ndoc_note='Протечка "
    "кровли, 7,5 м²',\r\nadm_case=1,\r\neliminated=1\r\nWHERE bwork_id = {F1}\r\n");
const QString FindingInsert = QStringLiteral(
    "INSERT INTO Bad_works\r\n(org_INN,doc_name,doc_num,doc_date,doc_note,adm_case,eliminated)\r\nVALUES "
    "('{inn}',\r\n'Предписание',\r\n'7-П',\r\n'{year}-02-01',\r\n'Снег',\r\n0,\r\n0)\r\n");

const QString AnnouncementUpdate = QStringLiteral(
    "UPDATE Bulletins SET\r\nbull_note='Собрание жильцов',\r\nbull_text='Текст',\r\nbull_cdate='{now}',\r\n"
    "bull_edate='{next}-02-01'\r\nWHERE bull_id = {B1} AND user_id IN (SELECT user_id FROM Users WHERE "
    "org_inn = "
    "'{inn}')\r\n");
const QString AnnouncementInsert = QStringLiteral(
    "INSERT INTO Bulletins\r\n(user_id,bull_note,bull_text,bull_cdate,bull_edate,all_build)\r\nVALUES "
    "({U},\r\n"
    "'Субботник',\r\n'В субботу, в 10:00',\r\n'{now}',\r\n'{next}-02-01',\r\n1)\r\n");

const std::vector<TWriteCase>& WriteCases() {
    static const std::vector<TWriteCase> cases{
        {"fee reduction changed",
         &FeeReductions,
         "4",
         {{"edActDate", "01.02.2026"}, {"edCntDays", "7"}, {"edCauseNote", "Авария на вводе, 7,5 ч"}},
         {CaseUpdate},
         {{0, "4"}, {1, "01.03.{year}"}, {3, "01.02.2026"}, {4, "7"}, {7, "Авария на вводе, 7,5 ч"}}},
        {"fee reduction added",
         &FeeReductions,
         "",
         {{"edCntDays", "3"}, {"edAAGrID", "РСО"}, {"edCauseNote", "Протечка"}},
         {CaseInsert},
         {{0, "6"}, {2, "6"}, {4, "3"}, {6, "РСО"}, {7, "Протечка"}}},
        {"purchase changed",
         &Purchases,
         "{P1}",
         {{"edPrice", "7,5"}, {"edEDate", "01.02.{year}"}},
         {PurchaseUpdate},
         {{1, "Д-1"}, {3, "01.02.{year}"}, {5, "7,50"}, {6, "1\u00A0234,57"}, {7, "act"}}},
        {"finding changed",
         &Findings,
         "{F1}",
         {{"edDocDate", "01.02.{year}"}, {"edDocNote", "Протечка кровли, 7,5 м²"}, {"edElim", "1"}},
         {FindingUpdate},
         {{0, "Акт №12 от 01.02.{year}"}, {1, "Протечка кровли, 7,5 м²"}, {2, "+"}, {3, "+"}}},
        {"announcement changed",
         &Announcements,
         "{B1}",
         {{"edNote", "Собрание жильцов"}, {"edEDate", "01.02.{next}"}},
         {"SELECT NOW()", AnnouncementUpdate},
         {{1, "{todayShown}"},
          {2, "Собрание жильцов"},
          {3, "Текст"},
          {4, "01.02.{next}"},
          {5, "Весь жилфонд УК"}}},
        {"announcement added",
         &Announcements,
         "",
         {{"edNote", "Субботник"}, {"edText", "В субботу, в 10:00"}, {"edEDate", "01.02.{next}"}},
         {"SELECT NOW()", AnnouncementInsert},
         {{2, "Субботник"}, {3, "В субботу, в 10:00"}, {4, "01.02.{next}"}, {5, "Весь жилфонд УК"}}},
        {"finding added",
         &Findings,
         "",
         {{"edDocName", "Предписание"},
          {"edDocNum", "7-П"},
          {"edDocDate", "01.02.{year}"},
          {"edDocNote", "Снег"}},
         {FindingInsert},
         {{0, "Предписание №7-П от 01.02.{year}"}, {1, "Снег"}, {2, ""}, {3, ""}}},
    };
    return cases;
}

const std::vector<TRefusedCase>& RefusedCases() {
    static const std::vector<TRefusedCase> cases{
        {"fee reduction without days",
         &FeeReductions,
         "4",
         {{"edCntDays", "0"}},
         "edCntDays",
         "Не указано количество дней"},
        {"fee reduction with no date",
         &FeeReductions,
         "4",
         {{"edRegDate", "30.02.2026"}},
         "edRegDate",
         "\"30.02.2026\" не является датой"},
        {"fee reduction with a taken number",
         &FeeReductions,
         "4",
         {{"edRegNum", "5"}},
         "edRegNum",
         "Номер заявления 5 уже занят"},
        {"fee reduction without a cause",
         &FeeReductions,
         "",
         {{"edCauseNote", ""}},
         "edCauseNote",
         "Не указана причина"},
        {"purchase with a typo",
         &Purchases,
         "{P1}",
         {{"edPrice", "7,5x"}},
         "edPrice",
         "\"7,5x\" не является числом"},
        {"purchase without a tariff", &Purchases, "{P1}", {{"edPrice", "0"}}, "edPrice", "Не введен тариф"},
        {"finding without a description",
         &Findings,
         "",
         {{"edDocName", "Акт"}, {"edDocNum", "1"}},
         "edDocNote",
         "Не введено описание факта"},
        {"finding with no date",
         &Findings,
         "{F1}",
         {{"edDocDate", "31.02.2026"}},
         "edDocDate",
         "\"31.02.2026\" не является датой"},
        {"announcement without a title",
         &Announcements,
         "{B1}",
         {{"edNote", "  "}},
         "edNote",
         "Не введен заголовок"},
        {"announcement ending before its save",
         &Announcements,
         "{B1}",
         {{"edEDate", "01.02.2020"}},
         "edEDate",
         "Дата окончания действия объявления не может быть меньше даты его создания"},
        {"announcement for another organization",
         &Announcements,
         "",
         {{"edNote", "Чужое"}},
         "",
         "Объявление публикуется от имени организации пользователя, который его создал. Создать объявление "
         "другой "
         "организации нельзя: войдите в программу под учетной записью этой организации.",
         "{other}"},
        {"purchase without a supplier",
         &Purchases,
         "",
         {{"edDocNum", "Д-2"}},
         "edOrgSP",
         "Не указан поставщик услуги"},
    };
    return cases;
}

// The columns of the lists.
constexpr int ListColumns = 8;

// The statements a monitor logged from line `from` on, and whether any of them was a write.
QStringList Statements(const SqlMonitor& monitor, qsizetype from) {
    // The server's time of a save is what it was.
    static const QRegularExpression now(QStringLiteral("'\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d'"));
    QStringList statements = MonitorStatements(monitor, from);
    for (QString& statement : statements)
        statement.replace(now, QStringLiteral("'{now}'"));
    return statements;
}

bool Wrote(const SqlMonitor& monitor, qsizetype from) {
    return monitor.lines().mid(from).contains(QStringLiteral("--Exec--"));
}

} // namespace

class TestListRows : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TestDb> db;
    // The models' own connection: the program's account, a monitor of its own.
    std::unique_ptr<TDM> own;
    QHash<QString, QString> names;

    QString Named(QString text) const {
        for (auto it = names.cbegin(); it != names.cend(); ++it)
            text.replace(u'{' + it.key() + u'}', it.value());
        return text;
    }
    TTyped Named(const TTyped& typed) const {
        TTyped named;
        for (auto it = typed.cbegin(); it != typed.cend(); ++it)
            named.insert(it.key(), Named(it.value()));
        return named;
    }
    // The user the window acts for, of an organization.
    TSessionUser User(const QString& org) const {
        return {names["U"].toInt(), QStringLiteral("list.staff"), {}, {}, {}, Named(org)};
    }
    std::unique_ptr<TRowsModel> Loaded(const ListDriver& list) {
        std::unique_ptr<TRowsModel> rows = list.Rows(*own);
        rows->Load({names["inn"], names["A"], names["year"].toInt()});
        return rows;
    }
    // The texts of a row's cells; none when the list has no row of the key.
    QStringList Texts(TRowsModel& rows, const QString& key) {
        QStringList texts;
        if (TreeNode* row = rows.FindRow(Named(key))) {
            for (int c = 0; c < ListColumns; ++c)
                texts << rows.Text(*row, c);
        }
        return texts;
    }

private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        db = std::make_unique<TestDb>(TestDb::Content::Demo);
        QVERIFY2(db->isOpen(), qPrintable(db->error()));
        own = std::make_unique<TDM>(nullptr, false);
        own->open(db->params());
        ServedPair pair;
        QVERIFY(pair.Load());
        names["inn"] = pair.inn;
        names["A"] = pair.guidA;
        names["B"] = pair.guidB;
        names["year"] = QString::number(QDate::currentDate().year());
        names["org"] = db->value("SELECT MIN(org_inn) FROM Organizations").toString();
        names["other"] =
            db->value(Named("SELECT MIN(org_inn) FROM Organizations WHERE org_inn <> '{inn}'")).toString();
        names["next"] = QString::number(QDate::currentDate().year() + 1);
        names["todayShown"] = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
        // Announcements are listed under the organization of their author, a user of the portal.
        QVERIFY(db->exec(
            Named("INSERT INTO Users (user_login, user_pass_hash, org_inn) VALUES ('list.staff', 'x', "
                  "'{inn}')")));
        names["U"] = db->value("SELECT user_id FROM Users WHERE user_login = 'list.staff'").toString();
    }
    void cleanupTestCase() {
        own.reset();
        db.reset();
    }
    // Two cases of the organization (one of another building), an announcement of its user, a
    // finding in building A and a purchase of resource 1.
    void init() {
        for (const QString& sql :
             {QStringLiteral("DELETE FROM Reduced_fees WHERE org_UO_inn = '{inn}'"),
              QStringLiteral("INSERT INTO Reduced_fees (org_UO_inn, HOUSEGUID, reg_num, reg_date, act_num, "
                             "act_date, count_days, serv_id, cause_note) VALUES ('{inn}', '{A}', 4, "
                             "'{year}-03-01', '4', '{year}-03-02', 2, 11, 'Авария'), ('{inn}', '{B}', 5, "
                             "'{year}-03-01', '5', NULL, 1, 11, 'Иное')"),
              QStringLiteral("DELETE FROM Bad_works WHERE org_INN = '{inn}'"),
              QStringLiteral(
                  "INSERT INTO Bad_works (org_INN, doc_name, doc_num, doc_date, doc_note, adm_case) "
                  "VALUES ('{inn}', 'Акт', '12', '{year}-05-10', 'Протечка', 1)"),
              QStringLiteral(
                  "INSERT INTO Bworks_builds (bwork_id, HOUSEGUID) SELECT MAX(bwork_id), '{A}' FROM "
                  "Bad_works WHERE org_INN = '{inn}'"),
              QStringLiteral("DELETE FROM Bulletins WHERE user_id = {U}"),
              QStringLiteral(
                  "INSERT INTO Bulletins (user_id, bull_note, bull_text, bull_cdate, bull_edate, all_build) "
                  "VALUES ({U}, 'Собрание', 'Текст', NOW() - INTERVAL 10 DAY, CURDATE() + INTERVAL 5 DAY, "
                  "1)"),
              QStringLiteral("DELETE FROM Pur_resources WHERE org_UO_inn = '{inn}'"),
              QStringLiteral(
                  "INSERT INTO Pur_resources (cres_id, org_UO_inn, org_SP_inn, doc_num, bdate, edate, "
                  "pres_price, pres_volume, act_recv) VALUES (1, '{inn}', '{org}', 'Д-1', "
                  "'{year}-01-01', '{year}-12-31', 10.5, 1234.5678, 'act')")})
            QVERIFY2(db->exec(Named(sql)), qPrintable(db->error()));
        names["P1"] =
            db->value(Named("SELECT MAX(pres_id) FROM Pur_resources WHERE org_UO_inn = '{inn}'")).toString();
        names["B1"] = db->value(Named("SELECT MAX(bull_id) FROM Bulletins WHERE user_id = {U}")).toString();
        names["F1"] =
            db->value(Named("SELECT MAX(bwork_id) FROM Bad_works WHERE org_INN = '{inn}'")).toString();
        names["today"] = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    }

    // What the user typed is written with the statements of the editor on the model's connection
    // alone, and a fresh model shows it; the boxes left alone keep their values to the last digit.
    void typedTextIsWrittenAndReadBack_data() {
        QTest::addColumn<int>("index");
        for (size_t i = 0; i < WriteCases().size(); ++i)
            QTest::newRow(WriteCases()[i].name) << int(i);
    }
    void typedTextIsWrittenAndReadBack() {
        QFETCH(int, index);
        const TWriteCase& c = WriteCases()[size_t(index)];
        std::unique_ptr<TRowsModel> rows = Loaded(*c.list);
        QVERIFY(rows->TotalCount() > 0);
        const int programStatements = db->dm().monitor().sectionCount();
        const qsizetype from = own->monitor().lines().size();
        const auto [note, key] = c.list->Write(*rows, User("{inn}"), Named(c.key), Named(c.typed));
        QCOMPARE(note, QString());
        QStringList sent = Statements(own->monitor(), from);
        // A new record's offered number and date are read before the editor opens.
        if (c.key.isEmpty())
            sent = sent.mid(std::max<qsizetype>(sent.size() - c.statements.size(), 0));
        QStringList expected;
        for (const QString& s : c.statements)
            expected << Named(s);
        QCOMPARE(sent, expected);
        QCOMPARE(db->dm().monitor().sectionCount(), programStatements);

        std::unique_ptr<TRowsModel> fresh = Loaded(*c.list);
        const QStringList texts = Texts(*fresh, key);
        QVERIFY2(!texts.isEmpty(), qPrintable(key));
        for (auto it = c.shown.cbegin(); it != c.shown.cend(); ++it)
            QCOMPARE(texts[it.key()], Named(it.value()));
    }

    // A text the editor refuses, or a value the database does not take, names its box with the
    // editor's message; nothing is written and the row reads as before.
    void refusedTextWritesNothing_data() {
        QTest::addColumn<int>("index");
        for (size_t i = 0; i < RefusedCases().size(); ++i)
            QTest::newRow(RefusedCases()[i].name) << int(i);
    }
    void refusedTextWritesNothing() {
        QFETCH(int, index);
        const TRefusedCase& c = RefusedCases()[size_t(index)];
        std::unique_ptr<TRowsModel> rows = Loaded(*c.list);
        const QStringList before = Texts(*rows, c.key);
        const int count = rows->TotalCount();
        const qsizetype from = own->monitor().lines().size();
        QString field, message;
        try {
            c.list->Write(*rows, User(c.userOrg), Named(c.key), Named(c.typed));
        } catch (const EFieldRefused& e) {
            field = e.field();
            message = e.message();
        }
        QCOMPARE(message, c.message);
        QCOMPARE(field, c.field);
        QVERIFY(!Wrote(own->monitor(), from));
        std::unique_ptr<TRowsModel> fresh = Loaded(*c.list);
        QCOMPARE(fresh->TotalCount(), count);
        QCOMPARE(Texts(*fresh, c.key), before);
    }

    // A record another user deleted meanwhile: the update finds no row and reports it gone.
    void recordGoneIsReported() {
        std::unique_ptr<TRowsModel> rows = Loaded(Purchases);
        QVERIFY(db->exec(Named("DELETE FROM Pur_resources WHERE pres_id = {P1}")));
        QVERIFY_THROWS_EXCEPTION(ERecordGone,
                                 Purchases.Write(*rows, User("{inn}"), names["P1"], {{"edPrice", "8"}}));
    }
};

QTEST_MAIN(TestListRows)
#include "TestListRows.moc"
