// The portal's scripts by path.
#pragma once

#include "PortalScript.h"

#include <map>
#include <memory>

class ScriptRegistry {
public:
    // Adds a script; a later script for the same path replaces the earlier one.
    void add(std::unique_ptr<PortalScript> script);
    // The script that answers the path, or nullptr. A script whose path ends with "/" (a folder)
    // answers the paths one segment below it ("/download/NAME"), or every path below it when it says
    // so (answersSubtree); a script of the exact path goes first, then the nearest folder.
    PortalScript* find(const QString& path) const;

private:
    std::map<QString, std::unique_ptr<PortalScript>> m_scripts;
};
