// The portal sign-in exchange library.
//
// Call order: ostrel_set_cryptkey (the key shared with the portal), then ostrel_web_auth. The exchange
// runs synchronously: it blocks the calling thread until the portal answers or the time limit passes.
// A QCoreApplication (or QApplication) must exist in the process; the exchange runs its own local
// event loop and does not need the application's loop to be running.
#pragma once

#include "AuthCrypto.h"

#include <QString>
#include <QtGlobal>

// The key used when ostrel_set_cryptkey was never called; the portal server has the same default.
// Programs keep their own key as a setting whose built-in default is this value.
inline constexpr const char* OstrelDefaultCryptKey = authcrypto::DefaultCryptKey;

// The largest reply body the exchange reads (64 KiB; a sign-in reply is a few hundred bytes). A
// larger reply counts as no reply.
inline constexpr int OstrelMaxReplyBytes = 64 * 1024;

// Sets the key that protects the password in the sign-in exchange. Called before every exchange.
// An empty key restores the built-in default.
void ostrel_set_cryptkey(const QString& key);

// Signs in at the portal's sign-in script `url` ("http://…/ap.php" or "https://…/ap.php") with the
// user's login and password, and returns the script's reply body as text (UTF-8 decoded).
// When proxyHost is not empty the exchange goes through that HTTP proxy at proxyPort; when proxyAuth
// is true the proxy login and password are sent as proxy authentication (Basic), otherwise they are
// ignored. The password leaves the process only encrypted with the crypt key.
// An empty result means there was no reply: the portal or the proxy could not be reached, the
// time limit passed, the answer was not a successful HTTP reply, or it was larger than
// OstrelMaxReplyBytes.
// Over https the portal's certificate and host name are always checked, against the authorities of
// ostrel_set_ca_file or else the system's; when the check fails nothing of the sign-in is sent, the
// result is empty and ostrel_tls_error tells why.
QString ostrel_web_auth(const QString& url, const QString& userLogin, const QString& userPassword,
                        const QString& proxyHost, qint32 proxyPort, bool proxyAuth, const QString& proxyLogin,
                        const QString& proxyPassword);

// Turns a text written as hexadecimal digits of UTF-8 bytes (as the portal's file scripts send their
// error texts) back into the text it encodes. Upper- and lower-case digits are accepted and
// surrounding white space is ignored. A text that is not an even number of hexadecimal digits is
// returned unchanged, so a reply that is not hexadecimal still reads as it was sent.
QString hex2str(const QString& text);

// Time limit of one ostrel_web_auth exchange in milliseconds (default 30000). Values below 1 restore
// the default.
void ostrel_set_timeout(int milliseconds);

// The certificate authorities an https exchange trusts: a file of PEM certificates, which then
// replaces the system's authorities. An empty path restores the system's. A file without a
// readable certificate refuses every https exchange (the system's are not used in its stead).
void ostrel_set_ca_file(const QString& path);

// Why the secure connection of the last ostrel_web_auth call was refused (the certificate was not
// trusted, did not name the portal's host, the handshake failed, or the CA file could not be read);
// empty when the last call did not fail that way.
QString ostrel_tls_error();
