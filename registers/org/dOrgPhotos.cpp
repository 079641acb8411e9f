/*
 * Implements the organization's photo gallery: albums in a left grid and photos in a right grid
 * whose cells paint a preview beside the name and description. All photos of the organization are
 * loaded at once and hidden. Selecting an album only changes which rows are visible. Previews
 * arrive asynchronously from the thumbnail loader and are matched to rows by GUID through
 * FPhotoRows, so every added or removed photo row must update that map. Album and photo changes go
 * to the database or portal first and to the grids only on success.
 */
#include "dOrgPhotos.h"

#include "CaptionStrip.h"
#include "CommandRules.h"
#include "DataMod.h"
#include "FileDialogSeam.h"
#include "Format.h"
#include "HSDialogs.h"
#include "PhotoThumbLoader.h"
#include "PortalTransfer.h"
#include "SQLUtils.h"
#include "VSTUtils.h"
#include "VSTree.h"
#include "eStrPrm.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QSplitter>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

// Shown for album 0, which exists as a row only after its first upload.
const QString DefaultAlbum = QStringLiteral("Основной альбом");
const QColor FocusFrame(44, 63, 101);
// The preview is clipped to a square of this size at offset (5, 5). That is why rows are 190 high
// (5 + 180 + 5) and the text starts at x = 198.
constexpr int PreviewArea = 180;

QAction* MakeAction(QWidget* owner, const char* name, const QString& caption, const QString& hint = {}) {
    auto* action = new QAction(caption, owner);
    action->setObjectName(QLatin1String(name));
    action->setToolTip(hint.isEmpty() ? caption : hint);
    action->setStatusTip(hint.isEmpty() ? caption : hint);
    return action;
}

} // namespace

// A 170×120 grey box crossed by its diagonals, built once. It stands in for a preview until one
// arrives or when the loader returns a null image.
const QImage& TdOrgPhotosForm::Placeholder() {
    static const QImage picture = [] {
        QImage image(170, 120, QImage::Format_RGB32);
        image.fill(QColor(236, 239, 244));
        QPainter p(&image);
        p.setPen(QPen(QColor(176, 186, 201), 2));
        p.drawRect(1, 1, 167, 117);
        p.drawLine(1, 1, 168, 118);
        p.drawLine(168, 1, 1, 118);
        return image;
    }();
    return picture;
}

