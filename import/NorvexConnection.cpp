#include "NorvexConnection.h"

#include "DataMod.h"

#include <QRegularExpression>
#include <QSettings>
#include <QSqlError>
#include <QUuid>

#include <optional>

#ifdef Q_OS_WIN
// The ODBC headers need the types of <windows.h>, so it comes first, in a block of its own.
#include <windows.h>
#endif

#include <sql.h>
#include <sqlext.h>

#include <iterator>

namespace {

// Microsoft's newest ODBC driver for SQL Server on Windows (it takes the port after the server
// name, 1433 when none is given), FreeTDS elsewhere.
QString defaultTemplate() {
#ifdef Q_OS_WIN
    return QStringLiteral("DRIVER={") + NewestSqlServerDriver(InstalledOdbcDrivers()) +
           QStringLiteral("};SERVER={server};DATABASE={database}");
#else
    return QStringLiteral(
        "DRIVER={FreeTDS};SERVER={server};PORT=1433;DATABASE={database};TDS_Version=7.4;ClientCharset=UTF-8");
#endif
}

QSettings settings() {
    return QSettings(QStringLiteral("Velmont"), QStringLiteral("Domarix"));
}

// The values of the last connection of the program run, once there was one.
std::optional<TNorvexParams>& lastParams() {
    static std::optional<TNorvexParams> params;
    return params;
}

// An attribute value of an ODBC connection string: in braces, a closing brace doubled.
QString braced(const QString& value) {
    QString v = value;
    v.replace(u'}', QStringLiteral("}}"));
    return u'{' + v + u'}';
}

// The driver manager's character calls: on Windows the wide ones, which take and give UTF-16 (the
// narrow ones would use the ANSI code page); elsewhere the narrow ones, in UTF-8.
#ifdef Q_OS_WIN

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t));

SQLRETURN driverConnect(SQLHDBC dbc, const QString& connectionString) {
    std::u16string cs = connectionString.toStdU16String();
    return SQLDriverConnectW(dbc, nullptr, reinterpret_cast<SQLWCHAR*>(cs.data()), SQL_NTS, nullptr, 0,
                             nullptr, SQL_DRIVER_NOPROMPT);
}

// Diagnostic record `i` of the connection; false when there is none.
bool diagRecord(SQLHDBC dbc, SQLSMALLINT i, QString* state, SQLINTEGER* native, QString* message) {
    SQLWCHAR stateBuffer[6] = {0};
    SQLWCHAR text[1024] = {0};
    SQLSMALLINT length = 0;
    if (SQLGetDiagRecW(SQL_HANDLE_DBC, dbc, i, stateBuffer, native, text, SQLSMALLINT(std::size(text)),
                       &length) != SQL_SUCCESS)
        return false;
    *state = QString::fromUtf16(reinterpret_cast<const char16_t*>(stateBuffer));
    *message = QString::fromUtf16(reinterpret_cast<const char16_t*>(text));
    return true;
}

// The description (name) of the next installed driver; false after the last.
bool nextDriver(SQLHENV env, SQLUSMALLINT direction, QString* name) {
    SQLWCHAR description[256] = {0};
    SQLWCHAR attributes[1024] = {0};
    SQLSMALLINT descriptionLength = 0;
    SQLSMALLINT attributesLength = 0;
    if (!SQL_SUCCEEDED(SQLDriversW(env, direction, description, SQLSMALLINT(std::size(description)),
                                   &descriptionLength, attributes, SQLSMALLINT(std::size(attributes)),
                                   &attributesLength)))
        return false;
    *name = QString::fromUtf16(reinterpret_cast<const char16_t*>(description));
    return true;
}

#else

bool nextDriver(SQLHENV env, SQLUSMALLINT direction, QString* name) {
    SQLCHAR description[256] = {0};
    SQLCHAR attributes[1024] = {0};
    SQLSMALLINT descriptionLength = 0;
    SQLSMALLINT attributesLength = 0;
    if (!SQL_SUCCEEDED(SQLDrivers(env, direction, description, SQLSMALLINT(std::size(description)),
                                  &descriptionLength, attributes, SQLSMALLINT(std::size(attributes)),
                                  &attributesLength)))
        return false;
    *name = QString::fromUtf8(reinterpret_cast<const char*>(description));
    return true;
}

SQLRETURN driverConnect(SQLHDBC dbc, const QString& connectionString) {
    QByteArray cs = connectionString.toUtf8();
    return SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(cs.data()), SQL_NTS, nullptr, 0, nullptr,
                            SQL_DRIVER_NOPROMPT);
}

bool diagRecord(SQLHDBC dbc, SQLSMALLINT i, QString* state, SQLINTEGER* native, QString* message) {
    SQLCHAR stateBuffer[6] = {0};
    SQLCHAR text[1024] = {0};
    SQLSMALLINT length = 0;
    if (SQLGetDiagRec(SQL_HANDLE_DBC, dbc, i, stateBuffer, native, text, SQLSMALLINT(sizeof text), &length) !=
        SQL_SUCCESS)
        return false;
    *state = QString::fromLatin1(reinterpret_cast<const char*>(stateBuffer));
    *message = QString::fromUtf8(reinterpret_cast<const char*>(text));
    return true;
}

