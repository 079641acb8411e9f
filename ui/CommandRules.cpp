/*
 * Keeps an enabling rule for each action and reapplies all of them whenever the main thread's
 * event loop is about to wait. BindCommand connects an action's trigger to RunCommand and
 * registers its rule here.
 */
#include "CommandRules.h"

#include "CommandDispatcher.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QCoreApplication>
#include <QThread>

CommandRules& CommandRules::instance() {
    // Created on first use and never deleted, so the rules stay in place for the whole run.
    static CommandRules* rules = new CommandRules;
    return *rules;
}

CommandRules::CommandRules() {
    // If the main thread has no event dispatcher yet, no hook is made, and rules are applied only
    // by direct calls to evaluate.
    if (auto* dispatcher = QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread()))
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &CommandRules::evaluate);
}

void CommandRules::addRule(QAction* action, std::function<bool()> enabled) {
    m_rules.push_back({action, std::move(enabled)});
}

void CommandRules::evaluate() {
    // Rules whose action has been destroyed are dropped first, since their QPointer has become
    // null.
    std::erase_if(m_rules, [](const Rule& r) { return r.action.isNull(); });
    for (const Rule& rule : m_rules) {
        const bool enabled = rule.enabled();
        // setEnabled is called only on a change, so idle passes emit no change signals.
        if (rule.action->isEnabled() != enabled)
            rule.action->setEnabled(enabled);
    }
}

void BindCommand(QAction* action, std::function<void()> execute, std::function<bool()> enabled) {
    // The action is the connection's context, so the handler is disconnected when the action is
    // destroyed.
    QObject::connect(action, &QAction::triggered, action,
                     [execute = std::move(execute)] { RunCommand(execute); });
    if (enabled) {
        // The rule is applied at once, so the action has the right state before the first idle
        // pass.
        action->setEnabled(enabled());
        CommandRules::instance().addRule(action, std::move(enabled));
    }
}
