/*
 * Loads import rows into the database by calling one stored procedure per row. Load resets the
 * per-run state and drives LoadRows, which passes each row through ProcessRow (checks, procedure
 * text from CallText, execution) and then settles the transaction. When accounts are replaced, the
 * rows of each building run in a transaction of their own, opened by StartBuilding and closed by
 * EndBuilding. A dry run or a meters load instead runs in one transaction for the whole load. Rows
 * that loaded inside an open transaction are remembered, so a rollback can reset their status.
 */
#include "ImportLoader.h"

#include "DataMod.h"
#include "Errors.h"
#include "Format.h"
#include "ImportChecks.h"
#include "SQLUtils.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTime>

namespace {

QString S(const QString& text) {
    return StrToSQL(text);
}

// Builds "CALL name(a, b, …)" from arguments that are already SQL literals or plain numbers.
QString Call(const char* procedure, const QStringList& args) {
    return QStringLiteral("CALL %1(%2)").arg(QLatin1String(procedure), args.join(QStringLiteral(", ")));
}

} // namespace

QString TImpLoadResult::SummaryText() const {
    QString text;
    if (dryRun) {
        // A dry run stores nothing: its summary counts the rows, not the time.
        text = errCnt > 0 ? QStringLiteral("Проверка завершена с ошибками")
                          : QStringLiteral("Проверка завершена");
        text += QStringLiteral("\r\nПроверено строк: ") + QString::number(processed);
        if (stopped)
            text += QStringLiteral(" из ") + QString::number(total);
        if (errCnt > 0)
            text += QStringLiteral("\r\nОшибок: ") + QString::number(errCnt);
        text += QStringLiteral("\r\nИзменения в базу данных не внесены");
    } else {
        // The time wraps at one day: 3 725 000 ms shows as 01:02:05.
        const QString time =
            QTime(0, 0).addMSecs(elapsedMs % (24 * 3600 * 1000)).toString(QStringLiteral("HH:mm:ss"));
        text = errCnt > 0 ? QStringLiteral("Загрузка завершена с ошибками\r\nВремя загрузки: ") + time +
                                QStringLiteral("\r\nОшибок: ") + QString::number(errCnt)
                          : QStringLiteral("Загрузка завершена\r\nВремя загрузки: ") + time;
        if (countersKept)
            text += QStringLiteral("\r\nНи одна строка не загружена: прежние счетчики сохранены");
    }
    if (!keptBuildings.isEmpty()) {
        // The codes, at most ten of them.
        constexpr qsizetype shown = 10;
        QString codes = keptBuildings.mid(0, shown).join(QStringLiteral(", "));
        // With 13 codes, the first ten are listed, then " и еще 3".
        if (keptBuildings.size() > shown)
            codes += Format(QStringLiteral(" и еще %d"), {int(keptBuildings.size() - shown)});
        text += dryRun
                    ? Format(QStringLiteral("\r\nНе будет загружено ни одной строки по домам с шифрами: %s — "
                                            "их квартиры и лицевые счета останутся без изменений"),
                             {codes})
                    : Format(QStringLiteral("\r\nНе загружено ни одной строки по домам с шифрами: %s — "
                                            "их квартиры и лицевые счета сохранены без изменений"),
                             {codes});
    }
    return text;
}

TImpLoader::TImpLoader(TDM& dm, TImpMode mode, const QDate& date, const QString& currentINN)
    : m_dm(dm), m_mode(mode), m_date(date), m_inn(currentINN) {}

void TImpLoader::Exec(const QString& sql) {
    m_dm.execute(sql);
}

TImpLoadResult TImpLoader::Load(const std::vector<TImpRec*>& rows, bool dryRun) {
    // The result and all per-building state are reset, so one loader can run several loads one
    // after another.
    m_result = TImpLoadResult();
    m_result.dryRun = dryRun;
    m_result.total = int(rows.size());
    m_dryRun = dryRun;
    QElapsedTimer timer;
    timer.start();
    m_houseGuid.clear();
    m_buildings.clear();
    m_replaced.clear();
    m_unitGuid.clear();
    m_unitRows.clear();
    m_seenBuildings.clear();
    m_buildingCodes.clear();
    m_loadedBuildings.clear();
    try {
        LoadRows(rows, dryRun);
    } catch (...) {
        m_dm.rollback();
        UndoUnitRows();
        m_result.elapsedMs = timer.elapsed();
        throw;
    }
    m_result.elapsedMs = timer.elapsed();
    return m_result;
}

