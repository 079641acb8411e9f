/*
 * Keeps one script per path in a map and answers a request path by trying the exact key first,
 * then the folder holding it, then higher folders whose script answers their whole subtree.
 */
#include "ScriptRegistry.h"

void ScriptRegistry::add(std::unique_ptr<PortalScript> script) {
    const QString path = script->path();
    m_scripts[path] = std::move(script);
}

PortalScript* ScriptRegistry::find(const QString& path) const {
    const auto it = m_scripts.find(path);
    if (it != m_scripts.end())
        return it->second.get();
    const qsizetype slash = path.lastIndexOf(u'/');
    // A path with no slash, or one ending in a slash, can only match exactly.
    if (slash < 0 || slash == path.size() - 1)
        return nullptr;
    const auto folder = m_scripts.find(path.left(slash + 1));
    if (folder != m_scripts.end())
        return folder->second.get();
    // For "/a/b/c" whose folder "/a/b/" has no script, this tries "/a/" and then "/", each only if
    // answersSubtree(); up reaching 0 ends the loop.
    for (qsizetype up = path.lastIndexOf(u'/', slash - 1); up >= 0;
         up = up > 0 ? path.lastIndexOf(u'/', up - 1) : -1) {
        const auto tree = m_scripts.find(path.left(up + 1));
        if (tree != m_scripts.end() && tree->second->answersSubtree())
            return tree->second.get();
    }
    return nullptr;
}
