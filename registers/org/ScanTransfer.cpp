#include "ScanTransfer.h"

namespace {

TScanTransfer& Current() {
    static TScanTransfer transfer;
    return transfer;
}

} // namespace

void SetScanTransfer(TScanTransfer transfer) {
    Current() = std::move(transfer);
}

const TScanTransfer& ScanTransfer() {
    return Current();
}
