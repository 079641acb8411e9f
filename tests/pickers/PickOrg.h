#pragma once

#include "CommandRules.h"
#include "GetOrg.h"
#include "ModalDriver.h"
#include "TypeText.h"
#include "VSTree.h"

#include <QAction>
#include <QLineEdit>
#include <QTest>

// Chooses the organization of that INN in the organization picker as soon as it opens, as the user
// does: searching for the INN, clicking the first row found, pressing OK.
inline void PickOrgWhenAsked(const QString& inn) {
    WhenModal<TGetOrgForm>([inn](TGetOrgForm* f) {
        f->edSearch()->clear();
        TypeText(f->edSearch(), inn);
        QTest::keyClick(f->edSearch(), Qt::Key_Return);
        const QPoint row = f->VST1()->visualRect(f->VST1()->model()->index(0, 0)).center();
        QTest::mouseClick(f->VST1()->viewport(), Qt::LeftButton, {}, row);
        CommandRules::instance().evaluate();
        f->actOK()->trigger();
    });
}