void TImpLoader::LoadRows(const std::vector<TImpRec*>& rows, bool dryRun) {
    // A dry run and a meters load use one transaction for the whole load. Accounts replacement
    // opens one per building in StartBuilding, and the other modes run each call on its own.
    if (dryRun || m_mode == imCounters)
        m_dm.beginTransaction();
    // The meters are deleted inside that transaction, so a load that stores no row rolls the
    // delete back.
    if (m_mode == imCounters && replace)
        Exec(QStringLiteral("DELETE FROM Counters WHERE org_inn = ") + S(m_inn));
    for (size_t i = 0; i < rows.size(); ++i) {
        ProcessRow(*rows[i], m_result);
        ++m_result.processed;
        // afterRow gets the zero-based index of the row just processed, and false stops the load;
        // stopped is true only when rows remain after that row.
        if (afterRow && !afterRow(int(i))) {
            m_result.stopped = i + 1 < rows.size();
            // A building is replaced by all its rows or not at all: a stop before its last row
            // leaves it as it was.
            if (m_result.stopped && !dryRun && BuildingHasRowsFrom(rows, i + 1))
                DropBuilding();
            break;
        }
    }
    // Closes the last building's transaction, committing it when any of its rows loaded.
    EndBuilding();
    if (m_dm.inTransaction()) {
        // A meters load with no loaded row rolls back the delete and keeps the old meters; a dry
        // run always rolls back.
        if (dryRun || m_result.loaded == 0) {
            m_dm.rollback();
            m_result.countersKept = !dryRun && m_mode == imCounters;
        } else {
            m_dm.commit();
        }
    }
    // Once committed, these rows must not be reset by a later rollback.
    m_unitRows.clear();
    // Buildings the file named for this organization but none of whose rows loaded are reported by
    // code as unchanged.
    if (m_mode == imAccounts && replace) {
        for (const QString& guid : std::as_const(m_seenBuildings)) {
            if (!m_loadedBuildings.contains(guid))
                m_result.keptBuildings << m_buildingCodes.value(guid);
        }
    }
}

void TImpLoader::StartBuilding(const QString& guid, const QString& code) {
    m_unitGuid = guid;
    m_unitCode = code;
    m_unitLoaded = 0;
    m_unitMarked = false;
    // A dry run is one transaction already; what it would keep is told by the rows.
    if (!m_dryRun)
        m_dm.beginTransaction();
    // The marking runs inside the building's transaction, so it is undone together with the rows
    // when none of them loads.
    if (!m_replaced.contains(guid)) {
        m_unitMarked = true;
        Exec(QStringLiteral("UPDATE Flats    SET deleted = 1 WHERE HOUSEGUID = ") + S(guid));
        Exec(QStringLiteral("UPDATE Accounts SET deleted = 1 WHERE HOUSEGUID = ") + S(guid));
    }
}

void TImpLoader::EndBuilding() {
    if (m_unitGuid.isEmpty())
        return;
    // In a dry run the whole-load transaction stays open; only the building bookkeeping below is
    // updated.
    if (!m_dryRun) {
        if (m_unitLoaded > 0)
            m_dm.commit();
        else
            m_dm.rollback();
        m_unitRows.clear();
    }
    // A building whose marking was undone is marked again should its rows come back later.
    if (m_unitLoaded > 0) {
        m_loadedBuildings.insert(m_unitGuid);
        if (m_unitMarked)
            m_replaced.insert(m_unitGuid);
    }
    m_unitGuid.clear();
}

bool TImpLoader::BuildingHasRowsFrom(const std::vector<TImpRec*>& rows, size_t from) const {
    if (m_unitGuid.isEmpty())
        return false;
    // Codes are compared as numbers, so a later row with "0012" counts as the building started
    // with "12".
    const qint64 code = m_unitCode.toLongLong();
    for (size_t i = from; i < rows.size(); ++i) {
        const QString& other = rows[i]->field(3);
        if (IsBillingCode(other) && other.toLongLong() == code)
            return true;
    }
    return false;
}

// Leaves m_unitGuid empty, so the EndBuilding that follows in LoadRows does nothing and records no
// mark for this building.
void TImpLoader::DropBuilding() {
    m_dm.rollback();
    for (TImpRec* rec : m_unitRows) {
        rec->AStatus = TImpRec::NotProcessed;
        rec->ANote = QStringLiteral("Не загружено: загрузка остановлена до конца строк дома");
        --m_result.loaded;
    }
    m_unitRows.clear();
    m_unitGuid.clear();
}

// Each undone row counts as a failure, because the rollback removed what it had stored.
void TImpLoader::UndoUnitRows() {
    for (TImpRec* rec : m_unitRows) {
        rec->AStatus = TImpRec::Failed;
        rec->ANote = QStringLiteral("Не загружено: загрузка прервана ошибкой, изменения отменены");
        --m_result.loaded;
        ++m_result.errCnt;
    }
    m_unitRows.clear();
}

