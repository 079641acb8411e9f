/*
 * Hashes the session's login followed by its password, converted to the 8-bit code page.
 */
#include "PortalUserHash.h"

#include "AnsiCodec.h"
#include "SessionParams.h"
#include "md5Hash.h"

QString PortalUserHash() {
    return MD5Hex(ToAnsi(ConPrm.AUserLog + ConPrm.AUserPwd));
}
