/*
 * Runs queries and scripts on the current data module and builds SQL literals and INSERT/UPDATE
 * text from Qt values. Helpers that take no TDM go through dataModule, which throws EDomarixError
 * when no module is current. Statements go through scriptModule, which rejects blank text and logs
 * the script to the monitor before execute runs it. The *ToSQL functions and VarToSQL make the
 * text put straight into statements, and the Var*Def functions turn loosely typed values into
 * typed ones, with defaults for null.
 */
#include "SQLUtils.h"

#include "DataMod.h"
#include "Errors.h"
#include "Format.h"
#include "NumberText.h"

#include <QRegularExpression>
#include <QSqlRecord>
#include <QUuid>
#include <cmath>

namespace {

TDM& dataModule() {
    TDM* dm = TDM::current();
    if (!dm)
        throw EDomarixError(QStringLiteral("Нет подключения к серверу баз данных"));
    return *dm;
}

// Null reads as the type's default (empty string, 0, false, 0.0, invalid date-time); an unknown
// fieldType gives an invalid QVariant.
QVariant readAs(const QVariant& field, int fieldType) {
    switch (fieldType) {
    case ftString:
        return field.isNull() ? QString() : field.toString();
    case ftInteger:
        return field.isNull() ? 0 : field.toInt();
    case ftBoolean:
        return field.isNull() ? false : field.toBool();
    case ftFloat:
        return field.isNull() ? 0.0 : field.toDouble();
    case ftDateTime:
        return field.isNull() ? QDateTime() : field.toDateTime();
    default:
        return QVariant();
    }
}

// "1.5E-6": the mantissa without trailing zeros, the exponent without "+" or leading zeros.
QString scientific(double value) {
    // 'E' with 14 decimals keeps 15 significant digits: 1.5e-6 prints "1.50000000000000E-06",
    // which becomes mantissa "1.5" and exponent -6, so "1.5E-6".
    QString text = QString::number(value, 'E', 14);
    const qsizetype e = text.indexOf(u'E');
    QString mantissa = text.left(e);
    const int exponent = text.mid(e + 1).toInt();
    if (mantissa.contains(u'.')) {
        while (mantissa.endsWith(u'0'))
            mantissa.chop(1);
        if (mantissa.endsWith(u'.'))
            mantissa.chop(1);
    }
    return mantissa + u'E' + QString::number(exponent);
}

} // namespace

// --- Queries and statements -------------------------------------------------------------------

QVariant GetSQLValue(const QString& sql, int fieldType) {
    return GetSQLValue(dataModule(), sql, fieldType);
}

// Only the first column of the first row is read; with no row the default of the type is returned.
QVariant GetSQLValue(TDM& dm, const QString& sql, int fieldType) {
    QSqlQuery q = dm.query(sql);
    return readAs(q.next() ? q.value(0) : QVariant(), fieldType);
}

int GetSQLInt(const QString& sql) {
    return GetSQLValue(sql, ftInteger).toInt();
}

int GetSQLIntFmt(const QString& format, const QVariantList& args) {
    return GetSQLInt(Format(format, args));
}

QDateTime GetSQLDate(const QString& sql) {
    return GetSQLValue(sql, ftDateTime).toDateTime();
}

QString GetSQLStrFmt(const QString& format, const QVariantList& args) {
    return GetSQLValue(Format(format, args), ftString).toString();
}

namespace {

// The module after the script checks and the monitor's "--Exec--" block.
TDM& scriptModule(TDM& dm, const QString& sql) {
    // Blank means every character is a space or a control character; an empty text is blank too.
    const bool blank = std::all_of(sql.begin(), sql.end(), [](QChar c) { return c <= u' '; });
    if (blank)
        throw EDomarixError(QStringLiteral("Скрипт не введен"));
    // Logged before it runs, so a script that then fails is logged as well.
    dm.monitor().logExec(sql);
    return dm;
}

TDM& scriptModule(const QString& sql) {
    return scriptModule(dataModule(), sql);
}

} // namespace

bool ExecSQLScript(const QString& sql) {
    scriptModule(sql).execute(sql);
    return true;
}

// Returns what execute returns, unlike ExecSQLScript, which drops that value and returns true.
int ExecSQLRowCount(const QString& sql) {
    return scriptModule(sql).execute(sql);
}

int ExecSQLRowCount(TDM& dm, const QString& sql) {
    return scriptModule(dm, sql).execute(sql);
}

qint64 ExecSQLInsert(const QString& sql) {
    return scriptModule(sql).executeInsert(sql).toLongLong();
}

qint64 ExecSQLInsert(TDM& dm, const QString& sql) {
    return scriptModule(dm, sql).executeInsert(sql).toLongLong();
}

// No row affected raises ERecordGone.
void ExecSQLExpectRow(const QString& sql) {
    if (ExecSQLRowCount(sql) == 0)
        throw ERecordGone();
}

