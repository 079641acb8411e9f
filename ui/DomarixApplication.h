#pragma once

#include <QApplication>

// The program's application object. No exception leaves an event handler: whatever one throws is
// reported by the command dispatcher (HandleCommandError) and the event loop goes on.
class DomarixApplication : public QApplication {
    Q_OBJECT
public:
    DomarixApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
