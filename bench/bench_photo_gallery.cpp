// Opening the photo gallery on an album of 500 photos over a slow link: a relay in front of the
// local portal server delays every piece of traffic by 15 ms each way (30 ms round trip). Measures
// the time until the window is usable (built, shown and painted) and until every preview is shown,
// beside fetching the same previews one after another.
//
// Usage: bench_photo_gallery STATE_DIR [PHOTOS] [DELAY_MS]
// STATE_DIR is the state folder of a running local portal (portal-start.sh with a build).
#include "BenchSupport.h"
#include "DataMod.h"
#include "DelayRelay.h"
#include "PhotoThumbLoader.h"
#include "PortalHttpClient.h"
#include "PortalTransfer.h"
#include "RegisterSession.h"
#include "SQLUtils.h"
#include "VSTree.h"
#include "dOrgPhotos.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <cstdio>

namespace {

const QString Org = QStringLiteral("3519796527");
constexpr int Album = 900;

QByteArray Preview(int i) {
    QImage picture(180, 135, QImage::Format_RGB32);
    picture.fill(QColor::fromHsv(i * 7 % 360, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG", 80);
    return bytes;
}

bool AdminSql(const QString& state, const QString& sql) {
    QProcess p;
    p.start(QStringLiteral("mariadb"),
            {QStringLiteral("--defaults-file=") + state + QStringLiteral("/admin.cnf"),
             QStringLiteral("--default-character-set=utf8mb4"), QStringLiteral("ostrel")});
    p.write(sql.toUtf8());
    p.closeWriteChannel();
    return p.waitForFinished(60000) && p.exitCode() == 0;
}

// The album of the benchmark: its rows in the database and its previews in the portal's file area.
QStringList PrepareAlbum(const QString& state, int photos) {
    QStringList guids;
    QString sql = QStringLiteral("DELETE FROM Photos WHERE org_inn = '%1' AND album_id = %2;"
                                 "DELETE FROM Photo_albums WHERE org_inn = '%1' AND album_id = %2;"
                                 "INSERT INTO Photo_albums (org_inn, album_id, album_note) VALUES ('%1', %2, "
                                 "'Замер');INSERT INTO Photos (photo_guid, org_inn, album_id, photo_name, "
                                 "photo_note) VALUES ")
                      .arg(Org)
                      .arg(Album);
    const QString folder = state + QStringLiteral("/files/orgs_files/%1/photos/%2/").arg(Org).arg(Album);
    QDir().mkpath(folder);
    for (int i = 0; i < photos; ++i) {
        const QString guid = NewGuidText();
        guids << guid;
        sql += QStringLiteral("%1('%2', '%3', %4, 'Фото %5.jpg', 'Фото %5')")
                   .arg(i ? QStringLiteral(",") : QString(), guid, Org)
                   .arg(Album)
                   .arg(i, 4, 10, QLatin1Char('0'));
        QFile file(folder + guid + QStringLiteral("_t.jpg"));
        if (file.open(QIODevice::WriteOnly))
            file.write(Preview(i));
    }
    if (!AdminSql(state, sql + u';'))
        return {};
    return guids;
}

void CleanUp(const QString& state) {
    AdminSql(state, QStringLiteral("DELETE FROM Photos WHERE org_inn = '%1' AND album_id = %2;"
                                   "DELETE FROM Photo_albums WHERE org_inn = '%1' AND album_id = %2;")
                        .arg(Org)
                        .arg(Album));
    QDir(state + QStringLiteral("/files/orgs_files/%1/photos/%2").arg(Org).arg(Album)).removeRecursively();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_photo_gallery STATE_DIR [PHOTOS] [DELAY_MS]\n");
        return 2;
    }
    const QString state = QString::fromLocal8Bit(argv[1]);
    const int photos = argc > 2 ? std::max(1, std::atoi(argv[2])) : 500;
    const int delay = argc > 3 ? std::max(0, std::atoi(argv[3])) : 15;

    TDM dm;
    dm.open(BenchConnection(QStringLiteral("ostrel")));
    const QStringList guids = PrepareAlbum(state, photos);
    if (guids.isEmpty()) {
        std::fprintf(stderr, "cannot prepare the album\n");
        return 1;
    }

    const TDelayRelayThread relay(BenchEnv("DOMARIX_PORTAL_PORT").toUShort(), delay);

    TPortalHttpClient http(nullptr);
    TTransferLink link;
    link.http = &http;
    link.portalAddress = QStringLiteral("http://127.0.0.1:%1").arg(relay.Port());
    link.orgINN = [] { return Org; };
    SetTransferLink(link);

    // The window: usable when built, shown and painted; done when every preview was shown.
    TRegisterSession session;
    session.orgINN = [] { return Org; };
    QElapsedTimer clock;
    clock.start();
    auto* form = new TdOrgPhotosForm(session);
    form->resize(1000, 800);
    form->SelectAlbum(Album);
    form->show();
    form->repaint();
    const qint64 usable = clock.nsecsElapsed();
    while (form->ThumbLoader()->Pending() > 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    form->VDT1()->viewport()->repaint();
    const qint64 allShown = clock.nsecsElapsed();
    int placeholders = 0;
    for (TreeNode* n = form->VDT1()->Model()->GetFirst(); n; n = form->VDT1()->Model()->GetNext(n)) {
        const auto& r = n->Rec<TPhotoRec>();
        if (r.AAlbID == Album && r.APhotoPrev == TdOrgPhotosForm::Placeholder())
            ++placeholders;
    }
    const int requests = form->ThumbLoader()->Started();
    delete form;

    // One preview after another, as a blocking window would fetch them.
    clock.restart();
    QImage picture;
    const QImage placeholder(170, 120, QImage::Format_RGB32);
    int failed = 0;
    for (const QString& guid : guids) {
        FetchPhotoThumb(Album, guid, picture, placeholder);
        failed += picture == placeholder;
    }
    const qint64 sequential = clock.nsecsElapsed();

    CleanUp(state);

    std::printf("photo gallery, %d photos in the album, link %d ms round trip\n", photos, 2 * delay);
    std::printf("  window usable:        %8.1f ms\n", usable / 1e6);
    std::printf(
        "  all previews shown:   %8.1f ms  (%d requests for the organization's photos, %d of the album "
        "not shown)\n",
        allShown / 1e6, requests, placeholders);
    std::printf("  sequential previews:  %8.1f ms  (%d failed)\n", sequential / 1e6, failed);
    std::printf(
        "  speed-up of the previews: %.1fx (goal: at least 4x); usable after %.1f%% of the sequential "
        "time\n",
        double(sequential) / double(allShown), 100.0 * double(usable) / double(sequential));
    return placeholders == 0 && failed == 0 ? 0 : 1;
}
