/*
 * Reads, writes and edits one Rep_notes row, keyed by year, organization INN and the register's
 * enum value as rep_id. EditYearlyNote loads the current text, lets the user change it in a prompt
 * labelled for the register, and stores it only when the prompt is confirmed.
 */
#include "YearlyNote.h"

#include "DataMod.h"
#include "Format.h"
#include "SQLUtils.h"
#include "eStrPrm.h"

#include <QSqlQuery>

QString YearlyNoteLabel(TRepNote register_) {
    switch (register_) {
    case TRepNote::RedFees:
        return QStringLiteral("При отсутствии случаев снижения, выводить текст:");
    case TRepNote::DelBuilds:
        return QStringLiteral("При отсутствии расторгнутых договоров, выводить текст:");
    case TRepNote::BadWorks:
        return QStringLiteral("При отсутствии фактов, выводить текст:");
    }
    // An enum value outside the three cases gives an empty label.
    return {};
}

QString LoadYearlyNote(TRepNote register_, int year, const QString& orgINN) {
    // A failed read raises its error instead of offering an empty note that would then replace
    // the stored one.
    QSqlQuery q = TDM::current()->query(Format(
        QStringLiteral("SELECT rep_text FROM Rep_notes WHERE year = %d AND org_inn = %s and rep_id = %d;"),
        {year, StrToSQL(orgINN), int(register_)}));
    // Only the first row is read. No row gives "", the same as an empty stored note.
    return q.next() ? q.value(0).toString() : QString();
}

void StoreYearlyNote(TRepNote register_, int year, const QString& orgINN, const QString& text) {
    // One statement: a refused write leaves the stored note as it was.
    ExecSQLFmt(
        QStringLiteral("INSERT INTO Rep_notes (year, org_inn, rep_id, rep_text) VALUES (%d, %s, %d, %s) "
                       "ON DUPLICATE KEY UPDATE rep_text = VALUES(rep_text);"),
        {year, StrToSQL(orgINN), int(register_), StrToSQL(text)});
}

bool EditYearlyNote(TRepNote register_, int year, const QString& orgINN) {
    QString text = LoadYearlyNote(register_, year, orgINN);
    // Cancelling the prompt returns false without writing, so the stored note stays as it was.
    if (!AskString(text, Format(QStringLiteral("Примечание (на %d год)"), {year}), YearlyNoteLabel(register_),
                   160, 0))
        return false;
    StoreYearlyNote(register_, year, orgINN, text);
    return true;
}
