// A loopback port that is free right now.
#pragma once

#include <QtGlobal>

quint16 freeLoopbackPort();
