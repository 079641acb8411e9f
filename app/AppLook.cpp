/*
 * Sets the whole application's look once, before any window is shown: the Fusion style, a
 * light-blue palette with a pale orange highlight, an 8-point sans-serif font, and a style sheet
 * that gives the menu bar, tool bar, status bar and push buttons vertical blue gradients and a
 * pale orange hover.
 */
#include "AppLook.h"

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QStyleFactory>

void ApplyAppLook(QApplication& app) {
    // A fixed, palette-driven style makes the colours below look the same on every platform, where
    // native styles may ignore parts of a palette.
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette pal = app.palette();
    pal.setColor(QPalette::Window, QColor(213, 228, 242));
    pal.setColor(QPalette::Button, QColor(221, 234, 247));
    pal.setColor(QPalette::Highlight, QColor(255, 213, 132));
    pal.setColor(QPalette::HighlightedText, Qt::black);
    app.setPalette(pal);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    // If the named font is missing, the style hint lets Qt fall back to some sans-serif font.
    font.setStyleHint(QFont::SansSerif);
    app.setFont(font);
    app.setStyleSheet(QStringLiteral(
        "QMenuBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #e3efff, stop:1 #c4daf5); }"
        "QMenuBar::item:selected { background: #ffe8a6; border: 1px solid #c2a25c; }"
        "QStatusBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #dbe8f8, stop:1 #b9d1ee); }"
        "QToolBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #e3efff, stop:1 #c4daf5);"
        " border: none; }"
        "QPushButton { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f4f8fd, stop:1 #cfe0f5);"
        " border: 1px solid #8db2e3; border-radius: 3px; padding: 3px 12px; }"
        "QPushButton:hover { background: #ffe8a6; border-color: #c2a25c; }"
        "QPushButton:default { border-color: #3d6fb0; }"));
}
