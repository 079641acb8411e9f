#pragma once

#include <QImage>
#include <QString>

// An album of the photo gallery (Photo_albums), numbered per organization; 0 is the default album.
struct TAlbRec {
    qint32 AAlbID = 0;
    QString AAlbNote;
    // The album has its row; false only for the default album shown before the first upload.
    bool AIsExists = false;
};

// A photo of the gallery (Photos) with its preview, which the row owns.
struct TPhotoRec {
    qint32 AAlbID = 0;
    QString APhotoGUID;
    QString APhotoName; // file name with extension
    QString APhotoNote; // description
    QImage APhotoPrev;
};
