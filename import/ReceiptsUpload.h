#pragma once

#include <QString>

#include <functional>

// Sending a receipts archive to the portal: a multipart form posted to the portal's "fp.php" with
// "user" (the user's digest), "org_inn", "fname" = "receipts", "fsize" and the file part "sfile".
// The routine gets the archive's path, the organization's INN, the archive's size and a progress
// callback (bytes sent so far), and returns the portal's reply as received: "ok", or the error text
// in hexadecimal form.
//
// The portal file transfer provides the routine; the program sets it at start-up. Until one is set,
// the import window tells the user that archives cannot be sent.
using TReceiptsUpload = std::function<QString(const QString& path, const QString& orgINN, qint64 size,
                                              const std::function<void(qint64 sent)>& progress)>;

void SetReceiptsUpload(TReceiptsUpload upload);
const TReceiptsUpload& ReceiptsUpload();
