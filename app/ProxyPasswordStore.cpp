#include "ProxyPasswordStore.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>

namespace {

const QString PasswordKey = QStringLiteral("Connect/PPass");

QString& service() {
    static QString name = QStringLiteral("Domarix");
    return name;
}

// Runs a keychain job to its end. The store never falls back to a plain-text file.
bool runJob(QKeychain::Job& job) {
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

QString serviceName() {
    return service();
}

void setServiceName(const QString& name) {
    service() = name;
}

QString read() {
    QKeychain::ReadPasswordJob job(service());
    return runJob(job) ? job.textData() : QString();
}

bool write(const QString& password) {
    if (password.isEmpty()) {
        QKeychain::DeletePasswordJob job(service());
        return runJob(job) || job.error() == QKeychain::EntryNotFound;
    }
    QKeychain::WritePasswordJob job(service());
    job.setTextData(password);
    return runJob(job);
}

} // namespace ProxyPasswordStore
