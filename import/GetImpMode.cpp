/*
 * Offers the import modes as a column of buttons and returns the one chosen. Each button writes
 * its mode into FMode and closes the dialog, accepting for a mode and rejecting for "Отмена".
 */
#include "GetImpMode.h"

#include "FormOnce.h"

#include <QPushButton>
#include <QVBoxLayout>

TGetImpModeForm::TGetImpModeForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("GetImpModeForm"));
    setWindowTitle(QStringLiteral("Загрузка данных"));
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    const struct {
        TImpMode mode;
        const char* name;
        const char* caption;
    } buttons[] = {
        {imNorvexWorks, "btnMode1", "Выполненные работы из Norvex"},
        {imAccounts, "btnMode2", "Лицевые счета и квартиры"},
        {imPayments, "btnMode3", "История платежей"},
        {imCounters, "btnMode4", "Счетчики"},
        {imReceipts, "btnMode5", "Квитанции в Zip-архиве"},
        {imBalance, "btnMode6", "Баланс лицевого счета"},
        {imNone, "btnCancel", "Отмена"},
    };
    for (const auto& b : buttons) {
        auto* button = new QPushButton(QString::fromUtf8(b.caption), this);
        button->setObjectName(QLatin1String(b.name));
        button->setAutoDefault(false);
        button->setMinimumWidth(260);
        // The mode is copied, so each lambda keeps its own value.
        const TImpMode mode = b.mode;
        connect(button, &QPushButton::clicked, this, [this, mode] {
            FMode = mode;
            if (mode == imNone)
                reject();
            else
                accept();
        });
        // A gap of 8 pixels sets "Отмена" apart from the modes.
        if (b.mode == imNone)
            layout->addSpacing(8);
        layout->addWidget(button);
    }
}

TImpMode GetImpMode() {
    TGetImpModeForm& form = CreateFormOnce<TGetImpModeForm>();
    // The form is reused between calls, so FMode is reset first. A dialog closed by Escape or by
    // its window frame then returns imNone.
    form.FMode = imNone;
    form.exec();
    return form.FMode;
}
