/*
 * Implements a Qt SQL driver over the MariaDB/MySQL C client. open() turns the connect-option text
 * into library options and client flags, then connects with the utf8mb4 character set. Each query
 * is handed to MariaDbResult through createResult(). Because the driver reports no prepared
 * queries or placeholders, values reach SQL as literal text built by formatValue. The transaction
 * calls send plain statements over the same handle.
 */
#include "MariaDbDriver.h"

#include "MariaDbResult.h"

#include <QDateTime>
#include <QLocale>
#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlField>

#include <algorithm>
#include <iterator>

#include <mysql.h>

Q_LOGGING_CATEGORY(lcMariaDb, "domarix.sql.mariadb")

namespace {

// mysql_library_init is not thread-safe; the first driver of the process calls it, once.
bool initLibrary() {
    // The function-local static runs mysql_library_init once, even when several drivers are
    // created, and every later driver gets the cached result.
    static const bool ok = mysql_library_init(0, nullptr, nullptr) == 0;
    return ok;
}

struct IntOption {
    QLatin1StringView name;
    mysql_option option;
};

// Options whose value is a number; the text after '=' must parse as an unsigned integer and is
// passed to mysql_options.
const IntOption IntOptions[] = {
    {QLatin1StringView("MYSQL_OPT_CONNECT_TIMEOUT"), MYSQL_OPT_CONNECT_TIMEOUT},
    {QLatin1StringView("MYSQL_OPT_READ_TIMEOUT"), MYSQL_OPT_READ_TIMEOUT},
    {QLatin1StringView("MYSQL_OPT_WRITE_TIMEOUT"), MYSQL_OPT_WRITE_TIMEOUT},
};

struct FlagOption {
    QLatin1StringView name;
    unsigned long flag;
};

// Client flags that can be named in the options; each one named is ORed into the flags given to
// mysql_real_connect.
const FlagOption FlagOptions[] = {
    {QLatin1StringView("CLIENT_FOUND_ROWS"), CLIENT_FOUND_ROWS},
    {QLatin1StringView("CLIENT_COMPRESS"), CLIENT_COMPRESS},
    {QLatin1StringView("CLIENT_IGNORE_SPACE"), CLIENT_IGNORE_SPACE},
    {QLatin1StringView("CLIENT_INTERACTIVE"), CLIENT_INTERACTIVE},
    {QLatin1StringView("CLIENT_NO_SCHEMA"), CLIENT_NO_SCHEMA},
    {QLatin1StringView("CLIENT_ODBC"), CLIENT_ODBC},
};

// What the connect options ask of mysql_real_connect besides the library options they set.
struct ConnectRequest {
    // Several statements in one text, as Qt's driver allows them.
    unsigned long flags = CLIENT_MULTI_STATEMENTS;
    // Stays null unless UNIX_SOCKET is given, so orNull passes nullptr to the client.
    QByteArray unixSocket;
};

void addFlag(ConnectRequest& request, QStringView name) {
    for (const FlagOption& option : FlagOptions) {
        if (name == option.name) {
            request.flags |= option.flag;
            return;
        }
    }
    // An unknown flag is reported and skipped; the connection is still attempted.
    qCWarning(lcMariaDb, "Unknown connect option '%ls'", qUtf16Printable(name.toString()));
}

// Reads "NAME=value;FLAG;..." and sets the options on the handle.
ConnectRequest applyConnectOptions(MYSQL* mysql, const QString& text) {
    ConnectRequest request;
    // Parsing example: "MYSQL_OPT_CONNECT_TIMEOUT=15;CLIENT_FOUND_ROWS" sets a 15-second connect
    // timeout on the handle and adds CLIENT_FOUND_ROWS to CLIENT_MULTI_STATEMENTS.
    for (QStringView item : QStringView(text).split(u';', Qt::SkipEmptyParts)) {
        item = item.trimmed();
        const qsizetype eq = item.indexOf(u'=');
        if (eq < 0) {
            addFlag(request, item);
            continue;
        }
        const QStringView name = item.left(eq).trimmed();
        const QStringView value = item.mid(eq + 1).trimmed();
        const auto known = std::find_if(std::begin(IntOptions), std::end(IntOptions),
                                        [&](const IntOption& o) { return name == o.name; });
        if (known != std::end(IntOptions)) {
            bool ok = false;
            const unsigned int number = value.toUInt(&ok);
            if (!ok || mysql_options(mysql, known->option, &number) != 0)
                qCWarning(lcMariaDb, "Cannot set connect option '%ls' to '%ls'",
                          qUtf16Printable(name.toString()), qUtf16Printable(value.toString()));
        } else if (name == QLatin1StringView("UNIX_SOCKET")) {
            request.unixSocket = value.toUtf8();
        } else if (value == QLatin1StringView("TRUE") || value == QLatin1StringView("1")) {
            addFlag(request, name);
        } else {
            qCWarning(lcMariaDb, "Illegal connect option value '%ls'", qUtf16Printable(item.toString()));
        }
    }
    return request;
}

// Keeps a null QString apart from an empty one, so a parameter that was never set reaches the
// client as nullptr rather than "".
QByteArray utf8OrNull(const QString& text) {
    return text.isNull() ? QByteArray() : text.toUtf8();
}

const char* orNull(const QByteArray& bytes) {
    return bytes.isNull() ? nullptr : bytes.constData();
}

} // namespace

