#include "VSTNumberBox.h"

#include "VSTWheel.h"

#include <QWheelEvent>

namespace {
constexpr double NoLimit = 1e15;
}

TVSTNumberBox::TVSTNumberBox(QWidget* parent) : QDoubleSpinBox(parent) {
    setLocale(QLocale());
    setFrame(false);
    setKeyboardTracking(false);
    setGroupSeparatorShown(false);
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    SetLimits(0, 0);
}

void TVSTNumberBox::SetLimits(double minimum, double maximum) {
    if (minimum == maximum)
        setRange(-NoLimit, NoLimit);
    else
        setRange(std::min(minimum, maximum), std::max(minimum, maximum));
}

QString TVSTNumberBox::ValueText() const {
    QLocale loc = locale();
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = loc.toString(value(), 'f', decimals());
    if (decimals() > 0) {
        const QString point = loc.decimalPoint();
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(point.size());
    }
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

void TVSTNumberBox::wheelEvent(QWheelEvent* event) {
    ForwardWheelEvent(event, m_wheelTarget);
    event->accept();
}
