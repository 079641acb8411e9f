#pragma once

#include "ConnectSettings.h"
#include "SessionParams.h"

#include <QString>
#include <optional>

// The sign-in dialog's values: the stored ones plus the user's portal password.
struct TConnectValues {
    TConnectSettings stored;
    QString UserPwd;
};

// The first thing wrong with the input: which tab to show, which field to point at, what to say.
struct TInputProblem {
    int tab = 0;
    QString field; // object name of the control
    QString message;
};

// Checks the input in the dialog's order; texts are checked for emptiness only.
std::optional<TInputProblem> CheckConnectInput(const TConnectValues& v);

// The session's sign-in parameters from confirmed input. The proxy values are copied even when
// the proxy is off; an empty port field gives port 0.
TConPrm ToConPrm(const TConnectValues& v);
