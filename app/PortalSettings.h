#pragma once

#include <QString>

// Where the portal is and the key of the sign-in exchange. Both are settings of the program
// (QSettings "Velmont"/"Domarix", group "Portal": "Url", "CryptKey") with built-in defaults.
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
