// Portal user records for tests: the stored password record and adding a user to the test database.
#pragma once

#include <QByteArray>
#include <QString>

// The stored form of a portal password: "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>".
QString PortalPasswordRecord(const QString& password, const QByteArray& salt, int iterations);

class TestDb;

// Adds a portal user (random salt) to the test database; returns the user's id.
int AddPortalUser(TestDb& db, const QString& login, const QString& password, const QString& orgInn,
                  bool isAdmin = false);