bool ExecSQLFmt(const QString& format, const QVariantList& args) {
    return ExecSQLScript(Format(format, args));
}

// --- Literals --------------------------------------------------------------------------------

QString IntToSQL(int value) {
    return QString::number(value);
}

QString Int64ToSQL(qint64 value) {
    return QString::number(value);
}

QString FloatToSQL(double value) {
    if (!std::isfinite(value))
        throw EDomarixError(QStringLiteral("Недопустимое число"));
    const double magnitude = std::fabs(value);
    // Magnitudes below 0.00001 or at 1e15 and above use scientific form; zero never does.
    if (magnitude != 0 && (magnitude < 0.00001 || magnitude >= 1e15))
        return scientific(value);
    // Fixed notation with 15 significant digits, trailing zeros dropped.
    const int decimals = magnitude == 0 ? 0 : std::max(0, 14 - int(std::floor(std::log10(magnitude))));
    QString text = QString::number(value, 'f', decimals);
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text.replace(u',', u'.');
}

QString DecStrToSQL(const QString& text) {
    // The comma becomes a point before trimming, so " 12,5 " gives 12.5; a sign and an exponent
    // are allowed, and the error names the text as given.
    static const QRegularExpression number(QStringLiteral(R"(^[+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)?$)"));
    QString literal = text;
    literal.replace(u',', u'.');
    literal = literal.trimmed();
    if (!number.match(literal).hasMatch())
        throw EDomarixError(Format(QStringLiteral("\"%s\" не является числом"), {text}));
    return literal;
}

QString BoolToSQL(bool value) {
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// Doubles each single quote: it's becomes 'it''s'; other characters pass unchanged.
QString StrToSQL(const QString& text) {
    QString quoted = text;
    quoted.replace(u'\'', QStringLiteral("''"));
    return u'\'' + quoted + u'\'';
}

// An invalid value gives the unquoted null; a time of exactly midnight is written as a date alone.
QString DateToSQL(const QDateTime& value) {
    if (!value.isValid())
        return QStringLiteral("null");
    if (value.time() == QTime(0, 0))
        return u'\'' + value.date().toString(QStringLiteral("yyyy-MM-dd")) + u'\'';
    return u'\'' + value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + u'\'';
}

QString DateToSQL(const QDate& value) {
    return DateToSQL(value.isValid() ? QDateTime(value, QTime(0, 0)) : QDateTime());
}

// A null variant gives null; any type not listed, UInt and ULongLong among them, also gives null.
QString VarToSQL(const QVariant& value) {
    if (value.isNull())
        return QStringLiteral("null");
    switch (value.typeId()) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::Int:
        return IntToSQL(value.toInt());
    case QMetaType::Float:
    case QMetaType::Double:
        return FloatToSQL(VarToFloatDef(value));
    case QMetaType::QDateTime:
        return DateToSQL(value.toDateTime());
    case QMetaType::QDate:
        return DateToSQL(value.toDate());
    case QMetaType::QString:
        return StrToSQL(value.toString());
    case QMetaType::Bool:
        return BoolToSQL(value.toBool());
    case QMetaType::LongLong:
        return Int64ToSQL(value.toLongLong());
    default:
        if (value.typeId() == qMetaTypeId<Currency>())
            return FloatToSQL(value.value<Currency>().toDouble());
        return QStringLiteral("null");
    }
}

// --- Statement builders ------------------------------------------------------------------------

QString MakeInsertSQL(const QString& table, const QVariantList& values, const QStringList& fields) {
    // Values must match fields one to one and in order; table and field names go into the text as
    // given.
    if (values.size() < fields.size())
        throw EDomarixError(QStringLiteral("SQL Update - Переменных меньше, чем параметров"));
    if (values.size() > fields.size())
        throw EDomarixError(QStringLiteral("SQL Update - Переменных больше, чем параметров"));
    QStringList literals;
    literals.reserve(values.size());
    for (const QVariant& v : values)
        literals << VarToSQL(v);
    return QStringLiteral("INSERT INTO ") + table + QStringLiteral("\r\n(") + fields.join(u',') +
           QStringLiteral(")\r\nVALUES (") + literals.join(QStringLiteral(",\r\n")) + QStringLiteral(")\r\n");
}

// The condition is put after WHERE verbatim, and the count rule is that of MakeInsertSQL.
QString MakeUpdateSQL(const QString& table, const QString& condition, const QVariantList& values,
                      const QStringList& fields) {
    if (values.size() < fields.size())
        throw EDomarixError(QStringLiteral("SQL Update - Недостаточно переменных"));
    if (values.size() > fields.size())
        throw EDomarixError(QStringLiteral("SQL Update - Слишком много переменных"));
    QStringList assignments;
    assignments.reserve(values.size());
    for (qsizetype i = 0; i < values.size(); ++i)
        assignments << fields.at(i) + u'=' + VarToSQL(values.at(i));
    return QStringLiteral("UPDATE ") + table + QStringLiteral(" SET\r\n") +
           assignments.join(QStringLiteral(",\r\n")) + QStringLiteral("\r\nWHERE ") + condition +
           QStringLiteral("\r\n");
}