TdOrgPhotosForm::TdOrgPhotosForm(TRegisterSession session, QWidget* parent)
    : TRegisterForm(
          std::move(session),
          {{AddCommand("actPhotoAdd", QStringLiteral("Добавить фото")),
            DeleteCommand("actPhotoDel", QStringLiteral("Удалить фото")), Separator(), CloseCommand()},
           false,
           false},
          parent) {
    setObjectName(QStringLiteral("dOrgPhotosForm"));
    setWindowTitle(QStringLiteral("Фотогалерея"));
    // Owned by the window, but deleted explicitly in the destructor before the grids.
    FLoader = new TPhotoThumbLoader(6, this);
    connect(FLoader, &TPhotoThumbLoader::thumbReady, this, &TdOrgPhotosForm::ThumbReady);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    Body()->addWidget(splitter, 1);

    FVST1 = new TVSTree(splitter);
    FVST1->setObjectName(QStringLiteral("VST1"));
    FVST1->setSelectionMode(QAbstractItemView::SingleSelection);
    FVST1->setRootIsDecorated(false);
    FVST1->setItemsExpandable(false);
    AddVSTColumn(FVST1, 260, QStringLiteral("Альбомы"), 7, VSTColumnOptions, Qt::AlignLeft);
    // Album rows show their name with a folder icon, and photo rows are painted by PaintPhoto.
    FVST1->Model()->OnGetText = [](const TreeNode& n, int) { return n.Rec<TAlbRec>().AAlbNote; };
    FVST1->Model()->OnGetIcon = [this](const TreeNode&, int) {
        return style()->standardIcon(QStyle::SP_DirIcon);
    };

    auto* right = new QWidget(splitter);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    FLbGroup = AddCaptionStrip(rightLayout, right, QStringLiteral("lbGroup"), QString());

    FVDT1 = new TVSTree(right);
    FVDT1->setObjectName(QStringLiteral("VDT1"));
    FVDT1->setSelectionMode(QAbstractItemView::SingleSelection);
    FVDT1->setSelectionBehavior(QAbstractItemView::SelectRows);
    FVDT1->setRootIsDecorated(false);
    FVDT1->SetGridLines(true);
    FVDT1->SetDefaultRowHeight(190);
    FVDT1->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    FVDT1->verticalScrollBar()->setSingleStep(32);
    AddVSTColumn(FVDT1, 600, QStringLiteral("Файлы"), 7, VSTColumnOptions, Qt::AlignLeft);
    FVDT1->Model()->OnGetText = [](const TreeNode& n, int) { return n.Rec<TPhotoRec>().APhotoName; };
    FVDT1->OnPaintCell = [this](QPainter* painter, const QStyleOptionViewItem& option, const TreeNode& node,
                                int) { return PaintPhoto(painter, option, node); };
    rightLayout->addWidget(FVDT1, 1);
    splitter->addWidget(FVST1);
    splitter->addWidget(right);
    splitter->setSizes({271, 700});
    splitter->setStretchFactor(1, 1);

    QAction* actPhotoAdd = Action("actPhotoAdd");
    QAction* actPhotoDel = Action("actPhotoDel");
    actPhotoAdd->setShortcut(Qt::Key_Insert);
    actPhotoDel->setShortcut(Qt::Key_Delete);
    QAction* actPhotoEdt = MakeAction(this, "actPhotoEdt", QStringLiteral("Изменить описание"));
    QAction* actAlbAdd = MakeAction(this, "actAlbAdd", QStringLiteral("Добавить альбом"));
    QAction* actAlbEdt = MakeAction(this, "actAlbEdt", QStringLiteral("Изменить название"));
    // The object name starts with "Act", unlike the others, so it must be found under that exact
    // name.
    QAction* actAlbDel = MakeAction(this, "ActAlbDel", QStringLiteral("Удалить альбом"));
    const auto photoSelected = [this] { return CurrPhotoRec() != nullptr; };
    // Album 0, the default, can be neither renamed nor deleted.
    const auto ownAlbum = [this] {
        const TAlbRec* a = CurrAlbRec();
        return a && a->AAlbID > 0;
    };
    BindCommand(
        actPhotoAdd, [this] { actPhotoAddExecute(); }, [this] { return CurrAlbRec() != nullptr; });
    BindCommand(
        actPhotoEdt, [this] { actPhotoEdtExecute(); }, photoSelected);
    BindCommand(
        actPhotoDel, [this] { actPhotoDelExecute(); }, photoSelected);
    BindCommand(actAlbAdd, [this] { actAlbAddExecute(); });
    BindCommand(
        actAlbEdt, [this] { actAlbEdtExecute(); }, ownAlbum);
    BindCommand(
        actAlbDel, [this] { ActAlbDelExecute(); }, ownAlbum);
    addAction(actPhotoEdt);
    addAction(actAlbAdd);
    addAction(actAlbEdt);
    addAction(actAlbDel);
    VSTContextMenu(FVST1, QStringLiteral("pmAlbum"), {actAlbAdd, actAlbEdt, actAlbDel});
    VSTContextMenu(FVDT1, QStringLiteral("pmPhoto"), {actPhotoAdd, actPhotoEdt, actPhotoDel});
    connect(FVST1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { AlbumChanged(); });

    Start();
}

// Deleting the loader first stops thumbReady from reaching ThumbReady once FVDT1 is gone. The
// grids go next, because their callbacks capture this.
TdOrgPhotosForm::~TdOrgPhotosForm() {
    // Requests end first, then the grids whose handlers use the window.
    delete FLoader;
    delete FVDT1;
    delete FVST1;
}

const TAlbRec* TdOrgPhotosForm::CurrAlbRec() const {
    TreeNode* n = FVST1->GetFirstSelected();
    return n ? &n->Rec<TAlbRec>() : nullptr;
}

TPhotoRec* TdOrgPhotosForm::CurrPhotoRec() const {
    TreeNode* n = FVDT1->GetFirstSelected();
    return n ? &n->Rec<TPhotoRec>() : nullptr;
}

// Does nothing when no album has that id.
void TdOrgPhotosForm::SelectAlbum(qint32 albumId) {
    TreeModel* albums = FVST1->Model();
    for (TreeNode* n = albums->GetFirst(); n; n = albums->GetNext(n)) {
        if (n->Rec<TAlbRec>().AAlbID == albumId) {
            FVST1->SetFocusedCell(n, 0);
            return;
        }
    }
}

