#pragma once

#include "SessionParams.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// The proxy bridge: our relay program Ferrolink, started from the program folder, listens on a
// local port and relays each connection through the user's HTTP proxy to the database server.
//
// Its command line: PROXY_HOST PROXY_PORT LOCAL_PORT AUTH LOGIN PASSWORD TARGET_HOST TARGET_PORT,
// AUTH being 1 when a proxy login is given (else 0, and "-" stands for login and password). The
// proxy password itself never stands on the command line, which other processes can read: its
// place holds "-", and the password goes to the bridge's standard input.

inline constexpr int BridgeLocalPort = 9071;

// The bridge's local port for a Windows session: 9071 for the first interactive session (0 or 1),
// one more for each session after it, so that every user of a terminal server has a bridge of
// their own; wrapped to stay below 65536.
int BridgePortForSession(quint64 session);
// The bridge's local port of this program: by its session on Windows, 9071 elsewhere (one desktop
// session per machine).
int OwnBridgePort();
// The name the bridge's process is searched by.
inline constexpr const char* BridgeProcessName = "Ferrolink.exe";

// The bridge program in the program folder `appDir` (which ends with a separator).
QString BridgeProgram(const QString& appDir);

// The bridge's arguments, one value each.
QStringList BridgeArguments(const TConPrm& con, const QString& targetHost, int targetPort,
                            int localPort = BridgeLocalPort);
// What the bridge reads from its standard input: the proxy password and a line end when a proxy
// login is given, else nothing.
QByteArray BridgeInput(const TConPrm& con);

// The command line as shown to the user: the arguments joined by blanks, with the proxy password
// replaced by "***".
QString BridgeCommandLine(const TConPrm& con, const QString& targetHost, int targetPort,
                          int localPort = BridgeLocalPort);

// The bridge's own option placed before the values: it is attached to this program (it ends when
// its standard input, held open by `bridge`, ends; it takes a free port when `localPort` cannot be
// had and names the port it listens on, see ReadBridgePort).
inline constexpr const char* BridgeAttachedOption = "--attached";

// Starts the bridge for the session (ConPrm's proxy, the portal host, AppPrm.ASQLPort) as the
// process `bridge` (one it ran before is stopped first) and reports whether a process of the
// bridge runs afterwards; tells the user what it does. A bridge left running from an earlier start
// counts. The bridge's standard input stays open while `bridge` runs it: when this program ends, in
// whatever way, the bridge ends too.
bool StartBridge(QProcess& bridge, int localPort = BridgeLocalPort);
// The port the started bridge listens on, as it reports it once it listens; 0 when it does not say
// so within `timeoutMs` (it ended, or is not ours).
int ReadBridgePort(QProcess& bridge, int timeoutMs);
// Ends the bridge process: its standard input is closed, on which it ends by itself at once; it is
// killed only when it has not ended a while later.
void StopBridge(QProcess& bridge);

// Waits up to `timeoutMs` until the bridge accepts connections on its local port.
bool WaitForBridge(int localPort, int timeoutMs);
