// A certificate authority of its own, made with the openssl command: one that did not issue the
// local portal's certificate, for tests that must see it refused.
#pragma once

#include <QString>

// Writes the authority's certificate (PEM) into `dir` and returns its path; empty (and *error)
// when openssl failed.
QString makeForeignAuthority(const QString& dir, QString* error);
