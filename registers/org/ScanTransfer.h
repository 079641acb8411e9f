#pragma once

#include "PortalTransfer.h"

#include <QString>
#include <QtGlobal>

#include <functional>

// The scan of a finding in the portal's file area: the key the portal gave it, the file's name
// without extension, its lower-case extension without the point and its size.
using TScanFile = TUploadedFile;

// How the findings register reaches the portal's file area: choosing the file to attach (empty path:
// cancelled), uploading it and deleting a stored file by its server name ("<guid>.<ext>"). An upload
// or deletion returns whether it was done, with the message of a refusal, which the register shows.
// By default these are the file dialog and the portal's document routines; tests put a stand-in
// here. Without all three the register offers neither "Прикрепить файл" nor "Удалить прикрепленный
// файл".
struct TScanTransfer {
    std::function<QString()> askFile;
    std::function<TTransferResult(const QString& path, TScanFile& file)> upload;
    std::function<TTransferResult(const QString& serverName)> remove;

    bool IsConnected() const { return askFile && upload && remove; }
};

void SetScanTransfer(TScanTransfer transfer);
const TScanTransfer& ScanTransfer();
