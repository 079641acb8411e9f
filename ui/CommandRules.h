#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

class QAction;

// Commands: every QAction gets an execute handler, run inside the command boundary (errors end the
// command, not the program), and an enabling rule that is evaluated whenever the user interface is
// about to go idle.
class CommandRules : public QObject {
    Q_OBJECT
public:
    static CommandRules& instance();

    void addRule(QAction* action, std::function<bool()> enabled);
    // Evaluates every rule now (the idle hook calls this; tests may call it directly).
    void evaluate();

private:
    CommandRules();

    struct Rule {
        QPointer<QAction> action;
        std::function<bool()> enabled;
    };
    std::vector<Rule> m_rules;
};

// Binds the handler to the action's trigger and, when given, its enabling rule.
void BindCommand(QAction* action, std::function<void()> execute, std::function<bool()> enabled = {});
