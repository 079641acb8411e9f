/*
 * Shows a transfer's message as information or as an error, by its outcome, and returns whether it
 * was done.
 */
#include "TransferResult.h"

#include "HSDialogs.h"

bool ShowTransferResult(const TTransferResult& result) {
    if (!result.Message().isEmpty()) {
        if (result)
            MsgInfo(result.Message());
        else
            MsgError(result.Message());
    }
    return bool(result);
}