// The previews are requested last, so RequestPreviews knows which album LoadAlbums selected and
// can ask for its photos first.
void TdOrgPhotosForm::RefreshData() {
    RefreshPhotos();
    LoadAlbums();
    RequestPreviews();
}

void TdOrgPhotosForm::LoadAlbums() {
    TreeModel* model = FVST1->Model();
    {
        TreeUpdate update(model);
        model->Clear();
        // With no organization INN, both lists stay empty.
        if (!OrgINN().isEmpty()) {
            QSqlQuery q = TDM::current()->query(Format(QStringLiteral("SELECT\r\n"
                                                                      "AL.album_id,\r\n"
                                                                      "AL.album_note\r\n"
                                                                      "FROM Photo_albums AL\r\n"
                                                                      "WHERE org_inn = %s"),
                                                       {StrToSQL(OrgINN())}));
            while (q.next())
                model->AddChild(nullptr, TAlbRec{q.value(0).toInt(), q.value(1).toString(), true});
            // When the organization has no album rows, the default album 0 is shown with AIsExists
            // false; actPhotoAddExecute writes its row at the first upload.
            if (model->RootNodeCount() == 0)
                model->AddChild(nullptr, TAlbRec{0, DefaultAlbum, false});
        }
    }
    // The first album is focused after the TreeUpdate scope has ended.
    if (TreeNode* first = model->GetFirst())
        FVST1->SetFocusedCell(first, 0);
}

// Every photo of the organization, hidden until its album is selected, with the placeholder.
void TdOrgPhotosForm::RefreshPhotos() {
    TreeModel* model = FVDT1->Model();
    {
        TreeUpdate update(model);
        model->Clear();
        // The GUID map is cleared together with the model, because every node it pointed to has
        // just been deleted.
        FPhotoRows.clear();
        if (!OrgINN().isEmpty()) {
            QSqlQuery q = TDM::current()->query(Format(QStringLiteral("SELECT\r\n"
                                                                      "PH.photo_guid,\r\n"
                                                                      "PH.album_id,\r\n"
                                                                      "PH.photo_name,\r\n"
                                                                      "PH.photo_note\r\n"
                                                                      "FROM Photos PH\r\n"
                                                                      "WHERE PH.org_inn = %s\r\n"
                                                                      "ORDER BY PH.photo_name"),
                                                       {StrToSQL(OrgINN())}));
            while (q.next()) {
                TPhotoRec r;
                r.APhotoGUID = q.value(0).toString();
                r.AAlbID = q.value(1).toInt();
                r.APhotoName = q.value(2).toString();
                r.APhotoNote = q.value(3).toString();
                r.APhotoPrev = Placeholder();
                TreeNode* node = model->AddChild(nullptr, r);
                model->SetHidden(node, true);
                FPhotoRows.insert(r.APhotoGUID, node);
            }
        }
    }
    FilterPhotos();
}

// The selected album's previews are asked for first.
void TdOrgPhotosForm::RequestPreviews() {
    const TAlbRec* album = CurrAlbRec();
    TreeModel* model = FVDT1->Model();
    for (int pass = 0; pass < 2; ++pass) {
        for (TreeNode* n = model->GetFirst(); n; n = model->GetNext(n)) {
            const auto& r = n->Rec<TPhotoRec>();
            if ((album && r.AAlbID == album->AAlbID) == (pass == 0))
                FLoader->Request(r.AAlbID, r.APhotoGUID);
        }
    }
}

// A GUID with no row, for instance a photo deleted after it was requested, is ignored. A null
// picture puts the placeholder back.
void TdOrgPhotosForm::ThumbReady(const QString& guid, const QImage& picture) {
    TreeNode* node = FPhotoRows.value(guid);
    if (!node)
        return;
    node->Rec<TPhotoRec>().APhotoPrev = picture.isNull() ? Placeholder() : picture;
    FVDT1->Model()->InvalidateNode(node);
}

// With no album selected, visibility is left as it is; after RefreshPhotos, that means all photos
// stay hidden.
void TdOrgPhotosForm::FilterPhotos() {
    const TAlbRec* album = CurrAlbRec();
    if (!album)
        return;
    VSTClearSelection(FVDT1);
    TreeModel* model = FVDT1->Model();
    TreeUpdate update(model);
    for (TreeNode* n = model->GetFirst(); n; n = model->GetNext(n))
        model->SetHidden(n, n->Rec<TPhotoRec>().AAlbID != album->AAlbID);
}

