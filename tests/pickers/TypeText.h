#pragma once

#include <QString>
#include <QTest>

// Types the text into the widget one key press per character. QTest::keyClicks takes Latin-1 only;
// the program's texts are Cyrillic.
inline void TypeText(QWidget* widget, const QString& text) {
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}
