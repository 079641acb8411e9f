/*
 * Builds a padded white strip holding one bold label, appends it to the given layout and returns
 * the label, so the caller can set the caption text.
 */
#include "CaptionStrip.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPalette>

QLabel* AddCaptionStrip(QBoxLayout* layout, QWidget* parent, const QString& labelName,
                        const QString& stripName) {
    auto* strip = new QWidget(parent);
    if (!stripName.isEmpty())
        strip->setObjectName(stripName);
    // Without autofill the palette's Window colour is not painted, and the strip would show the
    // parent's background.
    strip->setAutoFillBackground(true);
    QPalette white = strip->palette();
    white.setColor(QPalette::Window, Qt::white);
    strip->setPalette(white);
    auto* stripLayout = new QVBoxLayout(strip);
    stripLayout->setContentsMargins(8, 6, 8, 6);
    auto* label = new QLabel(strip);
    label->setObjectName(labelName);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    stripLayout->addWidget(label);
    layout->addWidget(strip);
    return label;
}
