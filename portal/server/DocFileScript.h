// "/fm.php": the documents of an organization (building, organization and finding attachments).
//
//   upload: user, org_inn, dfilename (GUID.ext), fsize, sfile  -> stored as docs/<dfilename>
//   delete: fname (GUID.ext), user, org_inn                    -> "Сервер: файл не найден" when absent
//
// The request must pass FileAccess; names are checked before they become paths, files over 10 MiB
// and files whose size differs from `fsize` are refused.
#pragma once

#include "FileArea.h"
#include "PortalConfig.h"
#include "PortalScript.h"

class DocFileScript : public PortalScript {
public:
    explicit DocFileScript(const PortalConfig& config) : m_config(config) {}
    QString path() const override { return QStringLiteral("/fm.php"); }
    qint64 maxBodySize() const override { return filearea::MaxFormSize; }
    HttpResponse handle(const HttpRequest& request) override;

private:
    const PortalConfig& m_config;
};
