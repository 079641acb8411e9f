/*
 * Checks how the portal's sign-in reply is read. SplitReplyLines splits the reply into lines,
 * ReplyValue takes the text after a line's first "=", ReadSignInReply classifies the reply and
 * copies its fields into a TAppPrm, and MaskReplySecrets hides credentials before a reply is
 * shown. Rows build replies from acceptedLines and change single lines by index, because fields
 * are read by position, not by name. The tests cover line counts, port checks, the admin flag and
 * INN rules, and which fields a failed reply has already written.
 */
#include "SignInReply.h"

#include <QTest>

// Lets TReplyKind serve as a test data column for QFETCH.
Q_DECLARE_METATYPE(TReplyKind)

namespace {

// An accepted reply's 18 lines as the portal sends them.
QStringList acceptedLines() {
    // Rows below replace lines by index: 5 is the admin flag, 10 the database port, 12 its
    // password, 14 the FTP port, 16 the FTP password and 17 the INN. The value "p=w" checks that
    // only the first "=" splits a line.
    return {QStringLiteral("ip=127.0.0.1"),
            QStringLiteral("auth=ok"),
            QStringLiteral("user_id=7"),
            QStringLiteral("version=1.0.4.0"),
            QStringLiteral("app_url=http://h/s.exe"),
            QStringLiteral("is_admin=1"),
            QStringLiteral("user_f=Иванов"),
            QStringLiteral("user_n=Иван"),
            QStringLiteral("user_o=Иванович"),
            QStringLiteral("sql_host=db.example"),
            QStringLiteral("sql_port=3307"),
            QStringLiteral("sql_user=app"),
            QStringLiteral("sql_pass=p=w"),
            QStringLiteral("ftp_host=ftp.example"),
            QStringLiteral("ftp_port=21"),
            QStringLiteral("ftp_user=f"),
            QStringLiteral("ftp_pass=fp"),
            QStringLiteral("org_inn=7701234567")};
}

QString joined(const QStringList& lines) {
    // Every line, the last one included, ends in CR LF.
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

} // namespace

class TestSignInReply : public QObject {
    Q_OBJECT
private slots:
    void replyValue_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("value");
        QTest::newRow("name and value") << "sql_host=db"
                                        << "db";
        // Only the first "=" separates name from value.
        QTest::newRow("value with =") << "x=a=b"
                                      << "a=b";
        // A line without "=" gives an empty value, not the whole line.
        QTest::newRow("no =") << "is_admin"
                              << "";
        QTest::newRow("empty value") << "user_o="
                                     << "";
        QTest::newRow("empty name") << "=v"
                                    << "v";
        QTest::newRow("blanks kept") << "v= 1.0 "
                                     << " 1.0 ";
    }
    void replyValue() {
        QFETCH(QString, line);
        QFETCH(QString, value);
        QCOMPARE(ReplyValue(line), value);
    }

