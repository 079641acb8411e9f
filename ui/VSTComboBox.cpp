/*
 * Keyed drop-down built on QComboBox: each item keeps its key as item data, and Key, IndexOfKey
 * and SetKey work on that data. Wheel events are rerouted instead of changing the chosen item, and
 * a filter on the popup view turns Esc into closing the list plus a new Esc sent to the box
 * itself.
 */
#include "VSTComboBox.h"

#include "VSTWheel.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWheelEvent>

TVSTComboBox::TVSTComboBox(QWidget* parent) : QComboBox(parent) {
    setFrame(false);
    setEditable(false);
    view()->installEventFilter(this);
}

void TVSTComboBox::AddKeyItem(const QString& text, const QString& key) {
    addItem(text, key);
}

QString TVSTComboBox::Key() const {
    return currentIndex() >= 0 ? currentData().toString() : QString();
}

int TVSTComboBox::IndexOfKey(const QString& key) const {
    for (int i = 0; i < count(); ++i) {
        if (itemData(i).toString() == key)
            return i;
    }
    return -1;
}

void TVSTComboBox::SetKey(const QString& key) {
    // A key that no item has gives index -1, which leaves no item chosen.
    setCurrentIndex(IndexOfKey(key));
}

bool TVSTComboBox::IsListOpen() const {
    return view() && view()->isVisible();
}

void TVSTComboBox::wheelEvent(QWheelEvent* event) {
    ForwardWheelEvent(event, IsListOpen() ? view()->viewport() : m_wheelTarget.data());
    // Accepted so the wheel event is not passed on to the parent widget.
    event->accept();
}

bool TVSTComboBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        hidePopup();
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(this, &escape);
        return true;
    }
    return QComboBox::eventFilter(watched, event);
}
