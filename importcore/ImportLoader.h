#pragma once

#include "ImpRec.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// How a load ended.
struct TImpLoadResult {
    int errCnt = 0;    // failed checks and failed calls (can exceed the number of rows)
    int loaded = 0;    // rows loaded (a dry run: rows that would be loaded)
    int processed = 0; // rows reached before the end or the stop
    int total = 0;     // rows given to the load
    qint64 elapsedMs = 0;
    bool stopped = false;
    bool dryRun = false;
    // The meters import loaded no row: the organization's meters were kept.
    bool countersKept = false;
    // The accounts import: the codes of the organization's buildings in the file none of whose rows
    // loaded (in file order); their flats and accounts were kept as they were.
    QStringList keptBuildings;

    // A load: "Загрузка завершена…" with the elapsed time as HH:NN:SS and, with failures, their
    // number. A dry run: "Проверка завершена…" with the number of rows checked and of failures.
    // Either is followed by what was kept (or would be).
    QString SummaryText() const;
    bool HasErrors() const { return errCnt > 0; }
};

class TDM;

// Loads import rows into the portal database for the current organization, row by row through the
// mode's procedure, and marks each row loaded (1, "Загружено") or failed (2, the message of its last
// failed check, or "Ошибка: " and the error of its call). A dry run marks the rows its procedure took
// "Будет загружено" (3).
//
// Every value reaches the statements as a text literal (INNs included, so leading zeros stay);
// building codes and numbers that are written unquoted are checked to be numbers first.
//
// The meters import replaces the organization's meters: the deletion and the rows run in one
// transaction, which is rolled back when no row was loaded. The accounts import replaces each
// building's flats and accounts: the building's marking and its rows run in one transaction, which
// is rolled back when none of them was loaded, so a building keeps what it had unless the file
// brought something for it; a stop before a building's last row rolls the building back, its rows
// loaded so far going back to state 0. A dry run runs the whole load inside a transaction and rolls it back,
// leaving the rows' states as a real load would.
// A statement outside the per-row call that fails (deletion, building lookup and its updates, the
// monthly reset of the works, a commit) ends the load: the error propagates after the open
// transaction was rolled back, and the rows it had loaded are marked failed again. Rows after the
// end keep their state.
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
    // The accounts mode's transaction of a building: opened by the building's first row that passed
    // its checks (marking the building's flats and accounts unless this load replaced them
    // already), ended when a passing row of another building comes or the load ends: committed when
    // a row of it was loaded, else rolled back.
    void StartBuilding(const QString& guid, const QString& code);
    void EndBuilding();
    // Whether rows from `from` on belong to the building of the open transaction.
    bool BuildingHasRowsFrom(const std::vector<TImpRec*>& rows, size_t from) const;
    // A load stopped inside a building: its transaction is rolled back, and the rows it had loaded
    // are told so (state 0).
    void DropBuilding();
    // After an error that ended the load: the rows that the rolled-back transaction had loaded.
    void UndoUnitRows();
    QString CallText(const TImpRec& rec, QString& error) const;
    void Exec(const QString& sql);

    TDM& m_dm;
    TImpMode m_mode;
    QDate m_date;
    QString m_inn;
    bool m_dryRun = false;
    // The building of the current accounts row, the buildings of the codes looked up in this load and
    // the buildings (accounts) or building keys (works) already replaced in it.
    QString m_houseGuid;
    QHash<QString, QString> m_buildings;
    QSet<QString> m_replaced;
    // The building whose transaction is open (accounts), whether it marked the building and how many
    // of its rows it loaded.
    QString m_unitGuid;
    QString m_unitCode;
    bool m_unitMarked = false;
    int m_unitLoaded = 0;
    // The rows loaded in the open transaction of a load (not a dry run).
    std::vector<TImpRec*> m_unitRows;
    // The accounts import: the organization's buildings of the file in file order, with the code of
    // their first row, and those of which a row was loaded.
    QStringList m_seenBuildings;
    QHash<QString, QString> m_buildingCodes;
    QSet<QString> m_loadedBuildings;
    TImpLoadResult m_result;
};
