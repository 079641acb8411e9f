/*
 * Builds a TSessionUser by copying the user's id, names and INN from AppPrm and his login from
 * ConPrm.
 */
#include "SessionUser.h"

#include "SessionParams.h"

TSessionUser SignedInUser() {
    TSessionUser user;
    user.AUserID = AppPrm.AUserID;
    user.AUserLogin = ConPrm.AUserLog;
    user.AUserF = AppPrm.AUserF;
    user.AUserN = AppPrm.AUserN;
    user.AUserO = AppPrm.AUserO;
    user.AOrgINN = AppPrm.AOrgINN;
    return user;
}
