#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The contents of a file; empty when it can't be read.
QByteArray readFile(const QString& path);

// The files below a folder (hidden ones too), as sorted paths relative to it.
QStringList filesBelow(const QString& folder);
