#include "ReadingRows.h"

#include "Format.h"
#include "SQLUtils.h"
#include "VSTExport.h"
#include "VSTree.h"

QString ReadingsCondition(const QString& orgINN, int typeKey, const QDate& after) {
    QString condition = Format(QStringLiteral("CN.org_inn = %s"), {StrToSQL(orgINN)});
    if (typeKey != 0)
        condition += Format(QStringLiteral(" AND CN.ctype_id = %d"), {typeKey});
    if (after.isValid())
        condition += Format(QStringLiteral(" AND CN.evid_date >= %s"), {DateToSQL(after)});
    return condition;
}

int CompareTableCells(const TVSTree* tree, const TreeNode& a, const TreeNode& b, int column) {
    const TExportCell x = ExportCell(tree, a, column);
    const TExportCell y = ExportCell(tree, b, column);
    const bool xEmpty = x.text.isEmpty();
    const bool yEmpty = y.text.isEmpty();
    if (xEmpty || yEmpty)
        return int(yEmpty) - int(xEmpty);
    if (x.kind == TExportCell::Number && y.kind == TExportCell::Number)
        return x.number < y.number ? -1 : (x.number > y.number ? 1 : 0);
    const bool xDate = x.kind == TExportCell::Date || x.kind == TExportCell::DateTime;
    const bool yDate = y.kind == TExportCell::Date || y.kind == TExportCell::DateTime;
    if (xDate && yDate)
        return x.date < y.date ? -1 : (x.date > y.date ? 1 : 0);
    return QString::localeAwareCompare(x.text, y.text);
}
