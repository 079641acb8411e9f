// The files of the demo data: every document and photo row of the portal database gets a small real
// file in the file area (photos with their previews), so that the demo can be tried end to end.
// Files that exist are kept.
#pragma once

#include "PortalConfig.h"

// Writes the missing files; returns the number written, or -1 (and *error) on failure.
int seedDemoFiles(const PortalConfig& config, QString* error);
