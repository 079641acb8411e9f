#include "ScriptRegistry.h"

void ScriptRegistry::add(std::unique_ptr<PortalScript> script) {
    const QString path = script->path();
    m_scripts[path] = std::move(script);
}

PortalScript* ScriptRegistry::find(const QString& path) const {
    const auto it = m_scripts.find(path);
    return it == m_scripts.end() ? nullptr : it->second.get();
}
