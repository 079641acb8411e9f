/*
 * A right-aligned line edit whose validator is rebuilt whenever the decimals change. SetValueText
 * remembers both the given value and the shown text. ValueText returns the given value until the
 * text differs from it, and after that parses, rounds and limits the typed number.
 */
#include "VSTNumberBox.h"

#include "NumberText.h"
#include "VSTWheel.h"

#include <QLocale>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QWheelEvent>

#include <algorithm>

TVSTNumberBox::TVSTNumberBox(QWidget* parent) : QLineEdit(parent) {
    setFrame(false);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    UpdateValidator();
}

void TVSTNumberBox::SetDecimals(int decimals) {
    m_decimals = std::max(decimals, 0);
    UpdateValidator();
}

void TVSTNumberBox::SetLimits(double minimum, double maximum) {
    // Limits given in the wrong order are swapped.
    m_minimum = std::min(minimum, maximum);
    m_maximum = std::max(minimum, maximum);
}

void TVSTNumberBox::UpdateValidator() {
    // Digits with an optional minus and, with decimals, one separator: the locale's or a point.
    const QLocale locale;
    QString pattern =
        QStringLiteral("[-") + QRegularExpression::escape(locale.negativeSign()) + QStringLiteral("]?\\d*");
    if (m_decimals > 0)
        pattern += QStringLiteral("([.") + QRegularExpression::escape(locale.decimalPoint()) +
                   QStringLiteral("]\\d*)?");
    // The old validator is deleted before its replacement is set.
    delete validator();
    setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), this));
}

void TVSTNumberBox::SetValueText(const QString& valueText) {
    m_valueText = valueText;
    m_shownText = NumberDisplayText(valueText);
    setText(m_shownText);
}

QString TVSTNumberBox::ValueText(bool* ok) const {
    if (ok)
        *ok = true;
    if (IsUntouched())
        return m_valueText;
    bool parsed = true;
    const QString typed = NumberInputToValueText(text(), m_decimals, parsed);
    if (!parsed) {
        if (ok)
            *ok = false;
        return {};
    }
    return LimitedValueText(typed, m_decimals, m_minimum, m_maximum);
}

void TVSTNumberBox::wheelEvent(QWheelEvent* event) {
    ForwardWheelEvent(event, m_wheelTarget);
    // Accepting the event keeps it from also reaching the parent widget.
    event->accept();
}
