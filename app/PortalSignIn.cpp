/*
 * Runs the sign-in loop against the portal. exchange() refuses plain HTTP to another computer,
 * applies the key and certificate-authority settings, and sends the credentials from ConPrm,
 * either directly or through the user's proxy. PortalSignIn reads the reply into AppPrm. It then
 * offers an update or opens the database. On any failure it reports the reason and repeats with
 * whatever ConPrm the retry dialog leaves.
 */
#include "PortalSignIn.h"

#include "ConnectDlg.h"
#include "DatabaseSession.h"
#include "HSDialogs.h"
#include "PortalSettings.h"
#include "SessionParams.h"
#include "SignInReply.h"
#include "UpdaterStart.h"
#include "VersionInfo.h"
#include "preauth.h"

#include <QEventLoop>
#include <QTimer>
#include <QUrl>

namespace {

// The program ends this long after handing over to the updater.
constexpr int UpdaterHandOverDelay = 1000;

struct TExchange {
    QString reply;
    QString refusal; // why nothing was sent, or why the portal's connection was refused
};

TExchange exchange() {
    const QUrl url(SignInUrl());
    // The check runs before anything is sent. An http address whose host is not local returns an
    // empty reply together with the refusal text.
    if (url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 && !PlainHttpAllowed(url))
        return {QString(), QStringLiteral("Адрес портала %1 не защищён: без шифрования (http) вход возможен "
                                          "только на этом компьютере, укажите адрес https://. "
                                          "Логин и пароль не отправлены.")
                               .arg(url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemovePath))};
    // These settings are applied on every pass, so values changed between attempts take effect on
    // the retry.
    ostrel_set_cryptkey(PortalCryptKey());
    ostrel_set_ca_file(PortalCaFile());
    TExchange result;
    // Without a proxy, the proxy host, port and credentials go out empty or zero. With a proxy,
    // proxy authentication is requested only when a proxy login is set.
    if (!ConPrm.APUsed)
        result.reply = ostrel_web_auth(SignInUrl(), ConPrm.AUserLog, ConPrm.AUserPwd, QString(), 0, false,
                                       QString(), QString());
    else
        result.reply =
            ostrel_web_auth(SignInUrl(), ConPrm.AUserLog, ConPrm.AUserPwd, ConPrm.APHost, ConPrm.APPort,
                            !ConPrm.APLogin.isEmpty(), ConPrm.APLogin, ConPrm.APPass);
    const QString tls = ostrel_tls_error();
    // A TLS error becomes the refusal only when no reply arrived. A reply that did arrive is
    // judged on its own.
    if (result.reply.isEmpty() && !tls.isEmpty())
        result.refusal = QStringLiteral("Защищённое соединение с порталом не установлено, логин и пароль не "
                                        "отправлены:\r\n") +
                         tls;
    return result;
}

void offerUpdate() {
    if (MsgConfirmFmt(QStringLiteral("Обнаружена новая версия программы - %s\r\n"
                                     "Скачать новую версию и обновить программу?"),
                      {AppPrm.AAppVers}))
        StartUpdater(AppPrm.AAppDir, AppPrm.AAppUrl, AppPrm.AAppVers);
    // This pause runs whether or not the user accepted the update. PortalSignIn then returns
    // Updating and the program ends.
    QEventLoop wait;
    QTimer::singleShot(UpdaterHandOverDelay, &wait, &QEventLoop::quit);
    wait.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

QString OwnProductVersion() {
    TVersionInfo info;
    return info.ProductVersion();
}

TSignInEnd PortalSignIn(TDatabaseSession& session, const std::function<bool()>& askAgain) {
    for (;;) {
        const TExchange sent = exchange();
        const QString& reply = sent.reply;
        const TReplyVerdict verdict = ReadSignInReply(reply, AppPrm);
        // A refused reply shows the portal's own message first. Control then falls through to the
        // general failure message below.
        if (verdict.kind == TReplyKind::Refused)
            MsgError(verdict.message);
        if (verdict.kind == TReplyKind::Accepted) {
            if (IsUpdateOffered(OwnProductVersion(), AppPrm.AAppVers, OlderVersionsAllowed())) {
                offerUpdate();
                return TSignInEnd::Updating;
            }
            // An accepted reply whose database connection fails takes the same failure-and-retry
            // path as a refusal.
            if (session.ConnectDatabase())
                return TSignInEnd::Connected;
        }
        // Without a reply, the reason the exchange was refused stands in its place.
        MsgError(QStringLiteral("Не удалось подключиться к системе с заданными параметрами входа\r\n") +
                 (sent.refusal.isEmpty() ? MaskReplySecrets(reply) : sent.refusal));
        // True from the callback or the dialog means try again with the current ConPrm. False ends
        // the loop as Cancelled.
        const bool again = askAgain ? askAgain() : RunConnectDialog();
        if (!again)
            return TSignInEnd::Cancelled;
    }
}
