#include "SignInReply.h"

#include <optional>

namespace {

std::optional<qint32> portValue(const QString& text, int lowest) {
    bool ok = false;
    const int port = text.toInt(&ok, 10);
    if (!ok || port < lowest || port > 65535)
        return std::nullopt;
    return port;
}

bool allDigits(const QString& text) {
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

QString ReplyValue(const QString& line) {
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? QString() : line.mid(eq + 1);
}

QStringList SplitReplyLines(const QString& reply) {
    QStringList lines;
    QString current;
    bool open = false; // whether `current` is a line that has started (and not yet been broken)
    for (qsizetype i = 0; i < reply.size(); ++i) {
        const QChar c = reply.at(i);
        if (c == u'\r' || c == u'\n') {
            lines << current;
            current.clear();
            open = false;
            if (c == u'\r' && i + 1 < reply.size() && reply.at(i + 1) == u'\n')
                ++i;
        } else {
            current += c;
            open = true;
        }
    }
    if (open)
        lines << current;
    return lines;
}

TReplyVerdict ReadSignInReply(const QString& reply, TAppPrm& app) {
    if (reply.isEmpty() || reply.contains(QLatin1String("error:")))
        return {};
    const QStringList lines = SplitReplyLines(reply);
    if (lines.size() == 3)
        return {TReplyKind::Refused, lines.at(2)};
    if (lines.size() < SignInReplyMinLines)
        return {};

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
