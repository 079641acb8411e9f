#pragma once

class QBoxLayout;
class QLabel;
class QString;
class QWidget;

// A white strip with a bold caption above a list (the group or album shown), added to `layout`.
// Returns the caption's label, named `labelName`; the strip is named `stripName` when one is given.
QLabel* AddCaptionStrip(QBoxLayout* layout, QWidget* parent, const QString& labelName,
                        const QString& stripName);
