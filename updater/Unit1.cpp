/*
 * Builds the updater's fixed-size window with a read-only log and a Close button, centred on the
 * primary screen. When a sequence is given, its messages are appended to the log with a timestamp,
 * its exit request closes the window, and its diskFull signal opens a warning box.
 */
#include "Unit1.h"

#include "UpdateSequence.h"

#include <QGuiApplication>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTime>

const QString TForm1::TitleLine = QStringLiteral("Domarix update log");

TForm1::TForm1(UpdateSequence* sequence, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Auto Updater"));
    setFixedSize(ClientWidth, ClientHeight);

    m_log = new QPlainTextEdit(this);
    m_log->setObjectName(QStringLiteral("Memo1"));
    m_log->setReadOnly(true);
    m_log->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The log and the button are both placed inside the 321 by 225 client area.
    m_log->setGeometry(8, 8, 305, 177);
    // The title line is the only log line without a timestamp.
    m_log->setPlainText(TitleLine);

    m_close = new QPushButton(QStringLiteral("Close"), this);
    m_close->setObjectName(QStringLiteral("Button1"));
    m_close->setGeometry(123, 192, 75, 25);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->availableGeometry();
        // The window is moved so that its centre sits on the centre of the available desktop area,
        // which excludes taskbars.
        move(desktop.center() - rect().center());
    }

    // Without a sequence the window shows only the title line and closes only through its button.
    if (sequence) {
        connect(sequence, &UpdateSequence::message, this, &TForm1::LogLine);
        // Closing the window is how an exit request ends the program.
        connect(sequence, &UpdateSequence::exitRequested, this, &QWidget::close);
        connect(sequence, &UpdateSequence::diskFull, this, &TForm1::showDiskFull);
    }
}

void TForm1::LogLine(const QString& message) {
    // The time uses the system locale's long format, which may include seconds and a time zone.
    const QString time = QLocale::system().toString(QTime::currentTime(), QLocale::LongFormat);
    m_log->appendPlainText(time + QLatin1Char(' ') + message);
}

void TForm1::showDiskFull() {
    QMessageBox::warning(this, windowTitle(), QStringLiteral("df"));
}