    void splitLines_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("CR LF") << "a\r\nb" << QStringList{"a", "b"};
        QTest::newRow("LF and CR mixed") << "a\nb\rc" << QStringList{"a", "b", "c"};
        QTest::newRow("final break adds no line") << "a\r\nb\r\n" << QStringList{"a", "b"};
        QTest::newRow("empty line between breaks") << "a\n\nb" << QStringList{"a", "", "b"};
        // CR LF is one break but LF CR is two, so an empty line stands between them.
        QTest::newRow("LF CR is two breaks") << "a\n\rb" << QStringList{"a", "", "b"};
        // A lone break gives one empty line, while an empty reply gives no lines.
        QTest::newRow("only a break") << "\n" << QStringList{""};
        QTest::newRow("empty") << "" << QStringList{};
    }
    void splitLines() {
        QFETCH(QString, reply);
        QFETCH(QStringList, lines);
        QCOMPARE(SplitReplyLines(reply), lines);
    }

    void verdict_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<TReplyKind>("kind");
        QTest::addColumn<QString>("message");
        const QStringList ok = acceptedLines();
        QTest::newRow("empty") << "" << TReplyKind::Failed << "";
        // Any "error:" text fails the reply, even inside a field value of an otherwise complete
        // reply.
        QTest::newRow("error text") << "error: bad request\r\n" << TReplyKind::Failed << "";
        QStringList inValue = ok;
        inValue[8] = QStringLiteral("user_o=an error: inside");
        QTest::newRow("error: inside a value") << joined(inValue) << TReplyKind::Failed << "";
        // A reply of exactly three lines is a refusal, and its third line becomes the message,
        // with or without a final break.
        QTest::newRow("three lines") << "auth=denied\r\nreason=x\r\nНеверный пароль\r\n"
                                     << TReplyKind::Refused << "Неверный пароль";
        QTest::newRow("three lines, no final break") << "a\nb\nc" << TReplyKind::Refused << "c";
        QTest::newRow("two lines") << "a\r\nb\r\n" << TReplyKind::Failed << "";
        // Fewer than 18 lines fail, except for exactly three; 18 or more are accepted.
        QTest::newRow("17 lines") << joined(ok.mid(0, 17)) << TReplyKind::Failed << "";
        QTest::newRow("18 lines") << joined(ok) << TReplyKind::Accepted << "";
        QStringList thirty = ok;
        for (int i = 18; i < 30; ++i)
            thirty << QStringLiteral("extra%1=x").arg(i);
        QTest::newRow("30 lines") << joined(thirty) << TReplyKind::Accepted << "";
        QStringList port = ok;
        port[10] = QStringLiteral("sql_port=33o6");
        // The database port must be a number from 1 to 65535, so "33o6", 70000 and 0 all fail.
        QTest::newRow("port not a number") << joined(port) << TReplyKind::Failed << "";
        port[10] = QStringLiteral("sql_port=70000");
        QTest::newRow("port out of range") << joined(port) << TReplyKind::Failed << "";
        port[10] = QStringLiteral("sql_port=0");
        QTest::newRow("database port 0") << joined(port) << TReplyKind::Failed << "";
        port = ok;
        port[14] = QStringLiteral("ftp_port=");
        // The FTP port is checked as well; an empty or negative value fails.
        QTest::newRow("empty ftp port") << joined(port) << TReplyKind::Failed << "";
        port[14] = QStringLiteral("ftp_port=-1");
        QTest::newRow("negative ftp port") << joined(port) << TReplyKind::Failed << "";
    }
    void verdict() {
        QFETCH(QString, reply);
        QFETCH(TReplyKind, kind);
        QFETCH(QString, message);
        TAppPrm app;
        const TReplyVerdict v = ReadSignInReply(reply, app);
        QCOMPARE(v.kind, kind);
        QCOMPARE(v.message, message);
    }

    void fillsSessionByPosition() {
        TAppPrm app;
        app.AAppDir = QStringLiteral("/opt/domarix/");
        app.AUserID = 42;
        QStringList lines = acceptedLines();
        // The contents of the auth and user_id lines are not checked, and AUserID still holds 42
        // below, so user_id is not copied.
        lines[1] = QStringLiteral("whatever");
        lines[2] = QStringLiteral("no equals sign");
        // Lines past the 18th are ignored, even ones named like a field that is read.
        for (int i = 18; i < 30; ++i)
            lines << QStringLiteral("org_inn=9999999999");
        QCOMPARE(ReadSignInReply(joined(lines), app).kind, TReplyKind::Accepted);
        QCOMPARE(app.AIP, QStringLiteral("127.0.0.1"));
        QCOMPARE(app.AAppVers, QStringLiteral("1.0.4.0"));
        QCOMPARE(app.AAppUrl, QStringLiteral("http://h/s.exe"));
        QVERIFY(app.AIsAdmin);
        QCOMPARE(app.AUserF, QStringLiteral("Иванов"));
        QCOMPARE(app.AUserN, QStringLiteral("Иван"));
        QCOMPARE(app.AUserO, QStringLiteral("Иванович"));
        QCOMPARE(app.ASQLHost, QStringLiteral("db.example"));
        QCOMPARE(app.ASQLPort, 3307);
        QCOMPARE(app.ASQLLogin, QStringLiteral("app"));
        QCOMPARE(app.ASQLPass, QStringLiteral("p=w"));
        QCOMPARE(app.AFTPHost, QStringLiteral("ftp.example"));
        QCOMPARE(app.AFTPPort, 21);
        QCOMPARE(app.AFTPLog, QStringLiteral("f"));
        QCOMPARE(app.AFTPPwd, QStringLiteral("fp"));
        QCOMPARE(app.AOrgINN, QStringLiteral("7701234567")); // lines after 17 are ignored
        // Fields the reply does not carry, such as AAppDir and AUserID, keep their earlier values.
        QCOMPARE(app.AAppDir, QStringLiteral("/opt/domarix/"));
        QCOMPARE(app.AUserID, 42);
    }

    void adminFlagAndInn_data() {
        QTest::addColumn<QString>("adminLine");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QString>("innLine");
        QTest::addColumn<QString>("inn");
        QTest::newRow("admin 1, INN of 12 digits") << "is_admin=1" << true << "org_inn=770123456789"
                                                   << "770123456789";
        // The admin flag is set only by the exact value "1"; a missing "=", "true" or a trailing
        // blank all leave it false.
        QTest::newRow("no = means not admin") << "1" << false << "org_inn=0123456789"
                                              << "0123456789";
        QTest::newRow("admin 'true' is not 1") << "is_admin=true" << false << "org_inn="
                                               << "";
        QTest::newRow("admin with blank") << "is_admin=1 " << false << "org_inn=77a1"
                                          << "";
        // Only the all-digit INNs in these rows are kept; the empty value, one with a letter and
        // one with quotes all leave AOrgINN empty.
        QTest::newRow("INN with a quote is not used") << "is_admin=0" << false << "org_inn=1' OR '1'='1"
                                                      << "";
    }
    void adminFlagAndInn() {
        QFETCH(QString, adminLine);
        QFETCH(bool, admin);
        QFETCH(QString, innLine);
        QFETCH(QString, inn);
        QStringList lines = acceptedLines();
        lines[5] = adminLine;
        lines[17] = innLine;
        TAppPrm app;
        // A stale value shows that a rejected INN replaces the old value and does not keep it.
        app.AOrgINN = QStringLiteral("stale");
        QCOMPARE(ReadSignInReply(joined(lines), app).kind, TReplyKind::Accepted);
        QCOMPARE(app.AIsAdmin, admin);
        QCOMPARE(app.AOrgINN, inn);
    }

    void failedReplyKeepsEarlierFields() {
        QStringList lines = acceptedLines();
        lines[10] = QStringLiteral("sql_port=abc");
        TAppPrm app;
        app.ASQLLogin = QStringLiteral("previous");
        QCOMPARE(ReadSignInReply(joined(lines), app).kind, TReplyKind::Failed);
        // Fields are written in order, so the host before the bad port is already set, while the
        // login after it keeps its earlier value.
        QCOMPARE(app.ASQLHost, QStringLiteral("db.example"));
        QCOMPARE(app.ASQLLogin, QStringLiteral("previous"));
    }

    // What may be shown of a reply: credential values masked, all else (breaks included) as sent.
    void maskedReply_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("shown");
        QStringList masked = acceptedLines();
        // In a reply of accepted length, the values at indices 12 and 16 are masked.
        masked[12] = QStringLiteral("sql_pass=***");
        masked[16] = QStringLiteral("ftp_pass=***");
        QTest::newRow("accepted, CR LF") << joined(acceptedLines()) << joined(masked);
        QStringList renamed = acceptedLines();
        renamed[12] = QStringLiteral("x=secret");
        // An empty value stays empty and does not become "***".
        renamed[16] = QStringLiteral("y=");
        QStringList renamedShown = renamed;
        renamedShown[12] = QStringLiteral("x=***");
        QTest::newRow("by position, LF, no final break") << renamed.join(u'\n') << renamedShown.join(u'\n');
        QStringList badPort = acceptedLines();
        badPort[10] = QStringLiteral("sql_port=x");
        QStringList badPortShown = masked;
        badPortShown[10] = badPort[10];
        // This reply fails on its port, yet masking still goes by position, and lone CR breaks are
        // kept as sent.
        QTest::newRow("bad port line")
            << joined(badPort).replace(QStringLiteral("\r\n"), QStringLiteral("\r"))
            << joined(badPortShown).replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
        // A short reply is masked by line name, ignoring case, and everything after the first "="
        // is replaced; a value that merely reads "pass" is left alone.
        QTest::newRow("short reply, named lines")
            << QStringLiteral("error: db\r\nSQL_PASS=a=b\r\nuser_pwd=q\r\nnote=pass")
            << QStringLiteral("error: db\r\nSQL_PASS=***\r\nuser_pwd=***\r\nnote=pass");
        // A refusal carries no credential lines and is shown unchanged.
        QTest::newRow("refusal") << QStringLiteral("auth=denied\r\nreason=credentials\r\nНеверный пароль\r\n")
                                 << QStringLiteral(
                                        "auth=denied\r\nreason=credentials\r\nНеверный пароль\r\n");
        QTest::newRow("empty") << QString() << QString();
    }
    void maskedReply() {
        QFETCH(QString, reply);
        QTEST(MaskReplySecrets(reply), "shown");
    }
};

QTEST_GUILESS_MAIN(TestSignInReply)
#include "TestSignInReply.moc"
