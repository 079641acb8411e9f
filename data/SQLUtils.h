#pragma once

#include "Currency.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>

class TDM;

// Single-value queries, statement execution, SQL literals, generated INSERT/UPDATE statements and
// the small conversions the windows share. Everything works on the connection of TDM::current().

// Field type codes understood by GetSQLValue.
enum TSQLFieldType : int {
    ftString = 1,
    ftInteger = 3,
    ftBoolean = 5,
    ftFloat = 6,
    ftDateTime = 11,
};

// --- Queries and statements -------------------------------------------------------------------

// The first column of the first row read as the requested type; the type's empty value (empty
// text, 0, false, a null date) when there is no row or the value is null; an invalid variant for an
// unknown type code. Errors raise EDatabaseError, as every statement helper does.
QVariant GetSQLValue(const QString& sql, int fieldType);
// As GetSQLValue, on the connection of `dm`.
QVariant GetSQLValue(TDM& dm, const QString& sql, int fieldType);
int GetSQLInt(const QString& sql);
int GetSQLIntFmt(const QString& format, const QVariantList& args);
QDateTime GetSQLDate(const QString& sql);
QString GetSQLStrFmt(const QString& format, const QVariantList& args);
// Executes one statement; errors are raised to the caller. Always returns true.
bool ExecSQLScript(const QString& sql);
// As ExecSQLScript, returning the number of rows the statement matched (-1 when not known).
int ExecSQLRowCount(const QString& sql);
// As ExecSQLRowCount, on the connection of `dm`.
int ExecSQLRowCount(TDM& dm, const QString& sql);
// Runs an UPDATE or DELETE that must find its row; raises ERecordGone when it matched none.
void ExecSQLExpectRow(const QString& sql);
bool ExecSQLFmt(const QString& format, const QVariantList& args);
// Runs one INSERT as ExecSQLScript does and returns the key the database assigned to the new row
// (0 when the table has none). Unlike a later "SELECT LAST_INSERT_ID();", the key cannot be lost to a
// reconnect between the two statements.
qint64 ExecSQLInsert(const QString& sql);
// As ExecSQLInsert, on the connection of `dm`.
qint64 ExecSQLInsert(TDM& dm, const QString& sql);

// --- Literals --------------------------------------------------------------------------------

QString IntToSQL(int value);
QString Int64ToSQL(qint64 value);
QString FloatToSQL(double value);
// A decimal text with "," turned into "."; raises EDomarixError when the text is not a number.
QString DecStrToSQL(const QString& text);
QString BoolToSQL(bool value);
// The text quoted with single quotes doubled, whatever it says ("null" included).
QString StrToSQL(const QString& text);
// null for a null date; 'YYYY-MM-DD' at midnight; 'YYYY-MM-DD HH:MM:SS' otherwise.
QString DateToSQL(const QDateTime& value);
QString DateToSQL(const QDate& value);
QString VarToSQL(const QVariant& value);

// --- Statement builders ------------------------------------------------------------------------

QString MakeInsertSQL(const QString& table, const QVariantList& values, const QStringList& fields);
QString MakeUpdateSQL(const QString& table, const QString& condition, const QVariantList& values,
                      const QStringList& fields);

// --- Conversions -------------------------------------------------------------------------------

QString NewGuidText();
QString ReplaceAll(const QString& text, const QString& search, const QString& replacement);
int VarToIntDef(const QVariant& value);
double VarToFloatDef(const QVariant& value);
Currency VarToCurrDef(const QVariant& value);
QDateTime VarToDateDef(const QVariant& value);
bool VarToBoolDef(const QVariant& value);
QDate LastDayOfMonth(const QDate& date);
int YearOfDate(const QDate& date);
int MonthOfDate(const QDate& date);
// Cuts the text up to the first separator off `text` and returns it.
QString CutFirst(const QString& separator, QString& text);
QString NthField(int n, const QString& text, QChar delimiter);
QString TextBefore(const QString& text, QChar c);
QString TextAfter(const QString& text, QChar c);
