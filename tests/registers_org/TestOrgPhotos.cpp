// The photo gallery against the real portal server and a fresh demo database: the window opens at
// once with placeholders and the previews arrive in the background; albums and photos are created,
// renamed, described and deleted with their portal files and rows.
#include "FileDialogSeam.h"
#include "MessageSeam.h"
#include "ModalDriver.h"
#include "PhotoThumbLoader.h"
#include "PortalFilesFixture.h"
#include "RegisterHarness.h"
#include "TypeText.h"
#include "dOrgPhotos.h"
#include "eStrPrm.h"

#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QTcpServer>

namespace {

// The organization whose photos the session and the portal use, unless a test switches to the
// admin one.
const QString Org = PortalFilesFixture::DemoOrg;

// Encodes a solid dark-green picture of the given size in memory. The solid colour lets the paint
// check sample any pixel of the preview. The sizes make the preview size known: 360x180 gives
// 180x90 and 100x200 gives 90x180, each fitting 180 by 180 with its proportions kept.
QByteArray Jpeg(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG");
    return bytes;
}

// Null when no photo in the tree has this GUID, which the delete checks rely on.
TreeNode* FindPhoto(TreeModel* model, const QString& guid) {
    return FindNode<TPhotoRec>(model, [&guid](const TPhotoRec& r) { return r.APhotoGUID == guid; });
}

// Answers the next string prompt: with `text` typed over the proposal, or cancelled when null.
void AnswerPrompt(const QString& text, QString* proposal = nullptr, QString* caption = nullptr) {
    WhenModal<TeStrPrmForm>([=](TeStrPrmForm* f) {
        if (proposal)
            *proposal = f->edNote()->text();
        if (caption)
            *caption = f->windowTitle();
        if (text.isNull()) {
            f->reject();
            return;
        }
        // Clears the proposal first, so the answer replaces it rather than adding to it.
        f->edNote()->clear();
        TypeText(f->edNote(), text);
        // Re-evaluates the command rules before Return, so the dialog's commands follow the typed
        // text.
        CommandRules::instance().evaluate();
        QTest::keyClick(f->edNote(), Qt::Key_Return);
    });
}

} // namespace

class TestOrgPhotos : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TestDb> db;
    PortalFilesFixture portal;

    // Returns the first column of the first row as an integer.
    int Count(const QString& sql) { return db->value(sql).toInt(); }
    // The INN defaults to Org; one test passes the admin organization.
    TestSession Session(const QString& inn = Org) {
        TestSession s;
        s.inn = inn;
        return s;
    }

