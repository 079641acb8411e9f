#pragma once

#include "Currency.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>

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

// Query errors are reported through this function (the program shows them in an error dialog);
// the query helpers then return the result of a query without rows.
using SQLErrorReporter = std::function<void(const QString& message)>;
void SetSQLErrorReporter(SQLErrorReporter reporter);

// --- Queries and statements -------------------------------------------------------------------

// The first column of the first row read as the requested type; Boolean false when there is no
// row or the query failed; an invalid variant for an unknown type code.
QVariant GetSQLValue(const QString& sql, int fieldType);
int GetSQLInt(const QString& sql);
int GetSQLIntFmt(const QString& format, const QVariantList& args);
// A null date-time when there is no row, the value is null or the query failed.
QDateTime GetSQLDate(const QString& sql);
// "False" when there is no row or the query failed; empty when the value is null.
QString GetSQLStrFmt(const QString& format, const QVariantList& args);
// Executes one statement; errors are raised to the caller. Always returns true.
bool ExecSQLScript(const QString& sql);
// As ExecSQLScript, returning the number of rows the statement changed (-1 when not known).
int ExecSQLRowCount(const QString& sql);
bool ExecSQLFmt(const QString& format, const QVariantList& args);

// --- Literals --------------------------------------------------------------------------------

QString IntToSQL(int value);
QString Int64ToSQL(qint64 value);
QString FloatToSQL(double value);
// A decimal text with "," turned into "."; raises EDomarixError when the text is not a number.
QString DecStrToSQL(const QString& text);
QString BoolToSQL(bool value);
// The text "null" stays null; anything else is quoted with single quotes doubled.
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
