#pragma once

#include <QString>
#include <QStringList>

// The import modes, as the mode prompt returns them (0: cancelled).
enum TImpMode : quint16 {
    imNone = 0,
    imNorvexWorks = 1, // completed works from the Norvex database
    imAccounts = 2,    // "A*.txt": personal accounts and flats
    imPayments = 3,    // "P*.txt": payment history
    imCounters = 4,    // "M*.txt": meters with their last readings
    imReceipts = 5,    // a ZIP archive of receipts, passed on to the portal
    imBalance = 6,     // "B*.txt": account balances
};

using TImpFields = QStringList;

// One row of the import grid: the values of one input record, its load state and the note shown.
struct TImpRec {
    // WillLoad: a dry run passed the row to its procedure, which took it; nothing was stored.
    enum Status : quint16 { NotProcessed = 0, Loaded = 1, Failed = 2, WillLoad = 3 };

    TImpFields AFields;
    quint16 AStatus = NotProcessed;
    // "Загружено", "Будет загружено" (dry run), or the text of the last failure.
    QString ANote;

    // Field n, counted from 1; an empty text past the last one.
    const QString& field(int n) const {
        static const QString empty;
        return n >= 1 && n <= AFields.size() ? AFields.at(n - 1) : empty;
    }
};