void TdOrgPhotosForm::AlbumChanged() {
    const TAlbRec* album = CurrAlbRec();
    FLbGroup->setText(album ? album->AAlbNote : QString());
    FilterPhotos();
}

// The preview is drawn from (5, 5) and clipped to 180×180. The focus frame follows the image's
// size capped at 180, so the placeholder gets a 170×120 frame. The name is drawn in bold and the
// note in normal weight, at y = 10 and y = 30 plus the font's ascent, from x = 198.
bool TdOrgPhotosForm::PaintPhoto(QPainter* painter, const QStyleOptionViewItem& option,
                                 const TreeNode& node) {
    const auto& r = node.Rec<TPhotoRec>();
    const QWidget* view = FVDT1->viewport();
    view->style()->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, painter, view);
    const QPoint origin = option.rect.topLeft();
    painter->save();
    painter->setClipRect(QRect(origin + QPoint(5, 5), QSize(PreviewArea, PreviewArea)));
    painter->drawImage(origin + QPoint(5, 5), r.APhotoPrev);
    painter->restore();
    const bool focused = FVDT1->FocusedNode() == &node;
    if (focused) {
        const QSize size = r.APhotoPrev.size().boundedTo(QSize(PreviewArea, PreviewArea));
        painter->setPen(QPen(FocusFrame, 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(QRect(origin + QPoint(5, 5), size));
    }
    // Highlighted text colours are used only while the photo grid itself has focus.
    const bool highlight = FVDT1->hasFocus() && focused;
    painter->setPen(option.palette.color(highlight ? QPalette::HighlightedText : QPalette::WindowText));
    QFont font = option.font;
    font.setBold(true);
    painter->setFont(font);
    const int ascent = QFontMetrics(font).ascent();
    painter->drawText(origin + QPoint(198, 10 + ascent), r.APhotoName);
    font.setBold(false);
    painter->setFont(font);
    painter->drawText(origin + QPoint(198, 30 + ascent), r.APhotoNote);
    return true;
}

void TdOrgPhotosForm::actAlbAddExecute() {
    // The new id is one past the organization's largest album id. With albums 1 to 3 it is 4, and
    // the proposed name is "Альбом 4". The id is computed before the dialog, so the user can edit
    // only the name.
    const int id = GetSQLIntFmt(QStringLiteral("SELECT MAX(album_id) FROM Photo_albums WHERE org_inn = %s"),
                                {StrToSQL(OrgINN())}) +
                   1;
    QString name = Format(QStringLiteral("Альбом %d"), {id});
    if (!AskString(name, QStringLiteral("Альбом"), QStringLiteral("Название альбома:"), 200, 1))
        return;
    // The row is written first, and the node added only after the insert succeeded.
    ExecSQLFmt(QStringLiteral("INSERT INTO Photo_albums (album_id, org_inn, album_note) VALUES (%d, %s, %s)"),
               {id, StrToSQL(OrgINN()), StrToSQL(name)});
    TreeNode* node = FVST1->Model()->AddChild(nullptr, TAlbRec{id, name, true});
    FVST1->SetFocusedCell(node, 0);
}

void TdOrgPhotosForm::actAlbEdtExecute() {
    TreeNode* node = FVST1->GetFirstSelected();
    if (!node)
        return;
    auto& album = node->Rec<TAlbRec>();
    QString name = album.AAlbNote;
    if (!AskString(name, QStringLiteral("Альбом"), QStringLiteral("Название альбома:"), 200, 1))
        return;
    // The album is matched by organization and id, because album ids are numbered per
    // organization.
    ExecSQLFmt(QStringLiteral("UPDATE Photo_albums SET album_note = %s WHERE org_inn = %s AND album_id = %d"),
               {StrToSQL(name), StrToSQL(OrgINN()), album.AAlbID});
    album.AAlbNote = name;
    FVST1->Model()->InvalidateNode(node);
}

void TdOrgPhotosForm::ActAlbDelExecute() {
    TreeNode* node = FVST1->GetFirstSelected();
    if (!node)
        return;
    // A copy, because the node is deleted below while its id is still in use.
    const TAlbRec album = node->Rec<TAlbRec>();
    if (!MsgConfirmFmt(QStringLiteral("Удалить альбом %s со всеми фотографиями?"), {album.AAlbNote}))
        return;
    if (!ShowTransferResult(DeleteAlbum(album.AAlbID)))
        return;
    // The portal removed the album's photos too: their rows go with it.
    TreeModel* photos = FVDT1->Model();
    // The next node is fetched before the current one is removed, so the walk survives the
    // deletion.
    for (TreeNode* n = photos->GetFirst(); n;) {
        TreeNode* next = photos->GetNext(n);
        if (n->Rec<TPhotoRec>().AAlbID == album.AAlbID)
            RemovePhotoRow(n);
        n = next;
    }
    // Clearing the selection and the caption leaves no album selected, and so no command that
    // needs one.
    FVST1->Model()->DeleteNode(node);
    FVST1->ClearSelected();
    FLbGroup->clear();
}

void TdOrgPhotosForm::actPhotoAddExecute() {
    TreeNode* albumNode = FVST1->GetFirstSelected();
    if (!albumNode)
        return;
    const QString path =
        AskOpenFileName(this, QStringLiteral("photos"), QString(),
                        QStringLiteral("Все изображения (*.jpg *.jpeg);;JPEG Image File (*.jpg);;"
                                       "JPEG Image File (*.jpeg)"));
    if (path.isEmpty())
        return;
    // The default album gets its Photo_albums row just before its first upload. AIsExists then
    // prevents a second insert.
    auto& album = albumNode->Rec<TAlbRec>();
    if (!album.AIsExists) {
        ExecSQLFmt(
            QStringLiteral("INSERT INTO Photo_albums (org_inn, album_id, album_note) VALUES (%s, %d, %s)"),
            {StrToSQL(OrgINN()), 0, StrToSQL(DefaultAlbum)});
        album.AIsExists = true;
    }
    TUploadedFile file;
    // The row is added only after the portal accepted the upload. Its name joins the file's name
    // and extension, and its description starts as the name without the extension.
    if (!ShowTransferResult(UploadPhotoFile(path, album.AAlbID, file)))
        return;
    TPhotoRec r;
    r.AAlbID = album.AAlbID;
    r.APhotoGUID = file.guid;
    r.APhotoName = file.name + u'.' + file.ext;
    r.APhotoNote = file.name;
    r.APhotoPrev = Placeholder();
    TreeNode* node = FVDT1->Model()->AddChild(nullptr, r);
    // Registering the GUID lets the preview requested next find this row.
    FPhotoRows.insert(r.APhotoGUID, node);
    FLoader->Request(r.AAlbID, r.APhotoGUID);
    // Focuses the new photo, then opens its description dialog at once; cancelling it keeps the
    // default description.
    FVDT1->setFocus();
    FVDT1->SetFocusedCell(node, 0);
    actPhotoEdtExecute();
}

void TdOrgPhotosForm::actPhotoEdtExecute() {
    TreeNode* node = FVDT1->GetFirstSelected();
    if (!node)
        return;
    auto& photo = node->Rec<TPhotoRec>();
    QString note = photo.APhotoNote;
    if (!AskString(note, photo.APhotoName, QStringLiteral("Описание фотографии:"), 200, 1))
        return;
    // The photo is matched by GUID alone.
    ExecSQLFmt(QStringLiteral("UPDATE Photos SET photo_note = %s WHERE photo_guid = %s"),
               {StrToSQL(note), StrToSQL(photo.APhotoGUID)});
    photo.APhotoNote = note;
    FVDT1->Model()->InvalidateNode(node);
}

void TdOrgPhotosForm::actPhotoDelExecute() {
    TreeNode* node = FVDT1->GetFirstSelected();
    if (!node)
        return;
    const TPhotoRec& photo = node->Rec<TPhotoRec>();
    if (!MsgConfirmFmt(QStringLiteral("Удалить фото %s с сервера?"), {photo.APhotoName}))
        return;
    // The row is removed only if the portal deleted the file.
    if (!ShowTransferResult(DeletePhotoFile(photo.APhotoGUID, photo.AAlbID)))
        return;
    RemovePhotoRow(node);
}

// The map entry goes before the node, so that a preview arriving later finds no row and is
// ignored.
void TdOrgPhotosForm::RemovePhotoRow(TreeNode* node) {
    FPhotoRows.remove(node->Rec<TPhotoRec>().APhotoGUID);
    FVDT1->Model()->DeleteNode(node);
}
