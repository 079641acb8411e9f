/*
 * Plans, runs and takes back bulk fills of a stored-row register. A plan comes from one read of
 * what the target buildings store. Run writes each Pending building's changed rows as upserts, and
 * Undo writes old values back only where a row still holds what Run wrote. TBulkPlan is the state
 * they share: Run sets ran and moves Pending buildings to Done, Refused or Cancelled. Undo,
 * allowed by CanUndo, handles only Done buildings and sets undone. The register the plan points to
 * must outlive it. StateText and ResultText turn the states into per-building captions.
 */
#include "BulkFill.h"

#include "DataMod.h"
#include "Errors.h"
#include "Format.h"
#include "SQLUtils.h"
#include "SqlTransaction.h"

#include <QHash>
#include <QSqlQuery>

#include <map>

namespace {

// A building's rows longer than this as one statement are split into several (in one transaction):
// far below the servers' default packet limit (16 MiB in MariaDB, 64 MiB in MySQL 8).
constexpr qsizetype MaxStatement = 512 * 1024;

QStringList GuidsOf(const std::vector<TBuildRec>& builds) {
    QStringList guids;
    guids.reserve(qsizetype(builds.size()));
    for (const TBuildRec& b : builds)
        guids << b.AHOUSEGUID;
    return guids;
}

// A stored row as read, by building, year and key.
struct TReadRow {
    // year is the row's year as read from column 1, so rows of two years can share one building's
    // list.
    TStoredRow row;
    int year = 0;
};
using TReadRows = QHash<QString, std::vector<TReadRow>>;

// Column layout: 0 building, 1 year, 2 key, then n values, n names and the caption; e.g. with n =
// 2 the values are columns 3–4, the names 5–6 and the caption 7.
TStoredRow ReadRow(const TStoredRows& rows, const QSqlQuery& q) {
    const int n = int(rows.values.size());
    TStoredRow r;
    r.key = q.value(2).toInt();
    for (int i = 0; i < n; ++i) {
        r.values << StoredRows::StoredText(rows.values[size_t(i)].kind, q.value(3 + i));
        r.names << q.value(3 + n + i).toString();
    }
    r.caption = q.value(3 + 2 * n).toString();
    return r;
}

// Returns rows grouped by building GUID; an empty GUID list returns nothing and runs no query.
// forUpdate asks SelectSQL for a locking read, which Undo uses inside its transaction.
TReadRows ReadStored(const TStoredRows& rows, const QString& orgInn, const QStringList& guids,
                     const QList<int>& years, const QList<qint32>& keys = {}, bool forUpdate = false) {
    TReadRows read;
    if (guids.isEmpty())
        return read;
    QSqlQuery q = TDM::current()->query(StoredRows::SelectSQL(rows, orgInn, guids, years, keys, forUpdate));
    while (q.next())
        read[q.value(0).toString()].push_back({ReadRow(rows, q), q.value(1).toInt()});
    return read;
}

const TStoredRow* FindRow(const std::vector<TReadRow>& read, qint32 key, int year) {
    for (const TReadRow& r : read) {
        if (r.row.key == key && r.year == year)
            return &r.row;
    }
    return nullptr;
}

// Compares only as many entries as the register has values, a missing entry counting as an empty
// string. Two texts that IsNoValue treats as empty for the column's kind count as equal even when
// they differ.
bool SameValues(const TStoredRows& rows, const QStringList& a, const QStringList& b) {
    for (size_t i = 0; i < rows.values.size(); ++i) {
        const QString x = int(i) < a.size() ? a[int(i)] : QString();
        const QString y = int(i) < b.size() ? b[int(i)] : QString();
        if (x == y)
            continue;
        const TStoredKind kind = rows.values[i].kind;
        if (StoredRows::IsNoValue(kind, x) && StoredRows::IsNoValue(kind, y))
            continue;
        return false;
    }
    return true;
}

// Runs the rows as upserts: one statement when it fits, else several in one transaction.
void WriteRows(const TBulkPlan& plan, const QString& guid, const std::vector<TStoredRow>& data,
               bool keepExisting) {
    if (data.empty())
        return;
    const TStoredRows& rows = *plan.rows;
    QStringList statements;
    std::vector<TStoredRow> part;
    // Packs rows greedily: each row is added and the statement rebuilt to measure it, and a row
    // that pushes it past MaxStatement starts a new part. E.g. rows A, B, C, where A+B fits but
    // A+B+C does not, give the statements A+B and C. A single row is never split, even when it
    // alone is longer.
    for (const TStoredRow& r : data) {
        part.push_back(r);
        if (part.size() > 1 &&
            StoredRows::UpsertSQL(rows, plan.orgInn, guid, plan.year, part, keepExisting).size() >
                MaxStatement) {
            part.pop_back();
            statements << StoredRows::UpsertSQL(rows, plan.orgInn, guid, plan.year, part, keepExisting);
            part = {r};
        }
    }
    statements << StoredRows::UpsertSQL(rows, plan.orgInn, guid, plan.year, part, keepExisting);
    if (statements.size() == 1) {
        ExecSQLScript(statements.first());
        return;
    }
    // If a statement throws, Commit is not reached and the exception goes up to Run.
    TSqlTransaction transaction;
    for (const QString& sql : statements)
        ExecSQLScript(sql);
    transaction.Commit();
}

TStoredRow NewRow(const TBulkChange& c) {
    return {c.key, c.caption, c.newValues, c.newNames};
}

} // namespace

