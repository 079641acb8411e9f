/*
 * Reads the portal's line-based sign-in reply by position. lineSpans finds the line boundaries,
 * which SplitReplyLines copies out and MaskReplySecrets uses to rewrite values in place.
 * ReadSignInReply first sorts out failures and the three-line refusal, then copies fixed lines
 * into TAppPrm.
 */
#include "SignInReply.h"

#include <optional>

namespace {

// The SQL port must be at least 1, while the FTP port may be 0. For example, "8080" gives 8080,
// but "70000" or "80a" gives no value.
std::optional<qint32> portValue(const QString& text, int lowest) {
    bool ok = false;
    const int port = text.toInt(&ok, 10);
    if (!ok || port < lowest || port > 65535)
        return std::nullopt;
    return port;
}

// Empty text is not all digits, so an empty INN line stays empty.
bool allDigits(const QString& text) {
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Where one line of a reply lies in its text, line break excluded.
struct LineSpan {
    qsizetype start = 0;
    qsizetype length = 0;
};

// Lines end at CR LF, LF or CR. An empty line between two breaks is a line; a break at the very end
// adds no line.
QList<LineSpan> lineSpans(const QString& reply) {
    // For "a\r\n\nb\r" the spans are (0,1), (3,0) and (4,1). The CR LF pair is one break, the lone
    // LF makes an empty line, and the final CR adds none.
    QList<LineSpan> spans;
    qsizetype start = 0;
    for (qsizetype i = 0; i < reply.size(); ++i) {
        const QChar c = reply.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        spans.append({start, i - start});
        if (c == u'\r' && i + 1 < reply.size() && reply.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < reply.size())
        spans.append({start, reply.size() - start});
    return spans;
}

// Lines of an accepted reply that hold passwords.
constexpr int SqlPasswordLine = 12;
constexpr int FtpPasswordLine = 16;

// Matches "pass" or "pwd" anywhere in the name, in any case; "FtpPass" and "DBPWD" both count.
bool namesPassword(QStringView name) {
    return name.contains(u"pass", Qt::CaseInsensitive) || name.contains(u"pwd", Qt::CaseInsensitive);
}

} // namespace

QString ReplyValue(const QString& line) {
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? QString() : line.mid(eq + 1);
}

QStringList SplitReplyLines(const QString& reply) {
    QStringList lines;
    for (const LineSpan& span : lineSpans(reply))
        lines << reply.mid(span.start, span.length);
    return lines;
}

QString MaskReplySecrets(const QString& reply) {
    const QList<LineSpan> spans = lineSpans(reply);
    const bool accepted = spans.size() >= SignInReplyMinLines;
    QString masked = reply;
    // Right to left, so that the earlier spans keep their places.
    for (qsizetype n = spans.size() - 1; n >= 0; --n) {
        const QStringView line = QStringView(reply).mid(spans[n].start, spans[n].length);
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const bool credential =
            (accepted && (n == SqlPasswordLine || n == FtpPasswordLine)) || namesPassword(line.left(eq));
        // A value that is already empty is left alone. For example, "Pwd=abc" starting at 40 has
        // eq 3, so the 3 characters from 44 become "***".
        if (credential && eq + 1 < line.size())
            masked.replace(spans[n].start + eq + 1, line.size() - eq - 1, QStringLiteral("***"));
    }
    return masked;
}

TReplyVerdict ReadSignInReply(const QString& reply, TAppPrm& app) {
    // An "error:" anywhere in the text fails the reply before it is split.
    if (reply.isEmpty() || reply.contains(QLatin1String("error:")))
        return {};
    const QStringList lines = SplitReplyLines(reply);
    if (lines.size() == 3)
        return {TReplyKind::Refused, lines.at(2)};
    if (lines.size() < SignInReplyMinLines)
        return {};

    // Everything after the first "=" is taken, so a line without "=" gives empty text rather than
    // a failure.
    auto value = [&](int n) { return ReplyValue(lines.at(n)); };
    app.AIP = value(0);
    app.AAppVers = value(3);
    app.AAppUrl = value(4);
    app.AIsAdmin = value(5) == QLatin1String("1");
    app.AUserF = value(6);
    app.AUserN = value(7);
    app.AUserO = value(8);
    app.ASQLHost = value(9);
    const auto sqlPort = portValue(value(10), 1);
    if (!sqlPort)
        return {};
    app.ASQLPort = *sqlPort;
    app.ASQLLogin = value(11);
    app.ASQLPass = value(12);
    app.AFTPHost = value(13);
    const auto ftpPort = portValue(value(14), 0);
    if (!ftpPort)
        return {};
    app.AFTPPort = *ftpPort;
    app.AFTPLog = value(15);
    app.AFTPPwd = value(16);
    const QString inn = value(17);
    app.AOrgINN = allDigits(inn) ? inn : QString();
    return {TReplyKind::Accepted, {}};
}
