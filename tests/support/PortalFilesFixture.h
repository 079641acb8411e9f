#pragma once

#include "LocalPortalEnv.h"
#include "PortalHttpClient.h"
#include "PortalServerProcess.h"
#include "PortalTransfer.h"
#include "SessionParams.h"
#include "TestDb.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

// The portal's file scripts for a test: the real portal server on the test database, the transfer
// link pointed at it with its own HTTP client and a recorded progress bar, and the sign-in of the
// demo user "user" (organization 3519796527) whose digest the transfers send.
struct PortalFilesFixture {
    inline static const QString DemoOrg = QStringLiteral("3519796527");
    inline static const QString AdminOrg = QStringLiteral("0276412185"); // the administrator's, leading 0

    std::unique_ptr<PortalServerProcess> server;
    std::unique_ptr<TPortalHttpClient> http;
    QString inn = DemoOrg;
    // The progress bar as the main window keeps it.
    int progressMax = 100;
    int progressPos = 0;
    int progressPeak = 0;
    int progressStarts = 0;
    QTemporaryDir localFiles;

    // Starts the server on the test database `db` (with the demo users).
    bool start(const TestDb& db, QString* error) {
        LocalPortalEnv env;
        if (!LocalPortalEnv::load(&env, error))
            return false;
        server = std::make_unique<PortalServerProcess>(
            env, QMap<QString, QString>{{"DOMARIX_DB_NAME", db.name()}});
        if (!server->start(error))
            return false;
        signIn(QStringLiteral("user"), QStringLiteral("user"));
        http = std::make_unique<TPortalHttpClient>([this](qint64 bytes) {
            if (progressPos < progressMax)
                progressPos = int(std::min<qint64>(progressPos + bytes, progressMax));
            progressPeak = std::max(progressPeak, progressPos);
        });
        link(server->url());
        return true;
    }

    // Points the transfers at `address` with this fixture's client and progress bar.
    void link(const QString& address, int timeoutMs = 20000) {
        TTransferLink l;
        l.http = http.get();
        l.portalAddress = address;
        l.orgINN = [this] { return inn; };
        l.progressStart = [this](int maximum) {
            progressMax = maximum;
            progressPos = 0;
            ++progressStarts;
        };
        l.progressSet = [this](int value) {
            if (value >= 0 && value <= progressMax)
                progressPos = value;
        };
        l.timeoutMs = timeoutMs;
        SetTransferLink(l);
    }

    static void signIn(const QString& login, const QString& password) {
        ConPrm.AUserLog = login;
        ConPrm.AUserPwd = password;
    }

    // A path inside the portal's file area.
    QString areaPath(const QString& relative) const {
        return QDir(server->workDir()).filePath(QStringLiteral("files/orgs_files/") + relative);
    }
    QString docPath(const QString& serverName, const QString& org = DemoOrg) const {
        return areaPath(org + QStringLiteral("/docs/") + serverName);
    }

    // Writes a local file of `size` bytes (or with `data`) and returns its path.
    QString localFile(const QString& name, qint64 size, char fill = 'x') {
        return localFileWith(name, QByteArray(size, fill));
    }
    QString localFileWith(const QString& name, const QByteArray& data) {
        const QString path = localFiles.filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(data);
        return path;
    }
};
