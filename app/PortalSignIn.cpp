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

namespace {

// The program ends this long after handing over to the updater.
constexpr int UpdaterHandOverDelay = 1000;

QString exchange() {
    ostrel_set_cryptkey(PortalCryptKey());
    if (!ConPrm.APUsed)
        return ostrel_web_auth(SignInUrl(), ConPrm.AUserLog, ConPrm.AUserPwd, QString(), 0, false, QString(),
                               QString());
    return ostrel_web_auth(SignInUrl(), ConPrm.AUserLog, ConPrm.AUserPwd, ConPrm.APHost, ConPrm.APPort,
                           !ConPrm.APLogin.isEmpty(), ConPrm.APLogin, ConPrm.APPass);
}

void offerUpdate() {
    if (MsgConfirmFmt(QStringLiteral("Обнаружена новая версия программы - %s\r\n"
                                     "Скачать новую версию и обновить программу?"),
                      {AppPrm.AAppVers}))
        StartUpdater(AppPrm.AAppDir, AppPrm.AAppUrl, AppPrm.AAppVers);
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
        const QString reply = exchange();
        const TReplyVerdict verdict = ReadSignInReply(reply, AppPrm);
        if (verdict.kind == TReplyKind::Refused)
            MsgError(verdict.message);
        if (verdict.kind == TReplyKind::Accepted) {
            if (OwnProductVersion() != AppPrm.AAppVers) {
                offerUpdate();
                return TSignInEnd::Updating;
            }
            if (session.ConnectDatabase())
                return TSignInEnd::Connected;
        }
        MsgError(QStringLiteral("Не удалось подключиться к системе с заданными параметрами входа\r\n") +
                 MaskReplySecrets(reply));
        const bool again = askAgain ? askAgain() : RunConnectDialog();
        if (!again)
            return TSignInEnd::Cancelled;
    }
}
