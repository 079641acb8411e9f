#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <QProcess>

// Reads the first sheet of an .xlsx workbook back: every cell by its reference ("A1"), with its
// type (empty for a number, "s" or "inlineStr" for texts), its style index and its value (the text
// of a text cell, the stored number of any other).
struct XlsxCell {
    QString type;
    int style = 0;
    QString value;
};

// An entry of the workbook's ZIP container, unpacked by the QuaZip dump program; empty when the
// archive or the entry cannot be read.
inline QByteArray XlsxEntry(const QString& path, const QString& entry) {
    QProcess dump;
    dump.start(QStringLiteral(ZIP_ENTRY_DUMP), {path, entry});
    if (!dump.waitForFinished(30000) || dump.exitStatus() != QProcess::NormalExit || dump.exitCode() != 0)
        return {};
    return dump.readAllStandardOutput();
}

inline QMap<QString, XlsxCell> ReadXlsxSheet(const QString& path) {
    QStringList shared;
    {
        QXmlStreamReader xml(XlsxEntry(path, QStringLiteral("xl/sharedStrings.xml")));
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("si"))
                shared << QString();
            else if (xml.isStartElement() && xml.name() == QLatin1String("t") && !shared.isEmpty())
                shared.last() += xml.readElementText();
        }
    }
    QMap<QString, XlsxCell> cells;
    QXmlStreamReader xml(XlsxEntry(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    QString ref;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("c")) {
            ref = xml.attributes().value(QLatin1String("r")).toString();
            cells[ref].type = xml.attributes().value(QLatin1String("t")).toString();
            cells[ref].style = xml.attributes().value(QLatin1String("s")).toInt();
        } else if (xml.name() == QLatin1String("v") || xml.name() == QLatin1String("t")) {
            XlsxCell& cell = cells[ref];
            const QString text = xml.readElementText();
            cell.value = cell.type == QLatin1String("s") ? shared.value(text.toInt()) : text;
        }
    }
    return cells;
}

// The number format code of a cell style ("" for the general format).
inline QString XlsxNumberFormat(const QString& path, int style) {
    QXmlStreamReader xml(XlsxEntry(path, QStringLiteral("xl/styles.xml")));
    QMap<int, QString> formats;
    int xf = -1;
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("numFmt"))
            formats[xml.attributes().value(QLatin1String("numFmtId")).toInt()] =
                xml.attributes().value(QLatin1String("formatCode")).toString();
        else if (xml.isStartElement() && xml.name() == QLatin1String("cellXfs"))
            inCellXfs = true;
        else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs"))
            inCellXfs = false;
        else if (inCellXfs && xml.isStartElement() && xml.name() == QLatin1String("xf") && ++xf == style)
            return formats.value(xml.attributes().value(QLatin1String("numFmtId")).toInt());
    }
    return {};
}
