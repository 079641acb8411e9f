/*
 * Keeps one password under a fixed key in the platform's credential store: on Windows as a generic
 * credential whose target joins the service name and the key, elsewhere as a QtKeychain entry
 * under the service name. Both read and write finish before they return. Writing an empty password
 * deletes the entry, and an entry that is already absent still counts as removed. The service name
 * sits in one function-local static that both branches share, so setServiceName changes every
 * later read and write.
 */
#include "ProxyPasswordStore.h"

#ifdef Q_OS_WIN
#include <windows.h>
// windows.h first: wincred.h uses its types.
#include <wincred.h>
#else
#include <QEventLoop>
#include <qt6keychain/keychain.h>
#endif

namespace {

const QString PasswordKey = QStringLiteral("Connect/PPass");

// The name is built on the first call and then changed in place by setServiceName. Every caller
// therefore sees the same instance, however static data elsewhere is set up.
QString& service() {
    static QString name = QStringLiteral("Domarix");
    return name;
}

} // namespace

#ifdef Q_OS_WIN

// Windows keeps the password in the user's Credential Manager, as a generic credential named after
// the service and the key.
namespace {

std::wstring targetName() {
    return (service() + u'/' + PasswordKey).toStdWString();
}

} // namespace

namespace ProxyPasswordStore {

QString read() {
    // CredReadW allocates the credential, and CredFree releases it only after its blob has been
    // copied into a QString. Any failure, a missing entry among them, gives an empty text.
    PCREDENTIALW credential = nullptr;
    const std::wstring target = targetName();
    if (!CredReadW(target.c_str(), CRED_TYPE_GENERIC, 0, &credential))
        return {};
    const QString password = QString::fromUtf8(reinterpret_cast<const char*>(credential->CredentialBlob),
                                               qsizetype(credential->CredentialBlobSize));
    CredFree(credential);
    return password;
}

bool write(const QString& password) {
    std::wstring target = targetName();
    // Clearing the password deletes the credential. ERROR_NOT_FOUND also counts as success, so
    // clearing when nothing is stored succeeds too.
    if (password.isEmpty())
        return CredDeleteW(target.c_str(), CRED_TYPE_GENERIC, 0) || GetLastError() == ERROR_NOT_FOUND;
    // The blob holds the UTF-8 bytes without a terminating NUL; read decodes exactly
    // CredentialBlobSize bytes back.
    QByteArray blob = password.toUtf8();
    std::wstring user = service().toStdWString();
    CREDENTIALW credential{};
    credential.Type = CRED_TYPE_GENERIC;
    credential.TargetName = target.data();
    credential.UserName = user.data();
    credential.CredentialBlobSize = DWORD(blob.size());
    credential.CredentialBlob = reinterpret_cast<LPBYTE>(blob.data());
    // The credential outlasts the logon session and stays on this machine.
    credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
    return CredWriteW(&credential, 0) != FALSE;
}

} // namespace ProxyPasswordStore

#else

namespace {

// Runs a keychain job to its end. The store never falls back to a plain-text file.
bool runJob(QKeychain::Job& job) {
    // The job lives on the caller's stack, so it must not delete itself. The nested loop ends on
    // finished and keeps out user input meanwhile, and error() is read only after the job has
    // ended.
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.setKey(PasswordKey);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return job.error() == QKeychain::NoError;
}

} // namespace

namespace ProxyPasswordStore {

QString read() {
    QKeychain::ReadPasswordJob job(service());
    return runJob(job) ? job.textData() : QString();
}

bool write(const QString& password) {
    if (password.isEmpty()) {
        QKeychain::DeletePasswordJob job(service());
        // An entry that was already absent counts as removed, as it does on Windows.
        return runJob(job) || job.error() == QKeychain::EntryNotFound;
    }
    QKeychain::WritePasswordJob job(service());
    job.setTextData(password);
    return runJob(job);
}

} // namespace ProxyPasswordStore

#endif

namespace ProxyPasswordStore {

QString serviceName() {
    return service();
}

void setServiceName(const QString& name) {
    service() = name;
}

} // namespace ProxyPasswordStore
