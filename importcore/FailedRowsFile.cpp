#include "FailedRowsFile.h"

#include "AnsiCodec.h"

#include <QRegularExpression>

QByteArray FailedRowsText(const QList<TImpRec>& rows, int* count) {
    static const QRegularExpression breaks(QStringLiteral("[\r\n]+"));
    QString text;
    int failed = 0;
    for (const TImpRec& r : rows) {
        if (r.AStatus != TImpRec::Failed)
            continue;
        QString note = r.ANote;
        note.replace(breaks, QStringLiteral(" "));
        text += r.AFields.join(u';') + u';' + note + QStringLiteral("\r\n");
        ++failed;
    }
    if (count)
        *count = failed;
    return ToAnsi(text);
}
