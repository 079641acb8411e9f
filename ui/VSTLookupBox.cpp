/*
 * A composite cell editor made of a frameless line edit, an ellipsis button and, for
 * organizations, a clear button. Clicks on the buttons are re-emitted as the box's own signals.
 * Items and keys are parallel lists, and the key in m_value is either set by SetValue or chosen by
 * matching typed text against the items.
 */
#include "VSTLookupBox.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace {
QToolButton* MakeButton(const QString& text, const QString& name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setObjectName(name);
    button->setFixedWidth(15);
    // The buttons take no focus, so clicking them leaves the focus in the line edit.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(true);
    return button;
}
} // namespace

TVSTLookupBox::TVSTLookupBox(bool organization, QWidget* parent)
    : QWidget(parent), m_edit(new QLineEdit(this)) {
    setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_edit->setFrame(false);
    m_edit->setReadOnly(organization);
    layout->addWidget(m_edit, 1);
    m_ellipsis = MakeButton(QStringLiteral("…"), QStringLiteral("btnEllipsis"), this);
    layout->addWidget(m_ellipsis);
    connect(m_ellipsis, &QToolButton::clicked, this, &TVSTLookupBox::ellipsisClicked);
    if (organization) {
        m_clear = MakeButton(QStringLiteral("−"), QStringLiteral("btnClear"), this);
        layout->addWidget(m_clear);
        connect(m_clear, &QToolButton::clicked, this, &TVSTLookupBox::clearClicked);
    }
    setFocusProxy(m_edit);
    // Typed text chooses the item of that text, or no key.
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString& text) {
        // The match is exact and case-sensitive; with duplicate texts the first item's key wins,
        // and text not in the list clears the key.
        const int i = m_items.indexOf(text);
        m_value = i >= 0 ? m_keys[i] : QString();
    });
}

void TVSTLookupBox::AddKeyItem(const QString& text, const QString& key) {
    m_items << text;
    m_keys << key;
}

void TVSTLookupBox::SetValue(const QString& value, const QString& text) {
    // textEdited fires only on user edits, so setting the text here does not overwrite the given
    // value.
    m_value = value;
    m_edit->setText(text);
}

QString TVSTLookupBox::Text() const {
    return m_edit->text();
}
