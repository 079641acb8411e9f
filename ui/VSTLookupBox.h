#pragma once

#include <QStringList>
#include <QWidget>

class QLineEdit;
class QToolButton;

// The organization and look-up boxes of the cell editors: a value (key) with its shown text, a list
// of known items, an ellipsis button and, for organizations, a minus button that clears. Without a
// drop-down button. The text can be typed only in a look-up box; an organization is chosen with
// the ellipsis button.
class TVSTLookupBox : public QWidget {
    Q_OBJECT
public:
    TVSTLookupBox(bool organization, QWidget* parent = nullptr);

    void AddKeyItem(const QString& text, const QString& key);
    const QStringList& Keys() const { return m_keys; }
    const QStringList& Items() const { return m_items; }
    void SetValue(const QString& value, const QString& text);
    QString Value() const { return m_value; }
    QString Text() const;

    QLineEdit* Edit() const { return m_edit; }
    QToolButton* EllipsisButton() const { return m_ellipsis; }
    QToolButton* ClearButton() const { return m_clear; }

signals:
    void ellipsisClicked();
    void clearClicked();

private:
    QLineEdit* m_edit;
    QToolButton* m_ellipsis;
    QToolButton* m_clear = nullptr;
    QString m_value;
    QStringList m_keys;
    QStringList m_items;
};
