#pragma once

#include <QCalendarWidget>
#include <QDateTime>
#include <QLineEdit>
#include <QPointer>

// The date box of the cell editors: a masked text box in the edit format (letters D, M, Y for the
// date, H, N, S for the time; "DD/MM/YYYY" when none is given) that may be empty, with a button
// that drops down a calendar.
class TVSTDateBox : public QLineEdit {
    Q_OBJECT
public:
    explicit TVSTDateBox(const QString& editFormat, QWidget* parent = nullptr);

    // A null value empties the box.
    void SetDateTime(const QDateTime& value);
    // Null when the box is empty or holds no valid date.
    QDateTime DateTime() const;
    bool IsEmpty() const;
    // The value as text for the grid ("DD.MM.YYYY", with the time when the format has one); empty
    // when the box is empty.
    QString ValueText() const;
    void ShowCalendar();
    QCalendarWidget* Calendar() const { return m_calendar; }

    // The Qt date format and the input mask of an edit format.
    static QString QtFormat(const QString& editFormat);
    static QString InputMask(const QString& editFormat);

private:
    QString m_format;
    bool m_hasTime = false;
    QPointer<QCalendarWidget> m_calendar;
};
