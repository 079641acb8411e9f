#pragma once

#include <QString>
#include <QStringList>

// The buildings the readiness window has selected, per organization: the commands that fill many
// buildings open with them checked. The readiness window keeps it up to date while it is open.
namespace BuildSelection {

void Set(const QString& orgInn, const QStringList& guids);
// The GUIDs last selected for the organization; empty when none.
QStringList Get(const QString& orgInn);

} // namespace BuildSelection