private slots:
    void initTestCase() {
        db = std::make_unique<TestDb>(TestDb::Content::Demo);
        QVERIFY2(db->isOpen(), qPrintable(db->error()));
        QString error;
        // Starts the portal server against this database and prints its error when it fails.
        QVERIFY2(portal.start(*db, &error), qPrintable(error));
    }
    void cleanupTestCase() { db.reset(); }
    // Each test starts signed in as user, for Org, on the fixture's own server, which undoes the
    // tests that switch the user, the organization or the server link.
    void init() {
        MessageSeam::reset();
        FileDialogSeam::reset();
        PortalFilesFixture::signIn("user", "user");
        portal.inn = Org;
        portal.link(portal.server->url());
    }
    // Every queued message answer and file name must have been used; a leftover means an expected
    // dialog never opened.
    void cleanup() {
        QCOMPARE(MessageSeam::pendingAnswers(), 0);
        QCOMPARE(FileDialogSeam::pendingFileNames(), 0);
    }

    // The window is usable before any preview came: placeholders first, then each stored preview
    // once; a photo whose preview is missing keeps the placeholder.
    void opensAtOnceThenPreviewsArrive() {
        TUploadedFile stored;
        // Uploaded into album 1 before the window opens, so the window lists it.
        QVERIFY(UploadPhotoFile(portal.localFileWith("Фасад.jpg", Jpeg(360, 180)), 1, stored));
        // Counted after the upload; every photo, the new one included, must get exactly one
        // preview request.
        const int photos = Count("SELECT COUNT(*) FROM Photos WHERE org_inn = '3519796527'");
        TestSession s = Session();
        const int before = db->dm().monitor().sectionCount();
        RegisterWindow<TdOrgPhotosForm> w(s);
        // Opening costs two monitored statement sections, however many previews follow.
        QCOMPARE(db->dm().monitor().sectionCount() - before, 2);
        TreeModel* albums = w.form.VST1()->Model();
        QCOMPARE(albums->RootNodeCount(),
                 Count("SELECT COUNT(*) FROM Photo_albums WHERE org_inn = '3519796527'"));
        // Album 0 is current first, so only its photos are visible.
        QCOMPARE(w.form.CurrAlbRec()->AAlbID, 0);
        QCOMPARE(w.form.lbGroup()->text(), QStringLiteral("Основной альбом"));
        QCOMPARE(VisibleRows(w.form.VDT1()),
                 Count("SELECT COUNT(*) FROM Photos WHERE org_inn = '3519796527' AND album_id = 0"));

        TreeNode* fasade = FindPhoto(w.form.VDT1()->Model(), stored.guid);
        QVERIFY(fasade);
        // Right after opening, the row holds the placeholder, not the preview.
        QCOMPARE(fasade->Rec<TPhotoRec>().APhotoPrev, TdOrgPhotosForm::Placeholder());
        // Waits, running the event loop, until the background loader has nothing left.
        QTRY_COMPARE(w.form.ThumbLoader()->Pending(), 0);
        QCOMPARE(w.form.ThumbLoader()->Started(), photos);
        // 360x180 scaled to 180x90.
        QCOMPARE(fasade->Rec<TPhotoRec>().APhotoPrev.size(), QSize(180, 90));
        // The row is painted with its preview at (5, 5), the name beside it.
        w.form.SelectAlbum(1);
        w.form.VDT1()->SetFocusedCell(fasade, 0);
        const QRect row = w.form.VDT1()->visualRect(w.form.VDT1()->Model()->IndexOf(fasade));
        // 190 leaves room for a preview up to 180 high drawn at y 5, with 5 below.
        QCOMPARE(row.height(), 190);
        const QImage shot = w.form.VDT1()->viewport()->grab().toImage();
        // The middle of the 180x90 preview drawn at (5, 5) is x 5 + 90, y 5 + 45; the tolerance of
        // 12 allows for JPEG error.
        const QColor inside = shot.pixelColor(row.topLeft() + QPoint(5 + 90, 5 + 45));
        QVERIFY2(qAbs(inside.green() - QColor(Qt::darkGreen).green()) < 12 && inside.red() < 12,
                 qPrintable(inside.name()));
        QCOMPARE(shot.pixelColor(row.topLeft() + QPoint(5, 5 + 45)), QColor(44, 63, 101)); // focus frame
        // Demo photos whose files this portal does not hold: the placeholder, no message.
        TreeNode* other = w.form.VDT1()->Model()->GetFirst();
        if (other == fasade)
            other = w.form.VDT1()->Model()->GetNext(other);
        QCOMPARE(other->Rec<TPhotoRec>().APhotoPrev, TdOrgPhotosForm::Placeholder());
        QVERIFY(MessageSeam::history().isEmpty());

        // Another album: no statement, no request.
        const int statements = db->dm().monitor().sectionCount();
        // The rows already loaded are reused, and the uploaded photo's row stays shown.
        w.form.SelectAlbum(1);
        QCOMPARE(db->dm().monitor().sectionCount(), statements);
        QCOMPARE(w.form.ThumbLoader()->Started(), photos);
        QVERIFY(!w.form.VDT1()->isRowHidden(w.form.VDT1()->Model()->IndexOf(fasade).row(), {}));
        // Removes the upload, so later tests see only the demo photos.
        QVERIFY(DeletePhotoFile(stored.guid, 1));
    }

    // A portal that never answers: the window still opens, shows placeholders, and closes.
    void silentPortalDoesNotHoldTheWindow() {
        QTcpServer silent;
        // Port 0 takes a free port; the server accepts nothing and never answers.
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        portal.link(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()));
        TestSession s = Session();
        QElapsedTimer clock;
        clock.start();
        {
            // The window is destroyed at the end of this block with previews still pending, and
            // the whole block must finish within ten seconds.
            RegisterWindow<TdOrgPhotosForm> w(s);
            QVERIFY(VisibleRows(w.form.VDT1()) > 0);
            QVERIFY(w.form.ThumbLoader()->Pending() > 0);
            QCOMPARE(w.form.VDT1()->Model()->GetFirst()->Rec<TPhotoRec>().APhotoPrev,
                     TdOrgPhotosForm::Placeholder());
        }
        QVERIFY(clock.elapsed() < 10000);
    }

    // An organization without albums: the default album until the first upload creates its row
    // (id 0); the upload writes the Photos row through the portal; a cancelled description keeps the
    // name; the next new album gets id 1.
    void defaultAlbumAndFirstUpload() {
        // The admin organization has no album rows, so its only album is the default one.
        PortalFilesFixture::signIn("admin", "admin");
        portal.inn = PortalFilesFixture::AdminOrg;
        TestSession s = Session(PortalFilesFixture::AdminOrg);
        RegisterWindow<TdOrgPhotosForm> w(s);
        QCOMPARE(w.form.VST1()->Model()->RootNodeCount(), 1);
        const TAlbRec* album = w.form.CurrAlbRec();
        QCOMPARE(album->AAlbNote, QStringLiteral("Основной альбом"));
        QVERIFY(!album->AIsExists);
        // Editing and deleting are disabled while the album has no row.
        QVERIFY(!w.Enabled(w.form.findChild<QAction*>("actAlbEdt")));
        QVERIFY(!w.Enabled(w.form.findChild<QAction*>("ActAlbDel")));

        FileDialogSeam::setNextFileName(portal.localFileWith("Двор.JPEG", Jpeg(100, 200)));
        QString caption;
        // The description prompt is cancelled. Its caption shows the file name with the extension
        // in lower case, and the note falls back to the name without the extension.
        AnswerPrompt(QString(), nullptr, &caption); // description cancelled
        w.Trigger(w.form.Action("actPhotoAdd"));
        QCOMPARE(caption, QStringLiteral("Двор.jpeg"));
        // The upload has created the row of album 0.
        QCOMPARE(Count("SELECT COUNT(*) FROM Photo_albums WHERE org_inn = '0276412185' AND album_id = 0"), 1);
        QVERIFY(w.form.CurrAlbRec()->AIsExists);
        QSqlQuery q = db->dm().query(
            "SELECT photo_name, photo_note, album_id FROM Photos WHERE org_inn = '0276412185'");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("Двор.jpeg"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("Двор"));
        QCOMPARE(q.value(2).toInt(), 0);
        TPhotoRec* photo = w.form.CurrPhotoRec();
        QVERIFY(photo);
        QCOMPARE(photo->APhotoNote, QStringLiteral("Двор"));
        // 100x200 scaled to 90x180.
        QTRY_COMPARE(photo->APhotoPrev.size(), QSize(90, 180));

        QString proposal;
        AnswerPrompt(QStringLiteral("Первый альбом"), &proposal);
        w.Trigger(w.form.findChild<QAction*>("actAlbAdd"));
        // The proposal numbers the next album: 1, since only album 0 exists.
        QCOMPARE(proposal, QStringLiteral("Альбом 1"));
        QCOMPARE(
            db->value("SELECT album_note FROM Photo_albums WHERE org_inn = '0276412185' AND album_id = 1")
                .toString(),
            QStringLiteral("Первый альбом"));
        QCOMPARE(w.form.CurrAlbRec()->AAlbID, 1);
        // The new album becomes current and shows no photos.
        QCOMPARE(VisibleRows(w.form.VDT1()), 0);
    }

    // Describing, renaming, deleting a photo and an album with its photos.
    void editAndDelete() {
        // Album 9 is written directly and then gets two uploaded photos.
        QVERIFY(db->exec(
            "INSERT INTO Photo_albums (org_inn, album_id, album_note) VALUES ('3519796527', 9, 'Старое')"));
        TUploadedFile a, b;
        QVERIFY(UploadPhotoFile(portal.localFileWith("a.jpg", Jpeg(40, 40)), 9, a));
        QVERIFY(UploadPhotoFile(portal.localFileWith("b.jpg", Jpeg(40, 40)), 9, b));
        TestSession s = Session();
        RegisterWindow<TdOrgPhotosForm> w(s);
        w.form.SelectAlbum(9);
        QCOMPARE(VisibleRows(w.form.VDT1()), 2);

        AnswerPrompt(QStringLiteral("Новое"));
        w.Trigger(w.form.findChild<QAction*>("actAlbEdt"));
        QCOMPARE(
            db->value("SELECT album_note FROM Photo_albums WHERE org_inn = '3519796527' AND album_id = 9")
                .toString(),
            QStringLiteral("Новое"));
        QCOMPARE(w.form.CurrAlbRec()->AAlbNote, QStringLiteral("Новое"));

        TreeNode* first = FindPhoto(w.form.VDT1()->Model(), a.guid);
        // Focuses photo a, so that editing and deleting act on it.
        w.form.VDT1()->SetFocusedCell(first, 0);
        AnswerPrompt(QStringLiteral("Крыльцо после ремонта"));
        w.Trigger(w.form.findChild<QAction*>("actPhotoEdt"));
        QCOMPARE(
            db->value(QStringLiteral("SELECT photo_note FROM Photos WHERE photo_guid = '%1'").arg(a.guid))
                .toString(),
            QStringLiteral("Крыльцо после ремонта"));

        MessageSeam::setNextAnswer(mrYes);
        w.Trigger(w.form.Action("actPhotoDel"));
        // The confirmation names the file.
        QCOMPARE(MessageSeam::history().last().text, QStringLiteral("Удалить фото a.jpg с сервера?"));
        QCOMPARE(Count(QStringLiteral("SELECT COUNT(*) FROM Photos WHERE photo_guid = '%1'").arg(a.guid)), 0);
        QVERIFY(!FindPhoto(w.form.VDT1()->Model(), a.guid));
        // Only photo b remains.
        QCOMPARE(VisibleRows(w.form.VDT1()), 1);

        MessageSeam::setNextAnswer(mrYes);
        w.Trigger(w.form.findChild<QAction*>("ActAlbDel"));
        QCOMPARE(MessageSeam::history().last().text,
                 QStringLiteral("Удалить альбом Новое со всеми фотографиями?"));
        QCOMPARE(Count("SELECT COUNT(*) FROM Photo_albums WHERE org_inn = '3519796527' AND album_id = 9"), 0);
        QCOMPARE(Count("SELECT COUNT(*) FROM Photos WHERE org_inn = '3519796527' AND album_id = 9"), 0);
        // Once the album is deleted there is no current album.
        QVERIFY(!w.form.CurrAlbRec());
        QVERIFY(!FindPhoto(w.form.VDT1()->Model(), b.guid));
        // The album's folder on the portal is removed with its files.
        QVERIFY(!QDir(portal.areaPath(Org + "/photos/9")).exists());
    }

    // A refused upload leaves the list as it was.
    void refusedUploadChangesNothing() {
        TestSession s = Session();
        RegisterWindow<TdOrgPhotosForm> w(s);
        const int rows = w.form.VDT1()->Model()->RootNodeCount();
        // A 500-byte file with a picture's extension that the upload refuses; mrOk answers the
        // error message.
        FileDialogSeam::setNextFileName(portal.localFile("not-a-picture.jpg", 500));
        MessageSeam::setNextAnswer(mrOk);
        w.Trigger(w.form.Action("actPhotoAdd"));
        QVERIFY(MessageSeam::history().last().text.startsWith("Передача файла заверщилась неудачей:"));
        QCOMPARE(w.form.VDT1()->Model()->RootNodeCount(), rows);
    }

    // A file over the size limit: the window tells the limit, nothing is sent or listed.
    void oversizedUploadRefused() {
        TestSession s = Session();
        RegisterWindow<TdOrgPhotosForm> w(s);
        const int rows = w.form.VDT1()->Model()->RootNodeCount();
        const int stored = Count(QStringLiteral("SELECT COUNT(*) FROM Photos"));
        // One byte over the limit: refused before sending, so no row is added.
        FileDialogSeam::setNextFileName(portal.localFile("big.jpg", MaxUploadSize + 1));
        MessageSeam::setNextAnswer(mrOk);
        w.Trigger(w.form.Action("actPhotoAdd"));
        QCOMPARE(MessageSeam::history().size(), 1);
        QCOMPARE(MessageSeam::history().last().kind, mtError);
        QCOMPARE(MessageSeam::history().last().text,
                 QStringLiteral("Размер выбранного файла превышает максимально допустимую величину (10mb)\r\n"
                                "Загрузка невозможна."));
        QCOMPARE(Count(QStringLiteral("SELECT COUNT(*) FROM Photos")), stored);
        QCOMPARE(w.form.VDT1()->Model()->RootNodeCount(), rows);
    }
};

QTEST_MAIN(TestOrgPhotos)
#include "TestOrgPhotos.moc"
