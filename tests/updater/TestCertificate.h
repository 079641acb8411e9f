#pragma once

#include <QByteArray>

// A self-signed certificate for 127.0.0.1 made at run time, for a loopback HTTPS server.
struct TestCertificate {
    QByteArray certificatePem;
    QByteArray privateKeyPem;

    static TestCertificate make();
};
