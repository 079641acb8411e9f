// The relay's log: time-stamped lines on standard error. Never pass the proxy password to it.
#pragma once

#include <QString>

void relayLog(const QString& text);
