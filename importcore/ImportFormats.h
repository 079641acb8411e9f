#pragma once

#include "ImpRec.h"

#include <QList>
#include <QString>
#include <Qt>

// A column of the import grid.
struct TImpColumn {
    QString caption;
    int width = 0;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool fixed = false;
    // The file writes the column's dates as YYYYMMDD; the grid shows them as dates.
    bool compactDate = false;
};

// What a text-file mode (accounts, payments, meters, balances) reads: the first letter of its
// files, the data columns in file order, the file dialog's filter and the caption of the note strip.
struct TImpFileFormat {
    TImpMode mode = imNone;
    QChar letter;
    QList<TImpColumn> columns;
    QString filter;
    // "%s" is the file's date.
    QString noteFormat;
    int FieldCount() const { return int(columns.size()); }
};

// The format of a text-file mode; nullptr for modes that read no text file.
const TImpFileFormat* ImpFileFormat(TImpMode mode);

// The data columns of the works read from the Norvex database.
const QList<TImpColumn>& NorvexColumns();

// The last column of every mode, which shows the row's note.
TImpColumn NoteColumn();

// The column captions of a mode (data columns, then the note column); empty for the archive mode.
QList<TImpColumn> ImpModeColumns(TImpMode mode);

// How a load of a text file treats what is stored, told in the window before the load: the meters
// and the accounts files replace (the organization's meters; the flats and accounts of each of
// their buildings), saved failed rows (`addOnly`) and the other files add.
QString ImpLoadWayText(TImpMode mode, bool addOnly);
