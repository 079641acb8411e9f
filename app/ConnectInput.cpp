/*
 * Validates the sign-in dialog's values and turns confirmed values into the session's sign-in
 * parameters.
 */
#include "ConnectInput.h"

std::optional<TInputProblem> CheckConnectInput(const TConnectValues& v) {
    const TConnectSettings& s = v.stored;
    if (s.UserLog.isEmpty())
        return TInputProblem{0, QStringLiteral("edUserLog"), QStringLiteral("Введите логин")};
    if (v.UserPwd.isEmpty())
        return TInputProblem{0, QStringLiteral("edUserPwd"), QStringLiteral("Введите пароль")};
    // Proxy fields are checked only when the proxy is used; with it off, an empty host or port
    // passes.
    if (s.PUsed && s.PHost.isEmpty())
        return TInputProblem{
            1, QStringLiteral("edPHost"),
            QStringLiteral("Если Вы выбрали прокси-соединение, необходимо указать прокси сервер")};
    // An empty field, a non-number and 0 all count as a missing port; for example "abc" gives 0. A
    // negative value such as -5 passes this check.
    if (s.PUsed && PortFieldValue(s.PPort) == 0)
        return TInputProblem{1, QStringLiteral("edPPort"),
                             QStringLiteral("Если Вы выбрали прокси-соединение, необходимо указать порт")};
    return std::nullopt;
}

TConPrm ToConPrm(const TConnectValues& v) {
    TConPrm p;
    p.AUserLog = v.stored.UserLog;
    p.AUserPwd = v.UserPwd;
    p.APUsed = v.stored.PUsed;
    p.APHost = v.stored.PHost;
    p.APPort = PortFieldValue(v.stored.PPort);
    p.APLogin = v.stored.PLogin;
    p.APPass = v.stored.PPass;
    return p;
}