#endif

struct Diagnosis {
    QString state;
    QString message;
    ENorvexConnectError::Kind kind = ENorvexConnectError::Other;
};

// Tries the connection string with the ODBC driver manager and reads the diagnostic records of a
// failure; an empty state means the connection was made (and is closed again).
Diagnosis diagnose(const QString& connectionString) {
    Diagnosis d;
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) {
        d.state = QStringLiteral("HY001");
        d.message = QStringLiteral("Не удалось подготовить соединение ODBC");
        return d;
    }
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(15), 0);
    if (SQL_SUCCEEDED(driverConnect(dbc, connectionString))) {
        SQLDisconnect(dbc);
    } else {
        QString s;
        SQLINTEGER native = 0;
        QString text;
        for (SQLSMALLINT i = 1; diagRecord(dbc, i, &s, &native, &text); ++i) {
            if (d.state.isEmpty()) {
                d.state = s;
                d.message = text;
            }
            if (s == QLatin1String("28000"))
                d.kind = ENorvexConnectError::AuthFailed;
            else if (d.kind == ENorvexConnectError::Other &&
                     (s.startsWith(QLatin1String("08")) || native == 2002 || native == 2003 ||
                      native == 2005))
                d.kind = ENorvexConnectError::Unreachable;
        }
        if (d.state.isEmpty())
            d.state = QStringLiteral("HY000");
    }
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return d;
}

} // namespace

QStringList InstalledOdbcDrivers() {
    QStringList drivers;
    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        return drivers;
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    QString name;
    for (SQLUSMALLINT direction = SQL_FETCH_FIRST; nextDriver(env, direction, &name);
         direction = SQL_FETCH_NEXT)
        drivers.append(name);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return drivers;
}

QString NewestSqlServerDriver(const QStringList& drivers) {
    static const QRegularExpression versioned(QStringLiteral("^ODBC Driver (\\d+) for SQL Server$"),
                                              QRegularExpression::CaseInsensitiveOption);
    QString newest = QStringLiteral("SQL Server");
    int newestVersion = 0;
    for (const QString& driver : drivers) {
        const QRegularExpressionMatch match = versioned.match(driver);
        if (match.hasMatch() && match.captured(1).toInt() > newestVersion) {
            newestVersion = match.captured(1).toInt();
            newest = driver;
        }
    }
    return newest;
}

TNorvexConnection::TNorvexConnection()
    : m_name(QStringLiteral("norvex-") + QUuid::createUuid().toString(QUuid::WithoutBraces)) {
    QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_name);
}

TNorvexConnection::~TNorvexConnection() {
    Close();
    QSqlDatabase::removeDatabase(m_name);
}

QString TNorvexConnection::ConnectionTemplate() {
    return settings().value(QStringLiteral("Norvex/ConnectionString"), defaultTemplate()).toString();
}

QString TNorvexConnection::DefaultPassword() {
    return settings().value(QStringLiteral("Norvex/DefaultPassword"), QStringLiteral("1234")).toString();
}

QString TNorvexConnection::ConnectionString(const TNorvexParams& params) {
    QString cs = ConnectionTemplate();
    cs.replace(QLatin1String("{server}"), braced(params.server));
    cs.replace(QLatin1String("{database}"), braced(params.database));
    if (!cs.endsWith(u';'))
        cs += u';';
    return cs + QStringLiteral("UID=") + braced(params.user) + QStringLiteral(";PWD=") +
           braced(params.password);
}

TNorvexParams TNorvexConnection::Params() const {
    return lastParams().value_or(TNorvexParams());
}

void TNorvexConnection::Open(const TNorvexParams& params) {
    Close();
    lastParams() = params;
    const QString cs = ConnectionString(params);
    // The driver manager tells why an attempt fails (Qt's driver keeps only the native number).
    const Diagnosis d = diagnose(cs);
    if (!d.state.isEmpty())
        throw ENorvexConnectError(d.kind, d.message, d.state);
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    db.setDatabaseName(cs);
    if (!db.open()) {
        const QSqlError e = db.lastError();
        throw ENorvexConnectError(ENorvexConnectError::Other,
                                  e.databaseText().isEmpty() ? e.text() : e.databaseText(),
                                  QStringLiteral("HY000"));
    }
}

void TNorvexConnection::Close() {
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    if (db.isOpen())
        db.close();
    // The password does not stay in the connection's settings.
    db.setDatabaseName(QString());
}

bool TNorvexConnection::IsConnected() const {
    return QSqlDatabase::database(m_name, false).isOpen();
}

QSqlQuery TNorvexConnection::Query(const QString& sql) {
    // Shown in the SQL monitor with the portal's statements.
    if (TDM* dm = TDM::current())
        dm->monitor().logStatement(sql);
    QSqlQuery q(QSqlDatabase::database(m_name, false));
    q.setForwardOnly(true);
    if (!q.exec(sql)) {
        const QSqlError e = q.lastError();
        throw EDatabaseError(e.databaseText().isEmpty() ? e.text() : e.databaseText(), e.nativeErrorCode());
    }
    return q;
}