// --- Conversions -------------------------------------------------------------------------------

QString NewGuidText() {
    // Uppercase, without braces.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QString ReplaceAll(const QString& text, const QString& search, const QString& replacement) {
    // An empty search returns the text unchanged.
    if (search.isEmpty())
        return text;
    QString result = text;
    return result.replace(search, replacement);
}

int VarToIntDef(const QVariant& value) {
    if (value.isNull())
        return 0;
    bool ok = false;
    // Goes through the text, so a double 3.0 gives 3 but 12.5 gives 0.
    const int result = value.toString().trimmed().toInt(&ok);
    return ok ? result : 0;
}

double VarToFloatDef(const QVariant& value) {
    if (value.isNull())
        return 0;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toDouble();
    default:
        break;
    }
    // Currency is read directly; any other type goes through its text, and a text that does not
    // parse gives 0.
    if (value.typeId() == qMetaTypeId<Currency>())
        return value.value<Currency>().toDouble();
    // A value text with a point (as the database and the records hold numbers) or the user's form.
    double result = 0;
    return ParseNumberText(value.toString(), result) ? result : 0;
}

Currency VarToCurrDef(const QVariant& value) {
    if (value.typeId() == qMetaTypeId<Currency>())
        return value.value<Currency>();
    // Currency passes unchanged; any other value goes through VarToFloatDef.
    return Currency::fromDouble(VarToFloatDef(value));
}

QDateTime VarToDateDef(const QVariant& value) {
    if (value.isNull())
        return QDateTime();
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime();
    case QMetaType::QDate:
        return QDateTime(value.toDate(), QTime(0, 0));
    default:
        break;
    }
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return QDateTime();
    // Formats are tried in order and must match the whole text; a non-empty text matching none
    // throws, while a null or empty one gives an invalid date-time.
    for (const char* format : {"dd.MM.yyyy", "dd.MM.yyyy H:mm:ss", "dd.MM.yyyy H:mm", "yyyy-MM-dd",
                               "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss"}) {
        const QDateTime dt = QDateTime::fromString(text, QLatin1String(format));
        if (dt.isValid())
            return dt;
    }
    throw EDomarixError(Format(QStringLiteral("\"%s\" не является датой"), {text}));
}

bool VarToBoolDef(const QVariant& value) {
    if (value.isNull())
        return false;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const QString text = value.toString().trimmed();
    if (text.isEmpty() || text == u'0')
        return false;
    if (text == u'1')
        return true;
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    double number = 0;
    // Any other nonzero number, as "2" or "0,5" in a comma locale, is true; non-numeric text
    // throws.
    if (ParseNumberText(text, number))
        return number != 0;
    throw EDomarixError(Format(QStringLiteral("\"%s\" не является логическим значением"), {text}));
}

QDate LastDayOfMonth(const QDate& date) {
    if (!date.isValid())
        return QDate();
    return QDate(date.year(), date.month(), date.daysInMonth());
}

int YearOfDate(const QDate& date) {
    // For an invalid date LastDayOfMonth returns QDate(), whose year and month are 0.
    return LastDayOfMonth(date).year();
}

int MonthOfDate(const QDate& date) {
    return LastDayOfMonth(date).month();
}

// Example: separator ";" and text "a;b;c" return "a" and leave "b;c". Without the separator, or
// with an empty one, the whole text is returned and the text is emptied.
QString CutFirst(const QString& separator, QString& text) {
    const qsizetype at = separator.isEmpty() ? -1 : text.indexOf(separator);
    if (at < 0) {
        QString head = text;
        text.clear();
        return head;
    }
    QString head = text.left(at);
    text.remove(0, at + separator.size());
    return head;
}

QString NthField(int n, const QString& text, QChar delimiter) {
    if (n < 1)
        return QString();
    // Fields count from 1 and empty fields are kept, so field 2 of "a,,c" is "".
    const QStringList fields = text.split(delimiter);
    return n <= fields.size() ? fields.at(n - 1) : QString();
}

QString TextBefore(const QString& text, QChar c) {
    // Without c the result is empty, while TextAfter returns the whole text in that case.
    const qsizetype at = text.indexOf(c);
    return at < 0 ? QString() : text.left(at);
}

QString TextAfter(const QString& text, QChar c) {
    const qsizetype at = text.indexOf(c);
    return at < 0 ? text : text.mid(at + 1);
}
