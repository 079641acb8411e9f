#pragma once

#include <QString>

// The user's identification for the portal: the MD5 digest (upper-case hex) of the login followed by
// the password, taken in the 8-bit code page. Sent with uploads and with the activity call on exit.
QString PortalUserHash();