QString TImpLoader::ShrinkQuestion(const std::vector<TImpRec*>& rows) {
    if (!replace)
        return QString();
    if (m_mode == imCounters) {
        QSqlQuery q = m_dm.query(QStringLiteral("SELECT COUNT(*) FROM Counters WHERE org_inn = ") + S(m_inn));
        const int stored = q.next() ? q.value(0).toInt() : 0;
        // Asks only when the file holds fewer than half of the stored meters: 40 rows against 100
        // stored asks, while 50 rows does not.
        if (int(rows.size()) * 2 >= stored)
            return QString();
        return Format(
            QStringLiteral("Файл содержит счетчиков: %d, в базе данных их %d.\r\nЗагрузка заменит все "
                           "счетчики организации. Продолжить?"),
            {int(rows.size()), stored});
    }
    if (m_mode != imAccounts)
        return QString();
    // The rows of the organization's own buildings: a row of another organization replaces nothing.
    QHash<QString, int> brought;
    for (const TImpRec* rec : rows) {
        if (rec->field(1) == m_inn && IsBillingCode(rec->field(3)))
            ++brought[QString::number(rec->field(3).toLongLong())];
    }
    if (brought.isEmpty())
        return QString();
    QSqlQuery q = m_dm.query(Format(
        QStringLiteral("SELECT BL.build_index_2, COUNT(*) FROM Accounts AC INNER JOIN Buildings BL ON "
                       "(AC.HOUSEGUID = BL.HOUSEGUID) WHERE BL.org_UO_inn = %s AND AC.org_inn = %s AND "
                       "AC.deleted = 0 AND BL.build_index_2 IN (%s) GROUP BY BL.build_index_2 "
                       "ORDER BY BL.build_index_2"),
        {S(m_inn), S(m_inn), QStringList(brought.keys()).join(QStringLiteral(", "))}));
    QStringList shrinking;
    QString first;
    while (q.next()) {
        const QString code = q.value(0).toString();
        const int stored = q.value(1).toInt();
        // Same half rule per building: only the first building below it is described in full, and
        // the others are only counted.
        if (brought.value(code) * 2 >= stored)
            continue;
        if (first.isEmpty())
            first = Format(QStringLiteral("Для дома с шифром %s файл содержит лицевых счетов: %d, в базе "
                                          "данных их %d."),
                           {code, brought.value(code), stored});
        shrinking << code;
    }
    if (shrinking.isEmpty())
        return QString();
    QString question = first;
    if (shrinking.size() > 1)
        question += Format(QStringLiteral(" Таких домов еще: %d."), {int(shrinking.size()) - 1});
    return question +
           QStringLiteral("\r\nСчета, которых нет в файле, будут помечены удаленными. Продолжить?");
}

QString TImpLoader::LookupBuilding(const QString& code) {
    // The code is a number: anything else finds no building and is never pasted into a statement.
    // Only the current organization's buildings are looked up, so a row of another organization
    // never marks that organization's flats.
    if (!IsBillingCode(code))
        return QString();
    // Each code is queried once per load, and a miss is cached as an empty GUID as well.
    const auto known = m_buildings.constFind(code);
    if (known != m_buildings.constEnd())
        return *known;
    QSqlQuery q = m_dm.query(
        Format(QStringLiteral("SELECT HOUSEGUID FROM Buildings WHERE org_UO_inn = %s AND build_index_2 = %s"),
               {S(m_inn), code}));
    const QString guid = q.next() ? q.value(0).toString() : QString();
    m_buildings.insert(code, guid);
    return guid;
}

