#pragma once

#include <QComboBox>
#include <QPointer>

// The drop-down list of the cell editors: items with a key each (the item data). The mouse wheel
// never changes the chosen item: it goes to the open list, or to the wheel target (the grid).
class TVSTComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TVSTComboBox(QWidget* parent = nullptr);

    void AddKeyItem(const QString& text, const QString& key);
    QString Key() const;
    int IndexOfKey(const QString& key) const;
    // Chooses the item with this key; no item when none has it.
    void SetKey(const QString& key);
    bool IsListOpen() const;
    void SetWheelTarget(QWidget* target) { m_wheelTarget = target; }

protected:
    void wheelEvent(QWheelEvent* event) override;
    // Esc in the open list closes it and reaches the box too, so that it cancels the cell edit.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_wheelTarget;
};
