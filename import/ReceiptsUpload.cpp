/*
 * Keeps the single upload routine in a function-local static: the setter replaces it and the
 * getter returns a reference to it.
 */
#include "ReceiptsUpload.h"

namespace {

TReceiptsUpload& slot() {
    static TReceiptsUpload upload;
    return upload;
}

} // namespace

void SetReceiptsUpload(TReceiptsUpload upload) {
    slot() = std::move(upload);
}

const TReceiptsUpload& ReceiptsUpload() {
    return slot();
}
