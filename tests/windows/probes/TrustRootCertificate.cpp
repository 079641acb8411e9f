// Adds a certificate authority to the machine's trusted roots, as an administrator deploys a
// company's authority on Windows:
//
//   TrustRootCertificate CA_FILE
//
// CA_FILE holds PEM certificates; each is added to the local machine's "Root" store. Exits 0 when
// every certificate was added (or was there already).
#include <QCoreApplication>
#include <QSslCertificate>
#include <QTextStream>

#include <windows.h>
// (after windows.h, whose types it uses)
#include <wincrypt.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    const QList<QSslCertificate> certificates =
        args.size() == 2 ? QSslCertificate::fromPath(args[1], QSsl::Pem) : QList<QSslCertificate>{};
    if (certificates.isEmpty()) {
        out << "usage: TrustRootCertificate CA_FILE (PEM)\n";
        return 2;
    }
    HCERTSTORE store =
        CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0,
                      CERT_SYSTEM_STORE_LOCAL_MACHINE | CERT_STORE_OPEN_EXISTING_FLAG, L"Root");
    if (!store) {
        out << "the machine's Root store did not open: error " << GetLastError() << "\n";
        return 1;
    }
    int failed = 0;
    for (const QSslCertificate& certificate : certificates) {
        const QByteArray der = certificate.toDer();
        if (CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING,
                                             reinterpret_cast<const BYTE*>(der.constData()),
                                             DWORD(der.size()), CERT_STORE_ADD_REPLACE_EXISTING, nullptr)) {
            out << "trusted: " << certificate.subjectDisplayName() << "\n";
        } else {
            out << "not added: " << certificate.subjectDisplayName() << ", error " << GetLastError() << "\n";
            ++failed;
        }
    }
    CertCloseStore(store, 0);
    return failed == 0 ? 0 : 1;
}
