// "/ap.php": the sign-in exchange with the clients' preauth library.
//
// The request is a POST of the form described in AuthCrypto.h. The script opens the sealed password
// with the shared crypt key, checks it against Users.user_pass_hash, stores the user's digest in
// Users.user_hash and answers with the session parameters (see SignInReply.h).
#pragma once

#include "PortalConfig.h"
#include "PortalScript.h"

class SignInScript : public PortalScript {
public:
    explicit SignInScript(const PortalConfig& config) : m_config(config) {}

    QString path() const override { return QStringLiteral("/ap.php"); }
    HttpResponse handle(const HttpRequest& request) override;

private:
    // The hand-made reply of the test mode for this login, if there is one.
    QByteArray preparedReply(const QString& login) const;

    const PortalConfig& m_config;
};