void TImpLoader::ProcessRow(TImpRec& rec, TImpLoadResult& result) {
    bool found = true;
    if (m_mode == imAccounts) {
        m_houseGuid = LookupBuilding(rec.field(3));
        found = !m_houseGuid.isEmpty();
        // The organization's own buildings that the file brings rows for.
        if (found && rec.field(1) == m_inn && !m_buildingCodes.contains(m_houseGuid)) {
            m_buildingCodes.insert(m_houseGuid, rec.field(3));
            m_seenBuildings << m_houseGuid;
        }
    }

    // Every message counts as a failure, but only the last becomes the note. The procedure text is
    // built only when the checks pass, and a date that fails to convert adds one more message.
    QStringList failed = ImpRowChecks(m_mode, rec, m_inn, found);
    QString callError;
    const QString call = failed.isEmpty() ? CallText(rec, callError) : QString();
    if (!callError.isEmpty())
        failed << callError;
    if (!failed.isEmpty()) {
        rec.AStatus = TImpRec::Failed;
        rec.ANote = failed.last();
        result.errCnt += int(failed.size());
        return;
    }

    // A building is replaced by its rows that passed their checks, in a transaction of its own: a
    // row that fails touches nothing, a building none of whose rows loads keeps what it had, and a
    // building whose rows come back later in the file keeps what this load stored for it.
    if (m_mode == imAccounts && replace && m_houseGuid != m_unitGuid) {
        EndBuilding();
        StartBuilding(m_houseGuid, rec.field(3));
    }
    // In the works mode, field 1 is used as the HOUSEGUID. The first row of each building zeroes
    // that building's volumes and sum for the load's month and year, once per load.
    if (m_mode == imNorvexWorks && !m_replaced.contains(rec.field(1))) {
        m_replaced.insert(rec.field(1));
        const int month = m_date.month();
        // "%.2d" pads the month, so March writes FV1_03, FV2_03 and FS_03.
        Exec(Format(
            QStringLiteral("UPDATE Fact_works SET FV1_%.2d = 0, FV2_%.2d = 0, FS_%.2d = 0 WHERE year = %d "
                           "AND org_UO_inn = %s AND HOUSEGUID = %s;"),
            {month, month, month, m_date.year(), S(m_inn), S(rec.field(1))}));
    }
    try {
        Exec(call);
    } catch (const ETransactionLost&) {
        // Nothing after a lost transaction may run outside it: the load ends.
        throw;
    } catch (const EDatabaseError& e) {
        // A deadlock ends the transaction on the server: what it held is gone, and so is the load.
        if (m_dm.inTransaction() && e.nativeCode() == QLatin1String("1213"))
            throw ETransactionLost(e.message(), e.nativeCode());
        rec.AStatus = TImpRec::Failed;
        rec.ANote = Format(QStringLiteral("Ошибка: %s"), {e.message()});
        ++result.errCnt;
        return;
    }
    ++result.loaded;
    // Only rows inside a building transaction count toward that building's commit.
    if (!m_unitGuid.isEmpty())
        ++m_unitLoaded;
    if (m_dryRun) {
        rec.AStatus = TImpRec::WillLoad;
        rec.ANote = QStringLiteral("Будет загружено");
        return;
    }
    rec.AStatus = TImpRec::Loaded;
    rec.ANote = QStringLiteral("Загружено");
    // Only rows whose work can still be rolled back are tracked, that is, those inside a building
    // or meters transaction.
    if (m_dm.inTransaction())
        m_unitRows.push_back(&rec);
}

QString TImpLoader::CallText(const TImpRec& rec, QString& error) const {
    switch (m_mode) {
    case imAccounts:
        // The house GUID comes from the lookup, not from the file, and the load date is passed in
        // ISO form.
        return Call("pr_Imp_Accounts", {S(rec.field(1)), S(rec.field(2)), S(m_houseGuid), S(rec.field(4)),
                                        S(rec.field(5)), S(m_date.toString(Qt::ISODate)), S(rec.field(6))});
    case imPayments: {
        QString dmy;
        if (!ImpPaymentDate(rec.field(3), dmy, error))
            return QString();
        return Call("pr_Imp_Payments",
                    {S(rec.field(1)), S(rec.field(2)), S(dmy), S(rec.field(4)), S(rec.field(5))});
    }
    case imCounters:
        // The meters procedure takes the type (field 5) before the code and serial number (fields
        // 3 and 4).
        return Call("pr_Imp_Counters", {S(rec.field(1)), S(rec.field(2)), S(rec.field(5)), S(rec.field(3)),
                                        S(rec.field(4)), S(rec.field(6)), S(rec.field(7)), S(rec.field(8))});
    case imBalance:
        return Call("pr_Imp_Account_balance",
                    {S(rec.field(1)), S(rec.field(2)), S(rec.field(3)), S(rec.field(4)), S(rec.field(5)),
                     S(rec.field(6)), S(rec.field(7))});
    case imNorvexWorks:
        // Field 2, the address, is not passed, and the organization is the current INN. Unit 2
        // (field 10) goes before the year and month, while volume 1 (field 9) goes after them.
        return Call("pr_Imp_fact_work",
                    {S(rec.field(1)), S(m_inn), S(rec.field(3)), S(rec.field(4)), S(rec.field(5)),
                     S(rec.field(6)), S(rec.field(7)), S(rec.field(8)), S(rec.field(10)),
                     QString::number(m_date.year()), QString::number(m_date.month()), S(rec.field(9)),
                     S(rec.field(11)), S(rec.field(12))});
    default:
        error = QStringLiteral("Неизвестный режим загрузки");
        return QString();
    }
}