// Counts rows not marked unchanged; carry-forward plans never mark any, so there every row counts.
int TBulkBuilding::Writes() const {
    int n = 0;
    for (const TBulkChange& c : rows)
        n += c.unchanged ? 0 : 1;
    return n;
}

namespace BulkFill {

TBulkPlan PlanApply(const TStoredRows& rows, const QString& orgInn, int year,
                    const std::vector<TStoredRow>& source, const std::vector<TBuildRec>& targets) {
    TBulkPlan plan{&rows, TBulkMode::Apply, orgInn, year, {}, false, false};
    std::vector<TStoredRow> applied;
    QList<qint32> keys;
    for (const TStoredRow& r : source) {
        // Empty source rows are dropped; their keys also limit the read to rows that could change.
        if (!r.IsEmpty()) {
            applied.push_back(r);
            keys << r.key;
        }
    }
    const TReadRows stored =
        applied.empty() ? TReadRows() : ReadStored(rows, orgInn, GuidsOf(targets), {year}, keys);
    // For a register not scoped by year, stored rows are matched with year 0.
    const int storedYear = rows.scope == TStoredScope::BuildingYear ? year : 0;
    for (const TBuildRec& b : targets) {
        TBulkBuilding& pb = plan.builds.emplace_back();
        pb.build = b;
        const std::vector<TReadRow> none;
        const auto found = stored.constFind(b.AHOUSEGUID);
        const std::vector<TReadRow>& read = found == stored.constEnd() ? none : *found;
        for (const TStoredRow& r : applied) {
            TBulkChange c;
            c.key = r.key;
            c.caption = r.caption;
            c.newValues = r.values;
            c.newNames = r.names;
            // A row with no stored counterpart keeps existed and unchanged false, so Run writes it
            // and Undo may later delete it.
            if (const TStoredRow* old = FindRow(read, r.key, storedYear)) {
                c.existed = true;
                c.oldValues = old->values;
                c.oldNames = old->names;
                c.unchanged = SameValues(rows, old->values, r.values);
            }
            pb.rows.push_back(std::move(c));
        }
        // A building left Pending has at least one row to write.
        if (applied.empty()) {
            pb.state = TBulkState::Skipped;
            pb.skipReason = QStringLiteral("нет значений для применения");
        } else if (pb.Writes() == 0) {
            pb.state = TBulkState::Unchanged;
        }
    }
    return plan;
}

TBulkPlan PlanCarryForward(const TStoredRows& rows, const QString& orgInn, int year,
                           const std::vector<TBuildRec>& targets) {
    TBulkPlan plan{&rows, TBulkMode::CarryForward, orgInn, year, {}, false, false};
    const TReadRows stored = ReadStored(rows, orgInn, GuidsOf(targets), {year - 1, year});
    for (const TBuildRec& b : targets) {
        TBulkBuilding& pb = plan.builds.emplace_back();
        pb.build = b;
        const std::vector<TReadRow> none;
        const auto found = stored.constFind(b.AHOUSEGUID);
        const std::vector<TReadRow>& read = found == stored.constEnd() ? none : *found;
        bool lastYear = false;
        // Carries only non-empty rows of the year before, and only keys the year lacks, so nothing
        // stored for the year is overwritten. lastYear notes that the year before had data, which
        // picks the skip reason.
        for (const TReadRow& r : read) {
            if (r.year != year - 1 || r.row.IsEmpty())
                continue;
            lastYear = true;
            if (FindRow(read, r.row.key, year))
                continue;
            TBulkChange c;
            c.key = r.row.key;
            c.caption = r.row.caption;
            c.newValues = r.row.values;
            c.newNames = r.row.names;
            pb.rows.push_back(std::move(c));
        }
        if (!pb.rows.empty())
            continue;
        pb.state = TBulkState::Skipped;
        pb.skipReason =
            lastYear ? QStringLiteral("план уже есть") : QStringLiteral("нет плана прошлого года");
    }
    return plan;
}

void Run(TBulkPlan& plan, const TBulkProgress& progress) {
    std::vector<TBulkBuilding*> todo;
    for (TBulkBuilding& b : plan.builds) {
        if (b.state == TBulkState::Pending)
            todo.push_back(&b);
    }
    plan.ran = true;
    bool stopped = false;
    for (size_t i = 0; i < todo.size(); ++i) {
        TBulkBuilding& b = *todo[i];
        // Once progress returns false, it is not called again and every remaining building is
        // marked Cancelled.
        if (!stopped && progress && !progress(int(i), int(todo.size())))
            stopped = true;
        if (stopped) {
            b.state = TBulkState::Cancelled;
            continue;
        }
        std::vector<TStoredRow> data;
        for (const TBulkChange& c : b.rows) {
            if (!c.unchanged)
                data.push_back(NewRow(c));
        }
        try {
            // Carry-forward passes keepExisting as true to UpsertSQL; apply passes false. Only
            // EDomarixError becomes Refused; any other exception leaves Run with this and later
            // buildings still Pending.
            WriteRows(plan, b.build.AHOUSEGUID, data, plan.mode == TBulkMode::CarryForward);
            b.state = TBulkState::Done;
        } catch (const EDomarixError& e) {
            b.state = TBulkState::Refused;
            b.reason = e.message();
        }
    }
    // The closing call, with index equal to count, is made only when the run was not stopped.
    if (progress && !stopped)
        progress(int(todo.size()), int(todo.size()));
}

bool CanUndo(const TBulkPlan& plan) {
    // True only after a run, before any undo, and when at least one building was written.
    if (!plan.ran || plan.undone)
        return false;
    for (const TBulkBuilding& b : plan.builds) {
        if (b.state == TBulkState::Done)
            return true;
    }
    return false;
}

void Undo(TBulkPlan& plan, const TBulkProgress& progress) {
    const TStoredRows& rows = *plan.rows;
    std::vector<TBulkBuilding*> todo;
    for (TBulkBuilding& b : plan.builds) {
        if (b.state == TBulkState::Done)
            todo.push_back(&b);
    }
    // Set before the loop, so CanUndo is false afterwards even when the undo stops early;
    // buildings not reached stay Done.
    plan.undone = true;
    const int storedYear = rows.scope == TStoredScope::BuildingYear ? plan.year : 0;
    for (size_t i = 0; i < todo.size(); ++i) {
        TBulkBuilding& b = *todo[i];
        // Stopping breaks out of the loop, leaving later buildings Done, yet the closing progress
        // call below is still made.
        if (progress && !progress(int(i), int(todo.size())))
            break;
        QList<qint32> keys;
        for (const TBulkChange& c : b.rows) {
            if (!c.unchanged)
                keys << c.key;
        }
        try {
            TSqlTransaction transaction;
            // The rows are locked until the end: nobody changes them between the check and the write.
            const TReadRows now =
                ReadStored(rows, plan.orgInn, {b.build.AHOUSEGUID}, {plan.year}, keys, true);
            const std::vector<TReadRow> none;
            const auto found = now.constFind(b.build.AHOUSEGUID);
            const std::vector<TReadRow>& read = found == now.constEnd() ? none : *found;
            std::vector<TStoredRow> restore;
            QList<qint32> remove;
            bool kept = false;
            for (TBulkChange& c : b.rows) {
                if (c.unchanged)
                    continue;
                const TStoredRow* current = FindRow(read, c.key, storedYear);
                // E.g. the run wrote 5 over 3: reading 5 restores 3. Reading 7, or finding the row
                // gone, keeps it, records 7 (or nothing) as currentValues and makes the building
                // UndoPartly.
                if (!current || !SameValues(rows, current->values, c.newValues)) {
                    c.changedSince = true;
                    c.currentValues = current ? current->values : QStringList();
                    kept = true;
                    continue;
                }
                // Rows that existed are upserted back to their old values; rows the run created
                // are deleted.
                if (c.existed)
                    restore.push_back({c.key, c.caption, c.oldValues, c.oldNames});
                else
                    remove << c.key;
            }
            if (!remove.isEmpty())
                ExecSQLScript(
                    StoredRows::DeleteSQL(rows, plan.orgInn, b.build.AHOUSEGUID, plan.year, remove));
            if (!restore.empty())
                ExecSQLScript(
                    StoredRows::UpsertSQL(rows, plan.orgInn, b.build.AHOUSEGUID, plan.year, restore, false));
            transaction.Commit();
            b.state = kept ? TBulkState::UndoPartly : TBulkState::Undone;
        } catch (const EDomarixError& e) {
            b.state = TBulkState::UndoRefused;
            b.reason = e.message();
        }
    }
    if (progress)
        progress(int(todo.size()), int(todo.size()));
}

QSet<QString> BuildingsWithValues(const TStoredRows& rows, const QString& orgInn, int year) {
    QStringList filled;
    for (const TStoredValue& v : rows.values)
        filled << (v.kind == TStoredKind::Inn ? QStringLiteral("SR.%1 <> ''") : QStringLiteral("SR.%1 <> 0"))
                      .arg(v.column);
    // DISTINCT yields each building once however many rows it stores; the catalogue join and
    // condition limit which rows count.
    QString sql = QStringLiteral("SELECT DISTINCT SR.") + rows.buildColumn + QStringLiteral(" FROM ") +
                  rows.table + QStringLiteral(" SR ") + rows.catalogueJoin + QStringLiteral(" WHERE ") +
                  StoredRows::ScopeCondition(rows, orgInn, {}, {year}) + QStringLiteral(" AND (") +
                  filled.join(QStringLiteral(" OR ")) + u')';
    if (!rows.catalogueCondition.isEmpty())
        sql += QStringLiteral(" AND ") + rows.catalogueCondition;
    QSet<QString> guids;
    QSqlQuery q = TDM::current()->query(sql);
    while (q.next())
        guids.insert(q.value(0).toString());
    return guids;
}

QString StateText(TBulkState state) {
    switch (state) {
    case TBulkState::Pending:
        return QStringLiteral("будет записано");
    case TBulkState::Skipped:
        return QStringLiteral("пропущен");
    case TBulkState::Done:
        return QStringLiteral("выполнено");
    case TBulkState::Unchanged:
        return QStringLiteral("без изменений");
    case TBulkState::Refused:
        return QStringLiteral("отказ сервера");
    case TBulkState::Cancelled:
        return QStringLiteral("не выполнено (отмена)");
    case TBulkState::Undone:
        return QStringLiteral("отменено");
    case TBulkState::UndoPartly:
        return QStringLiteral("отменено частично");
    case TBulkState::UndoRefused:
        return QStringLiteral("отмена не выполнена");
    }
    return {};
}

QString ResultText(const TBulkBuilding& b, TBulkMode mode) {
    switch (b.state) {
    case TBulkState::Pending:
    case TBulkState::Done:
        // Pending and Done both show the count of rows to write; carry-forward and apply differ
        // only in wording.
        if (mode == TBulkMode::CarryForward)
            return Format(b.state == TBulkState::Done ? QStringLiteral("добавлено работ: %d")
                                                      : QStringLiteral("будет добавлено работ: %d"),
                          {b.Writes()});
        return Format(b.state == TBulkState::Done ? QStringLiteral("изменено строк: %d")
                                                  : QStringLiteral("будет изменено строк: %d"),
                      {b.Writes()});
    case TBulkState::Skipped:
        return StateText(b.state) + QStringLiteral(": ") + b.skipReason;
    case TBulkState::Refused:
    case TBulkState::UndoRefused:
        return StateText(b.state) + QStringLiteral(": ") + b.reason;
    case TBulkState::UndoPartly: {
        // Counts the rows Undo kept because they changed after the run.
        int kept = 0;
        for (const TBulkChange& c : b.rows)
            kept += c.changedSince ? 1 : 0;
        return Format(QStringLiteral("отменено частично: изменено после выполнения строк: %d, оставлены"),
                      {kept});
    }
    // Unchanged, Cancelled and Undone show the state words alone.
    default:
        return StateText(b.state);
    }
}

} // namespace BulkFill
