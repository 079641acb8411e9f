#pragma once

#include <QLineEdit>
#include <QPointer>

// The number box of the cell editors: a text box that takes a number in the locale's form (or with
// a point) and may be empty. It is given and gives value texts (NumberText.h): the value it was
// given is shown as it is, digits and all; only a number the user typed is rounded to the box's
// decimals and kept within its range. The mouse wheel never changes the value: the wheel goes to
// the wheel target (the grid), so turning the wheel over an open editor scrolls the grid.
class TVSTNumberBox : public QLineEdit {
    Q_OBJECT
public:
    explicit TVSTNumberBox(QWidget* parent = nullptr);

    void SetWheelTarget(QWidget* target) { m_wheelTarget = target; }
    // Decimals a typed number keeps; 0 also refuses a decimal separator.
    void SetDecimals(int decimals);
    int Decimals() const { return m_decimals; }
    // Sets the range of typed numbers; equal minimum and maximum mean no limit.
    void SetLimits(double minimum, double maximum);
    double Minimum() const { return m_minimum; }
    double Maximum() const { return m_maximum; }

    // Shows a value text ("" empties the box) in the locale's form.
    void SetValueText(const QString& valueText);
    // True when the shown text is still the one SetValueText put there.
    bool IsUntouched() const { return text() == m_shownText; }
    // The value text of the box: the value given when untouched; otherwise the typed number rounded
    // to the decimals and brought into the range, "" when emptied. `ok` is false when the typed
    // text is not a number ("-", ",").
    QString ValueText(bool* ok = nullptr) const;

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    void UpdateValidator();

    QPointer<QWidget> m_wheelTarget;
    int m_decimals = 0;
    double m_minimum = 0;
    double m_maximum = 0;
    QString m_valueText;
    QString m_shownText;
};
