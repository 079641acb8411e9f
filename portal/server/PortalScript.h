// A script of the portal: the handler of one path ("/ap.php", …). Each script is its own class and
// is registered with the ScriptRegistry at start.
#pragma once

#include "HttpRequest.h"
#include "HttpResponse.h"

#include <QString>

class PortalScript {
public:
    virtual ~PortalScript() = default;
    // The path the script answers, e.g. "/ap.php".
    virtual QString path() const = 0;
    // Whether a folder script (path ending with "/") answers every path below it, not only the
    // paths one segment below.
    virtual bool answersSubtree() const { return false; }
    // The largest request body the script reads; a larger one is refused before it is received.
    virtual qint64 maxBodySize() const { return SmallBodySize; }
    virtual HttpResponse handle(const HttpRequest& request) = 0;

    static constexpr qint64 SmallBodySize = 64 * 1024;
};