MariaDbDriver::MariaDbDriver(QObject* parent) : QSqlDriver(parent) {
    if (!initLibrary())
        qCWarning(lcMariaDb, "The MariaDB client library could not be initialized");
}

MariaDbDriver::~MariaDbDriver() {
    close();
}

bool MariaDbDriver::hasFeature(DriverFeature feature) const {
    switch (feature) {
    case Transactions:
        // Answered from the capabilities the server announced; false while no connection is open.
        return m_mysql && (m_mysql->server_capabilities & CLIENT_TRANSACTIONS);
    case QuerySize:
    case BLOB:
    case LastInsertId:
    case Unicode:
    case LowPrecisionNumbers:
        return true;
    case PreparedQueries:
    case PositionalPlaceholders:
    case NamedPlaceholders:
    case BatchOperations:
    case SimpleLocking:
    case EventNotifications:
    case FinishQuery:
    case MultipleResultSets:
    case CancelQuery:
        return false;
    }
    return false;
}

bool MariaDbDriver::open(const QString& db, const QString& user, const QString& password, const QString& host,
                         int port, const QString& connectOptions) {
    // Reopening frees the previous handle first, so a driver never holds two connections.
    if (isOpen())
        close();
    MYSQL* mysql = mysql_init(nullptr);
    if (!mysql) {
        setLastError(QSqlError(QStringLiteral("QMYSQL: Unable to allocate a MYSQL object"), QString(),
                               QSqlError::ConnectionError));
        setOpenError(true);
        return false;
    }
    // mysql_options must be set on the handle before mysql_real_connect, so every option is
    // applied before connecting.
    const ConnectRequest request = applyConnectOptions(mysql, connectOptions);
    // The handshake names the character set; the server sets the session's from it.
    mysql_options(mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");

    const QByteArray hostBytes = utf8OrNull(host);
    const QByteArray userBytes = utf8OrNull(user);
    const QByteArray passwordBytes = utf8OrNull(password);
    const QByteArray dbBytes = utf8OrNull(db);
    // A port of -1 becomes 0, which the client takes as its default port.
    if (mysql_real_connect(mysql, orNull(hostBytes), orNull(userBytes), orNull(passwordBytes),
                           orNull(dbBytes), port > -1 ? static_cast<unsigned int>(port) : 0u,
                           orNull(request.unixSocket), request.flags) != mysql) {
        // The native code is the client error number as text; TDM turns it into the code carried
        // by EDatabaseError.
        setLastError(QSqlError(QStringLiteral("QMYSQL: Unable to connect"),
                               QString::fromUtf8(mysql_error(mysql)), QSqlError::ConnectionError,
                               QString::number(mysql_errno(mysql))));
        // On failure the handle is freed here and m_mysql is not changed.
        mysql_close(mysql);
        setOpenError(true);
        return false;
    }
    m_mysql = mysql;
    setOpen(true);
    setOpenError(false);
    return true;
}

void MariaDbDriver::close() {
    if (!isOpen())
        return;
    mysql_close(m_mysql);
    m_mysql = nullptr;
    setOpen(false);
    setOpenError(false);
}

QSqlResult* MariaDbDriver::createResult() const {
    return new MariaDbResult(this);
}

// Sends the statement as plain text and reads no result. When no connection is open it only logs a
// warning and returns false, and lastError is not updated.
bool MariaDbDriver::runControl(const char* statement, const QString& what) {
    if (!isOpen()) {
        qCWarning(lcMariaDb, "%s: the connection is not open", statement);
        return false;
    }
    if (mysql_real_query(m_mysql, statement, static_cast<unsigned long>(qstrlen(statement))) != 0) {
        setLastError(QSqlError(what, QString::fromUtf8(mysql_error(m_mysql)), QSqlError::StatementError,
                               QString::number(mysql_errno(m_mysql))));
        return false;
    }
    return true;
}

bool MariaDbDriver::beginTransaction() {
    return runControl("START TRANSACTION", QStringLiteral("QMYSQL: Unable to begin transaction"));
}

bool MariaDbDriver::commitTransaction() {
    return runControl("COMMIT", QStringLiteral("QMYSQL: Unable to commit transaction"));
}

bool MariaDbDriver::rollbackTransaction() {
    return runControl("ROLLBACK", QStringLiteral("QMYSQL: Unable to rollback transaction"));
}

QString MariaDbDriver::formatValue(const QSqlField& field, bool trimStrings) const {
    // A null value becomes the keyword NULL for every type.
    if (field.isNull())
        return QStringLiteral("NULL");
    switch (field.metaType().id()) {
    case QMetaType::Double:
        // Without a precision of the field (a bound value), every digit that tells the number apart.
        return QString::number(field.value().toDouble(), 'g',
                               field.precision() < 0 ? QLocale::FloatingPointShortest : field.precision());
    case QMetaType::QString: {
        // QSqlDriver doubles the quotes; a backslash escapes too unless the session has
        // NO_BACKSLASH_ESCAPES (the server tells it in every reply's status).
        QString text = QSqlDriver::formatValue(field, trimStrings);
        // The quotes are already doubled; backslashes are doubled as well when no connection is
        // open or the last server status lacks NO_BACKSLASH_ESCAPES, so a\b becomes a\\b.
        if (!m_mysql || !(m_mysql->server_status & SERVER_STATUS_NO_BACKSLASH_ESCAPES))
            text.replace(u'\\', QStringLiteral("\\\\"));
        return text;
    }
    case QMetaType::QByteArray:
        // A hex literal carries every byte as it is, in any session mode and whatever the character set.
        return QStringLiteral("X'") + QString::fromLatin1(field.value().toByteArray().toHex()) + u'\'';
    case QMetaType::QDateTime: {
        const QDateTime stamp = field.value().toDateTime();
        if (!stamp.isValid())
            return QString();
        // The date and time are joined in ISO form with 'T' and quoted; the ISO time text has no
        // milliseconds.
        return u'\'' + stamp.date().toString(Qt::ISODate) + u'T' + stamp.time().toString(Qt::ISODate) + u'\'';
    }
    default:
        return QSqlDriver::formatValue(field, trimStrings);
    }
}

QString MariaDbDriver::escapeIdentifier(const QString& identifier, IdentifierType) const {
    // An identifier that is empty, or already starts or ends with a backtick, is returned
    // unchanged; otherwise dots split the parts, so db.tbl becomes `db`.`tbl`.
    if (identifier.isEmpty() || identifier.startsWith(u'`') || identifier.endsWith(u'`'))
        return identifier;
    QString escaped = identifier;
    escaped.replace(u'.', QStringLiteral("`.`"));
    return u'`' + escaped + u'`';
}

bool MariaDbDriver::isIdentifierEscaped(const QString& identifier, IdentifierType) const {
    // The size must exceed 2, so "``" by itself does not count as an escaped identifier.
    return identifier.size() > 2 && identifier.startsWith(u'`') && identifier.endsWith(u'`');
}
