#pragma once

#include "ImpRec.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <vector>

// How a load ended.
struct TImpLoadResult {
    int errCnt = 0;    // failed checks and failed calls (can exceed the number of rows)
    int loaded = 0;    // rows loaded
    int processed = 0; // rows reached before the end or the stop
    qint64 elapsedMs = 0;
    bool stopped = false;
    bool dryRun = false;
    // The meters import loaded no row: the organization's meters were kept.
    bool countersKept = false;

    // "Загрузка завершена…" with the elapsed time as HH:NN:SS and, with failures, their number.
    QString SummaryText() const;
    bool HasErrors() const { return errCnt > 0; }
};

class TDM;

// Loads import rows into the portal database for the current organization, row by row through the
// mode's procedure, and marks each row loaded (1, "Загружено") or failed (2, the message of its last
// failed check, or "Ошибка: " and the error of its call).
//
// Every value reaches the statements as a text literal (INNs included, so leading zeros stay);
// building codes and numbers that are written unquoted are checked to be numbers first.
//
// The meters import replaces the organization's meters: the deletion and the rows run in one
// transaction, which is rolled back when no row was loaded. A dry run runs the whole load inside a
// transaction and rolls it back, leaving the rows' states as a real load would.
// A statement outside the per-row call that fails (deletion, building lookup and its updates, the
// monthly reset of the works) ends the load: the error propagates after the transaction, if any, was
// rolled back. Rows after the end keep their state.
//
// The loader works on the connection it is given: a connection of the import's own, so that no
// other window's statement can join, commit or roll back its transaction.
class TImpLoader {
public:
    TImpLoader(TDM& dm, TImpMode mode, const QDate& date, const QString& currentINN);

    // Called after each row with its index; returning false ends the load after that row.
    std::function<bool(int index)> afterRow;
    // Whether the load replaces what it brings: the organization's meters (meters) and the flats and
    // accounts of each building it names (accounts). Off for rows that complete an earlier load (the
    // saved failed rows, fixed): they are added and nothing is deleted.
    bool replace = true;

    TImpLoadResult Load(const std::vector<TImpRec*>& rows, bool dryRun = false);
    // For a load that replaces: the question to ask when the rows would replace far more than they
    // bring (under half of the organization's stored meters, or of a building's live accounts),
    // with both numbers; empty when there is nothing to ask.
    QString ShrinkQuestion(const std::vector<TImpRec*>& rows);
    // The result of the last load, also when it ended with an error.
    const TImpLoadResult& Result() const { return m_result; }

private:
    void ProcessRow(TImpRec& rec, TImpLoadResult& result);
    void LoadRows(const std::vector<TImpRec*>& rows, bool dryRun);
    // The accounts mode's building of a code: its GUID, or empty when there is none.
    QString LookupBuilding(const QString& code);
    QString CallText(const TImpRec& rec, QString& error) const;
    void Exec(const QString& sql);

    TDM& m_dm;
    TImpMode m_mode;
    QDate m_date;
    QString m_inn;
    // The building code / building of the previous row.
    // The building of the current accounts row, the buildings of the codes looked up in this load and
    // the buildings (accounts) or building keys (works) already replaced in it.
    QString m_houseGuid;
    QHash<QString, QString> m_buildings;
    QSet<QString> m_replaced;
    TImpLoadResult m_result;
};
