#pragma once

#include <QString>

#include <functional>

class TDatabaseSession;

// How the sign-in ended.
enum class TSignInEnd {
    Connected, // the database connection is open; the main window follows
    Cancelled, // the user cancelled a repeated sign-in dialog; the program ends
    Updating   // the portal announced another version; the program ends without connecting
};

// Signs in at the portal with ConPrm, fills AppPrm from the reply, checks the program's version
// against the announced one (offering the updater) and opens the database connection. After a
// failure it tells the user, asks again with `askAgain` (the sign-in dialog by default) and
// starts over with the new ConPrm.
TSignInEnd PortalSignIn(TDatabaseSession& session, const std::function<bool()>& askAgain = {});

// The program's own version, as its version block says.
QString OwnProductVersion();
