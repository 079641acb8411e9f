/*
 * Keeps one process-wide TScanTransfer, which defaults to the file dialog and the portal's
 * document upload and delete routines; SetScanTransfer replaces it.
 */
#include "ScanTransfer.h"

#include "FileDialogSeam.h"

namespace {

TScanTransfer& Current() {
    static TScanTransfer transfer{[] { return AskOpenFileName(nullptr, QStringLiteral("documents")); },
                                  UploadDocFile, DeleteDocFile};
    return transfer;
}

} // namespace

void SetScanTransfer(TScanTransfer transfer) {
    Current() = std::move(transfer);
}

const TScanTransfer& ScanTransfer() {
    return Current();
}
