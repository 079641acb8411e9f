#pragma once

#include <QDoubleSpinBox>
#include <QPointer>

// The number box of the cell editors. The mouse wheel never changes its value: the wheel goes to
// the wheel target (the grid), so turning the wheel over an open editor scrolls the grid.
class TVSTNumberBox : public QDoubleSpinBox {
    Q_OBJECT
public:
    explicit TVSTNumberBox(QWidget* parent = nullptr);

    void SetWheelTarget(QWidget* target) { m_wheelTarget = target; }
    // Sets the range; equal minimum and maximum mean no limit.
    void SetLimits(double minimum, double maximum);
    // The value in the locale's format without group separators and without trailing zero decimals.
    QString ValueText() const;

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    QPointer<QWidget> m_wheelTarget;
};
