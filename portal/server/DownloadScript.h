// "/download/NAME": the files of the portal's download folder (FILES/download), e.g. the setup of
// the announced version and its detached signature NAME.sig for the updater.
//
// Only plain names of regular files directly in that folder are served: a name that is empty, starts
// with a dot, holds a slash, a backslash, a colon or a control character, or names a link or a folder
// is answered "not found". The file goes out byte for byte as application/octet-stream.
#pragma once

#include "PortalConfig.h"
#include "PortalScript.h"

class DownloadScript : public PortalScript {
public:
    explicit DownloadScript(const PortalConfig& config) : m_config(config) {}

    // A folder: answers "/download/NAME" (see ScriptRegistry).
    QString path() const override { return QStringLiteral("/download/"); }
    HttpResponse handle(const HttpRequest& request) override;

    // Whether the name may be looked up in the download folder at all.
    static bool isPlainName(const QString& name);

private:
    const PortalConfig& m_config;
};
