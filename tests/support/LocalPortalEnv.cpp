/*
 * Gathers the local portal's connection values. It first reads KEY=VALUE lines from portal.env in
 * the DOMARIX_STATE directory, then takes every DOMARIX_ variable from the process environment,
 * which overrides the file. Required values that end up empty are collected and reported together
 * in one error. The fields of *env are filled even when load returns false.
 */
#include "LocalPortalEnv.h"

#include <QFile>
#include <QHash>
#include <QProcessEnvironment>

bool LocalPortalEnv::load(LocalPortalEnv* env, QString* error) {
    QHash<QString, QString> values;
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    const QString state = system.value(QStringLiteral("DOMARIX_STATE"));
    if (!state.isEmpty()) {
        QFile file(state + QStringLiteral("/portal.env"));
        if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            while (!file.atEnd()) {
                const QString line = QString::fromUtf8(file.readLine()).trimmed();
                // The check eq > 0 skips lines with no '=' and lines whose key would be empty.
                // Only the first '=' splits the line, so "A=b=c" gives key A and value "b=c".
                const qsizetype eq = line.indexOf(u'=');
                if (eq > 0)
                    values.insert(line.left(eq), line.mid(eq + 1));
            }
        }
    }
    // The environment is read after the file, so its value wins when both set the same key.
    for (const QString& key : system.keys()) {
        if (key.startsWith(QLatin1String("DOMARIX_")))
            values.insert(key, system.value(key));
    }
    QStringList missing;
    // Records a key as missing only when its value is empty. DOMARIX_DB_PORT=abc therefore counts
    // as set, and toInt turns it into 0.
    auto take = [&](const char* key) {
        const QString value = values.value(QLatin1String(key));
        if (value.isEmpty())
            missing << QLatin1String(key);
        return value;
    };
    env->dbHost = take("DOMARIX_DB_HOST");
    env->dbPort = take("DOMARIX_DB_PORT").toInt();
    env->dbUser = take("DOMARIX_DB_USER");
    env->dbPass = take("DOMARIX_DB_PASS");
    env->dbSocket = take("DOMARIX_DB_SOCKET");
    env->adminPass = take("DOMARIX_DB_ADMIN_PASS");
    env->state = state;
    // The TLS paths are optional; they are read without take, so empty ones are not reported.
    env->tlsCert = values.value(QStringLiteral("DOMARIX_PORTAL_TLS_CERT"));
    env->tlsKey = values.value(QStringLiteral("DOMARIX_PORTAL_TLS_KEY"));
    env->caFile = values.value(QStringLiteral("DOMARIX_PORTAL_CA_FILE"));
    // DOMARIX_STATE can only come from the environment, since it is needed to find portal.env.
    if (state.isEmpty())
        missing << QStringLiteral("DOMARIX_STATE");
    if (!missing.isEmpty()) {
        *error = QStringLiteral("the local portal's values are not set (run the tests through ./test): ") +
                 missing.join(QStringLiteral(", "));
        return false;
    }
    return true;
}
