#pragma once

#include "AnsiCodec.h"
#include "CommandRules.h"
#include "GetImpMode.h"
#include "Import.h"
#include "ImportFileDialog.h"
#include "MessageSeam.h"
#include "TreeModel.h"
#include "VSTree.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

// What the import tests share: a window on a test session, files in the 8-bit code page, the mode
// prompt answered by a click, and the rows as the grid shows them.

struct ImportSessionLog {
    explicit ImportSessionLog(QString org) : inn(std::move(org)) {}
    QString inn;
    int maximum = -1;
    int steps = 0;
    QList<int> sets;
    TImportSession link() {
        TImportSession s;
        s.orgINN = [this] { return inn; };
        s.progressStart = [this](int m) { maximum = m; };
        s.progressStep = [this](int a) { steps += a; };
        s.progressSet = [this](int v) { sets << v; };
        return s;
    }
};

// Writes lines into a file of that name, in the 8-bit code page with CR LF line ends.
inline QString WriteAnsiFile(const QTemporaryDir& dir, const QString& name, const QStringList& lines) {
    const QString path = dir.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(ToAnsi(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    return path;
}

// Runs `fn` on the modal dialog of type T as soon as it is shown. The dialog is looked for by a
// timer, without a nested event loop, so that several dialogs can be expected one after another.
template <class T> void WhenModal(std::function<void(T*)> fn, int ms = 10000) {
    auto* timer = new QTimer;
    auto* waited = new int(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, waited, fn, ms] {
        auto* d = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!d && (*waited += 10) < ms)
            return;
        timer->stop();
        timer->deleteLater();
        delete waited;
        if (d)
            fn(d);
    });
    timer->start();
}

// Clicks the button of `mode` in the mode prompt as soon as it is shown.
inline void AnswerModePrompt(int mode) {
    WhenModal<TGetImpModeForm>([mode](TGetImpModeForm* prompt) {
        const QString name = mode == 0 ? QStringLiteral("btnCancel") : QStringLiteral("btnMode%1").arg(mode);
        prompt->findChild<QPushButton*>(name)->click();
    });
}

// Runs a command as the user would: only when its enabling rule allows it.
inline bool TriggerIfEnabled(QAction* a) {
    CommandRules::instance().evaluate();
    if (!a->isEnabled())
        return false;
    a->trigger();
    return true;
}

inline bool Enabled(QAction* a) {
    CommandRules::instance().evaluate();
    return a->isEnabled();
}

inline QList<const TImpRec*> GridRows(TImportForm& form) {
    QList<const TImpRec*> rows;
    TreeModel* m = form.VST1()->Model();
    for (TreeNode* n = m->GetFirst(); n; n = m->GetNext(n))
        rows << &n->Rec<TImpRec>();
    return rows;
}

inline QStringList Notes(TImportForm& form) {
    QStringList notes;
    for (const TImpRec* r : GridRows(form))
        notes << r->ANote;
    return notes;
}

inline QList<int> Statuses(TImportForm& form) {
    QList<int> s;
    for (const TImpRec* r : GridRows(form))
        s << r->AStatus;
    return s;
}

// The texts of the messages shown since the seam was reset.
inline QStringList MessageTexts() {
    QStringList texts;
    for (const MessageSeam::Message& m : MessageSeam::history())
        texts << m.text;
    return texts;
}
