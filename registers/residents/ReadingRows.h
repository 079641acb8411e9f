#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <vector>

class TVSTree;
class TreeNode;
struct TTableRec;

// The selection and the order of the meter readings grid, without the window.

// The condition of the organization's readings: of one meter type (key 0: every type) submitted
// on or after `after` (a null date: any time).
QString ReadingsCondition(const QString& orgINN, int typeKey, const QDate& after);

// Order of two rows of a table grid by a column: numbers as numbers, dates as dates, other values
// as texts (locale-aware); empty values first. Negative, 0 or positive.
int CompareTableCells(const TVSTree* tree, const TreeNode& a, const TreeNode& b, int column);

// A submitted reading as the anomaly check sees it.
struct TReadingSample {
    qint64 id = 0;
    QString meter; // the meter: account, type and serial number
    QDateTime date;
    double value = 0;
    bool hasPrev = false; // the previous reading the billing accepted, when known
    double prev = 0;
};

// Marks of readings that need a look, by reading id, for the readings in `samples` (the history
// of the meters, in any order). A reading is compared with the previous reading of its meter (the
// billing's, or else the meter's submission before it):
//   "Меньше предыдущих" — the reading went down;
//   "Нулевой расход"    — it did not move;
//   "Скачок расхода"    — the consumption is more than three times the meter's usual one (the
//                         median of at least two earlier positive consumptions).
// Several marks are joined by ", "; readings without a mark are not in the result.
QHash<qint64, QString> ReadingFlags(std::vector<TReadingSample> samples);

// The statement of "Выборка" on the description `table` of the readings: the history that the
// selection's marks need, then the selection, with a column after the description's own that
// tells them apart (0, 1). The history: the organization's readings of the type (0: every type)
// from a year before `after` on (a null date: all) of the accounts that have a reading of the
// selection (none when it has none), in the columns of TReadingSample after the description's,
// which are empty; the selection: the description's SELECT on ReadingsCondition ordered by
// account and type, the sample columns empty.
QString ReadingSelectionSQL(const TTableRec& table, const QString& orgINN, int typeKey, const QDate& after);

// The description's SELECT on ReadingsCondition alone, ordered by account and type, in the columns
// of ReadingSelectionSQL.
QString ReadingsOnlySQL(const TTableRec& table, const QString& orgINN, int typeKey, const QDate& after);

// What "Выборка" brought besides the rows: the marks by reading id, and why there are none when the
// history could not be read.
struct TReadingsLoad {
    QHash<qint64, QString> flags;
    QString marksError; // empty when the marks were worked out
};

// Runs ReadingSelectionSQL on the description `tableId`: the selection goes to the grid (as
// LoadTableRows adds its rows, none of the history), the history to ReadingFlags, whose marks are
// returned. When that statement fails (a portal whose readings are not where the history looks),
// the selection alone is read and the reason is returned instead of marks.
TReadingsLoad LoadReadings(TVSTree* tree, int tableId, const QString& orgINN, int typeKey,
                           const QDate& after);
