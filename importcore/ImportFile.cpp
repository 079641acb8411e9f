/*
 * Reads import files. ReadImpFile loads the bytes, ImpFileText chooses the encoding, a mark line
 * of saved failed rows is cut off, and ImpRowsFromText splits the rest into rows of a fixed field
 * count. ImpFileDate reads the file's date from fixed positions of its name.
 */
#include "ImportFile.h"

#include "AnsiCodec.h"
#include "FailedRowsFile.h"
#include "Format.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

QString TImpFileDate::ErrorText() const {
    return Format(QStringLiteral("Не удалось преобразовать строку в дату (%s -> %s)"), {digits, composed});
}

TImpFileDate ImpFileDate(const QString& path) {
    TImpFileDate d;
    const QString name = QFileInfo(path).fileName();
    // Positions are fixed: "A230131.txt" gives digits "230131" and composed "31.01.2023". A name
    // that is too short leaves parts empty and the date invalid.
    d.digits = name.mid(1, 6);
    d.composed = Format(QStringLiteral("%s.%s.20%s"), {name.mid(5, 2), name.mid(3, 2), name.mid(1, 2)});
    d.date = QDate::fromString(d.composed, QStringLiteral("dd.MM.yyyy"));
    return d;
}

QList<TImpRec> ImpRowsFromText(const QString& text, int fieldCount) {
    QList<TImpRec> rows;
    if (text.isEmpty())
        return rows;
    QStringList lines = text.split(u'\n');
    // A text ending in a line break would otherwise give one extra empty row.
    if (lines.last().isEmpty())
        lines.removeLast();
    rows.reserve(lines.size());
    for (QString& line : lines) {
        // CR LF files leave a CR at the end of each line after the split on LF.
        if (line.endsWith(u'\r'))
            line.chop(1);
        TImpRec rec;
        rec.AFields = line.split(u';');
        if (rec.AFields.size() > fieldCount)
            rec.AFields.erase(rec.AFields.begin() + fieldCount, rec.AFields.end());
        while (rec.AFields.size() < fieldCount)
            rec.AFields.append(QString());
        rows.append(std::move(rec));
    }
    return rows;
}

QString ImpFileText(const QByteArray& bytes) {
    static const QByteArray bom("\xEF\xBB\xBF");
    if (bytes.startsWith(bom))
        return QString::fromUtf8(bytes.mid(bom.size()));
    // A pure ASCII file reads the same either way, so it skips the UTF-8 attempt and goes to the
    // code page.
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; });
    if (!ascii) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8.decode(bytes);
        // Bytes that are not valid UTF-8 fall back to the 8-bit code page.
        if (!utf8.hasError())
            return text;
    }
    return FromAnsi(bytes);
}

bool ReadImpFile(const QString& path, int fieldCount, QList<TImpRec>& rows, bool* failedRows) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    QString text = ImpFileText(bytes);
    qsizetype end = text.indexOf(u'\n');
    if (end < 0)
        end = text.size();
    const bool marked = IsFailedRowsMark(text.left(end));
    // With no line break, end equals the size, so removing end + 1 characters clears the whole
    // text.
    if (marked)
        text.remove(0, end + 1);
    rows = ImpRowsFromText(text, fieldCount);
    if (failedRows)
        *failedRows = marked;
    return true;
}
