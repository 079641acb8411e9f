// The relay's command line:
//   Ferrolink PROXY_HOST PROXY_PORT LOCAL_PORT AUTH LOGIN PASSWORD TARGET_HOST TARGET_PORT
// AUTH is 1 when the proxy wants a login ("-" stands for no login or password), else 0. With AUTH 1
// a PASSWORD of "-" means the password comes as the first line of standard input: a command line
// can be read by other processes (on Windows whatever the program does to its argv afterwards).
//
// "--attached" before the values: the relay belongs to the program that started it. It then ends
// when its standard input ends (the program closed it, or ended in whatever way), listens on a free
// port when LOCAL_PORT cannot be had (taken, or reserved by the system), and writes the port it
// listens on as the line "port N" to standard output. Without it the relay keeps the port it is given
// or ends, and runs until it is stopped.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

struct RelayOptions {
    QString proxyHost;
    quint16 proxyPort = 0;
    quint16 localPort = 0;
    bool proxyAuth = false;
    QString proxyLogin;
    QString proxyPassword;
    bool passwordFromInput = false; // the password is to be read from standard input
    QString targetHost;
    quint16 targetPort = 0;
    bool attached = false; // "--attached"

    // The option's text.
    static constexpr const char* AttachedOption = "--attached";

    // Parses the arguments after the program name. With authentication and an empty password the
    // password's place may be missing altogether (seven values). On failure sets *error.
    static std::optional<RelayOptions> parse(const QStringList& args, QString* error);

    // Whether the proxy is the relay's own listening port: a loopback (or unspecified) address of
    // this machine with the local port. Such a relay would connect to itself without end.
    bool proxyIsLocalPort() const;
};
