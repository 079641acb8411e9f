#pragma once

#include <QString>

class QUrl;

// Where the portal is, the key of the sign-in exchange and the authorities its certificate is checked
// against. All are settings of the program (QSettings "Velmont"/"Domarix", group "Portal": "Url",
// "CryptKey", "CaFile") with built-in defaults.
// Without a stored address, the environment variable DOMARIX_PORTAL_URL, or else
// DOMARIX_PORTAL_PORT (the local portal on 127.0.0.1), replaces the built-in default.

inline constexpr const char* DefaultPortalUrl = "http://127.0.0.1:8080";

// The portal's address, e.g. "http://127.0.0.1:8080", without a trailing "/".
QString PortalAddress();
// The host of the portal's address: the database server the proxy bridge relays to.
QString PortalHost();
// The portal's sign-in script.
QString SignInUrl();
// The key shared with the portal for the sign-in exchange.
QString PortalCryptKey();
// The certificate authorities an https portal is checked against: a file of PEM certificates
// ("CaFile"; without it the environment variable DOMARIX_PORTAL_CA_FILE, as the local portal
// publishes it). Empty: the system's authorities.
QString PortalCaFile();
// Whether the sign-in may go to `url` in plain HTTP: only to this computer (a loopback address or
// "localhost"), where the local portal runs. Anywhere else the sign-in needs https.
bool PlainHttpAllowed(const QUrl& url);
