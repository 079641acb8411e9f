/*
 * Masked date text box: the constructor turns the edit format into a Qt format for parsing and
 * printing and into an input mask, and adds a trailing button that opens a calendar popup.
 * DateTime parses the shown text, ValueText prints it in a fixed grid format, and a day picked in
 * the calendar is written back through SetDateTime.
 */
#include "VSTDateBox.h"

#include <QAction>
#include <QCalendarWidget>
#include <QStyle>

TVSTDateBox::TVSTDateBox(const QString& editFormat, QWidget* parent) : QLineEdit(parent) {
    const QString format = editFormat.isEmpty() ? QStringLiteral("DD/MM/YYYY") : editFormat;
    m_format = QtFormat(format);
    // After QtFormat only H, N and S produce H, m and s, so "DD/MM/YYYY HH:NN" becomes "dd/MM/yyyy
    // HH:mm" and counts as having a time.
    m_hasTime = m_format.contains(u'H') || m_format.contains(u'm') || m_format.contains(u's');
    setFrame(false);
    setInputMask(InputMask(format));
    QAction* drop = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    drop->setObjectName(QStringLiteral("actCalendar"));
    connect(drop, &QAction::triggered, this, &TVSTDateBox::ShowCalendar);
}

QString TVSTDateBox::QtFormat(const QString& editFormat) {
    QString result;
    for (QChar c : editFormat) {
        switch (c.toUpper().unicode()) {
        case 'D':
            result += u'd';
            break;
        case 'M':
            result += u'M';
            break;
        case 'Y':
            result += u'y';
            break;
        case 'H':
            result += u'H';
            break;
        case 'N':
            result += u'm';
            break;
        case 'S':
            result += u's';
            break;
        default:
            result += c;
        }
    }
    return result;
}

QString TVSTDateBox::InputMask(const QString& editFormat) {
    static const QString meta = QStringLiteral("AaNnXx90Dd#HhBb><![]{}\\");
    QString mask;
    for (QChar c : editFormat) {
        // Each format letter, in either case, becomes a required digit and mask metacharacters are
        // escaped, so "DD/MM/YYYY" gives "99/99/9999;_", with _ shown in unfilled places.
        if (QStringLiteral("DMYHNSdmyhns").contains(c))
            mask += u'9';
        else if (meta.contains(c))
            mask += u'\\' + QString(c);
        else
            mask += c;
    }
    return mask + QStringLiteral(";_");
}

void TVSTDateBox::SetDateTime(const QDateTime& value) {
    if (!value.isValid()) {
        clear();
        return;
    }
    setText(value.toString(m_format));
}

bool TVSTDateBox::IsEmpty() const {
    // Any digit means something was typed; separators and blanks alone count as empty.
    for (QChar c : text()) {
        if (c.isDigit())
            return false;
    }
    return true;
}

QDateTime TVSTDateBox::DateTime() const {
    if (IsEmpty())
        return {};
    // displayText keeps the blank characters, so a partly filled box fails to parse and gives a
    // null value.
    QDateTime value = QDateTime::fromString(displayText(), m_format);
    // For formats without a time, a date-only parse is also tried, giving midnight of that day.
    if (!value.isValid() && !m_hasTime) {
        const QDate date = QDate::fromString(displayText(), m_format);
        if (date.isValid())
            value = QDateTime(date, QTime(0, 0));
    }
    return value;
}

QString TVSTDateBox::ValueText() const {
    const QDateTime value = DateTime();
    if (!value.isValid())
        return {};
    // The grid always gets day.month.year here, whatever order the edit format uses.
    return value.toString(m_hasTime ? QStringLiteral("dd.MM.yyyy HH:mm:ss") : QStringLiteral("dd.MM.yyyy"));
}

void TVSTDateBox::ShowCalendar() {
    // The calendar is made on the first drop-down and reused after that.
    if (!m_calendar) {
        m_calendar = new QCalendarWidget(this);
        m_calendar->setWindowFlags(Qt::Popup);
        m_calendar->setObjectName(QStringLiteral("Calendar"));
        connect(m_calendar, &QCalendarWidget::clicked, this, [this](QDate date) {
            const QDateTime current = DateTime();
            // A picked day keeps the time already in the box, or midnight when the box holds none.
            SetDateTime(QDateTime(date, current.isValid() ? current.time() : QTime(0, 0)));
            m_calendar->hide();
            setFocus();
        });
    }
    const QDateTime current = DateTime();
    m_calendar->setSelectedDate(current.isValid() ? current.date() : QDate::currentDate());
    m_calendar->move(mapToGlobal(QPoint(0, height())));
    m_calendar->show();
    m_calendar->setFocus(Qt::PopupFocusReason);
}
