/*
 * Builds the UTF-8 text bodies the sign-in script answers with. Lines are joined with CRLF and the
 * body ends with one more CRLF. accepted pairs the names from lineNames with its own value list by
 * position, so both lists must stay aligned. refused and error add fixed leading text to a message
 * that is flattened to one line.
 */
#include "SignInReply.h"

namespace signinreply {

namespace {

// A value never breaks its line.
QString oneLine(QString value) {
    // Each CR or LF becomes one space, so "a\r\nb" becomes "a  b"; a value can never add or shift
    // the lines the client reads by position.
    value.replace(u'\r', u' ');
    value.replace(u'\n', u' ');
    return value;
}

QByteArray joinLines(const QStringList& lines) {
    // The last line is terminated too: three lines give three CRLFs.
    return (lines.join(QStringLiteral("\r\n")) + "\r\n").toUtf8();
}

} // namespace

QStringList lineNames() {
    return {QStringLiteral("ip"),       QStringLiteral("auth"),     QStringLiteral("user_id"),
            QStringLiteral("version"),  QStringLiteral("app_url"),  QStringLiteral("is_admin"),
            QStringLiteral("user_f"),   QStringLiteral("user_n"),   QStringLiteral("user_o"),
            QStringLiteral("sql_host"), QStringLiteral("sql_port"), QStringLiteral("sql_user"),
            QStringLiteral("sql_pass"), QStringLiteral("ftp_host"), QStringLiteral("ftp_port"),
            QStringLiteral("ftp_user"), QStringLiteral("ftp_pass"), QStringLiteral("org_inn")};
}

QByteArray accepted(const SignInFacts& f) {
    // Same order as lineNames(): entry i here is written under name i. The loop below runs over
    // the names, so both lists need the same 18 entries.
    const QStringList values = {f.ip,
                                QStringLiteral("ok"),
                                QString::number(f.userId),
                                f.version,
                                f.appUrl,
                                f.isAdmin ? QStringLiteral("1") : QStringLiteral("0"),
                                f.userF,
                                f.userN,
                                f.userO,
                                f.sqlHost,
                                QString::number(f.sqlPort),
                                f.sqlUser,
                                f.sqlPass,
                                f.ftpHost,
                                QString::number(f.ftpPort),
                                f.ftpUser,
                                f.ftpPass,
                                f.orgInn};
    const QStringList names = lineNames();
    QStringList lines;
    for (qsizetype i = 0; i < names.size(); ++i)
        lines << names[i] + u'=' + oneLine(values[i]);
    return joinLines(lines);
}

QByteArray refused(const QString& message) {
    // The message line carries no name= prefix; the client takes it as the third line.
    return joinLines({QStringLiteral("auth=denied"), QStringLiteral("reason=credentials"), oneLine(message)});
}

QByteArray error(const QString& text) {
    return joinLines({QStringLiteral("error: ") + oneLine(text)});
}

} // namespace signinreply
