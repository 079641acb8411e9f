/*
 * Reads values from an editor's number and date boxes, and raises an error naming the box's own
 * text when that text does not parse.
 */
#include "EditorValues.h"

#include "Format.h"
#include "HSDialogs.h"
#include "NumberText.h"
#include "TypedNumber.h"
#include "VSTDateBox.h"
#include "VSTNumberBox.h"

#include <cmath>

namespace {

// Used by both number readers: it returns the box's value text, or raises the "not a number" error
// when the box reports that it could not read the text.
QString BoxValueText(TVSTNumberBox* box) {
    bool ok = true;
    const QString value = box->ValueText(&ok);
    if (!ok)
        MsgErrorAbortFmt(QStringLiteral("\"%s\" не является числом"), {box->text()}, box);
    return value;
}

} // namespace

Currency BoxAmount(TVSTNumberBox* box) {
    return StoredAmount(BoxValueText(box));
}

int BoxWholeNumber(TVSTNumberBox* box) {
    const QString value = BoxValueText(box);
    double number = 0;
    // An empty value skips the checks and gives 0. For example, "2.5" fails the floor test and
    // "3000000000" fails the range test, so only values that fit an int get through.
    if (!value.isEmpty() &&
        (!ParseNumberText(value, number) || number != std::floor(number) || std::fabs(number) > 2147483647.0))
        MsgErrorAbortFmt(QStringLiteral("\"%s\" не является целым числом"), {box->text()}, box);
    return int(number);
}

QDateTime BoxDate(TVSTDateBox* box) {
    if (box->IsEmpty())
        return {};
    const QDateTime value = box->DateTime();
    if (!value.isValid())
        MsgErrorAbortFmt(QStringLiteral("\"%s\" не является датой"), {box->text()}, box);
    return value;
}
