// "/orgs_files/…": the organizations' files as the portal's pages link them, e.g. the photo previews
// "/orgs_files/<INN>/photos/<album>/<GUID>_t.jpg". Every segment of the path must be a plain name
// (no "." or "..", no backslash, colon or control character); only regular files of the file area
// are served (no links). JPEG files go out as image/jpeg, others as application/octet-stream.
#pragma once

#include "PortalConfig.h"
#include "PortalScript.h"

class OrgFilesScript : public PortalScript {
public:
    explicit OrgFilesScript(const PortalConfig& config) : m_config(config) {}
    QString path() const override { return QStringLiteral("/orgs_files/"); }
    bool answersSubtree() const override { return true; }
    HttpResponse handle(const HttpRequest& request) override;

private:
    const PortalConfig& m_config;
};
