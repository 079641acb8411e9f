#pragma once

#include "ImpRec.h"
#include "ImportLoader.h"

#include <QList>
#include <QString>

class TDM;

// The outcome of an import of a file without a window.
struct TImportRun {
    QList<TImpRec> rows; // every row of the file with its status and note
    TImpLoadResult result;
    bool addOnly = false; // the file held saved failed rows: added, nothing replaced
    QString error;        // why the file was not loaded (or not to the end); empty when it was
};

// Reads the file of a text-file mode (accounts, payments, meters, balances), dated by its name, and
// loads its rows for the organization on `dm` (a file of saved failed rows adds them, replacing
// nothing, as in the window). A dry run leaves the database as it was. Errors
// (a file that cannot be read or dated, a statement that ends the load) are returned in `error`
// with the rows as far as they got.
TImportRun RunImportFile(TDM& dm, TImpMode mode, const QString& path, const QString& orgINN, bool dryRun);
