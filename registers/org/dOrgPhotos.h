#pragma once

#include "PhotoRecs.h"
#include "RegisterForm.h"

#include <QHash>
#include <QStyleOptionViewItem>

class QLabel;
class QMenu;
class TPhotoThumbLoader;
class TVSTree;
class TreeNode;

// "Фотогалерея": the albums of the organization on the left (VST1), the photos of the selected album
// on the right (VDT1) as rows of 190 pixels with the preview, the name and the description. Photos
// and albums are uploaded and deleted on the portal; album names and descriptions are written here.
//
// The window opens at once: every photo shows the placeholder until its preview arrives; previews
// are fetched in the background a few at a time, the selected album's first, each photo once, and
// whatever is still running ends when the window closes.
class TdOrgPhotosForm : public TRegisterForm {
    Q_OBJECT
public:
    explicit TdOrgPhotosForm(TRegisterSession session, QWidget* parent = nullptr);
    ~TdOrgPhotosForm() override;

    // The album tree (for the register harness) and the photo list.
    TVSTree* VST1() const { return FVST1; }
    TVSTree* VDT1() const { return FVDT1; }
    QLabel* lbGroup() const { return FLbGroup; }
    const TPhotoThumbLoader* ThumbLoader() const { return FLoader; }

    const TAlbRec* CurrAlbRec() const;
    TPhotoRec* CurrPhotoRec() const;
    // Selects the album with that id as a click would.
    void SelectAlbum(qint32 albumId);
    // The picture shown while a preview is missing: 170 x 120 pixels.
    static const QImage& Placeholder();

    void actPhotoAddExecute();
    void actPhotoEdtExecute();
    void actPhotoDelExecute();
    void actAlbAddExecute();
    void actAlbEdtExecute();
    void ActAlbDelExecute();

protected:
    void RefreshData() override;

private:
    void LoadAlbums();
    void RefreshPhotos();
    void FilterPhotos();
    void RequestPreviews();
    void AlbumChanged();
    void ThumbReady(const QString& guid, const QImage& picture);
    void RemovePhotoRow(TreeNode* node);
    bool PaintPhoto(QPainter* painter, const QStyleOptionViewItem& option, const TreeNode& node);

    TVSTree* FVST1;
    TVSTree* FVDT1;
    QLabel* FLbGroup;
    TPhotoThumbLoader* FLoader;
    QHash<QString, TreeNode*> FPhotoRows;
};
