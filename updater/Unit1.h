#pragma once

#include <QWidget>

class QPlainTextEdit;
class QPushButton;
class UpdateSequence;

// The updater's window: a fixed 321 x 225 box centred on the desktop, the log and "Close".
// It shows what the update sequence reports and ends the program when asked to.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 321;
    static constexpr int ClientHeight = 225;
    static const QString TitleLine;

    explicit TForm1(UpdateSequence* sequence, QWidget* parent = nullptr);

    // Appends a line: the current time in the long time format, a blank and the message.
    void LogLine(const QString& message);

private:
    void showDiskFull();

    QPlainTextEdit* m_log;
    QPushButton* m_close;
};
