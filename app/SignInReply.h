#pragma once

#include "SessionParams.h"

#include <QString>
#include <QStringList>

// Reading the portal's sign-in reply: lines of "name=value" read by position.

// The value part of a reply line: everything after the first "=" (later "=" belong to the value);
// empty when the line has no "=".
QString ReplyValue(const QString& line);

// Splits the reply at CR LF, LF or CR. An empty line between two breaks is a line; a break at the
// very end adds no line.
QStringList SplitReplyLines(const QString& reply);

// The reply as it may be shown or logged: the values of the credential lines (the database and
// file-server passwords at lines 12 and 16 of an accepted reply, and any line whose name says it
// holds a password) are replaced by "***"; everything else, line breaks included, stays as received.
QString MaskReplySecrets(const QString& reply);

// The smallest number of lines of an accepted sign-in.
inline constexpr int SignInReplyMinLines = 18;

enum class TReplyKind {
    Failed,  // no reply, an "error:" text, too few lines or a value that cannot be used
    Refused, // the portal refused the sign-in; `message` is its explanation for the user
    Accepted // the session fields were filled
};

struct TReplyVerdict {
    TReplyKind kind = TReplyKind::Failed;
    QString message;
};

// Judges a reply and, for a reply of 18 or more lines, fills `app` from lines 0 and 3 to 17 in line
// order. The ports (lines 10 and 14) must be decimal numbers in range, else the reply fails and the
// fields before the bad line stay filled. The organization INN (line 17) is taken only when it is
// made of digits; otherwise it is left empty. AAppDir and AUserID are not touched.
TReplyVerdict ReadSignInReply(const QString& reply, TAppPrm& app);
