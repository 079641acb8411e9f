/*
 * Base dialog with a body panel and OK/Cancel buttons. The OK button triggers actOK, whose execute
 * and enabled rules call the virtual actOKExecute and actOKUpdate, and the button mirrors the
 * action's enabled state. An ERecordGone raised by actOKExecute closes the dialog with a private
 * result code, which Execute turns back into the exception. showEvent centres the dialog once, and
 * showing or activation calls FormActivated.
 */
#include "OkCancel.h"

#include "CommandRules.h"
#include "Errors.h"

#include <QAction>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// The result with which the OK handler closes the dialog when its record is gone.
constexpr int RecordGoneResult = QDialog::Accepted + 1;

} // namespace

TOkCancelForm::TOkCancelForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("OkCancelForm"));
    setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);
    // A fixed size constraint sizes the dialog to its layout's hint, so it follows the body's
    // controls and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    FBody = new QWidget(this);
    FBody->setObjectName(QStringLiteral("pnlBody"));
    layout->addWidget(FBody, 1);

    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("pnlBottom"));
    auto* buttons = new QHBoxLayout(bottom);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch(1);
    FBtnOK = new QPushButton(QStringLiteral("&OK"), bottom);
    FBtnOK->setObjectName(QStringLiteral("btnOK"));
    FBtnOK->setDefault(true);
    FBtnCancel = new QPushButton(QStringLiteral("О&тмена"), bottom);
    FBtnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Without autoDefault, Cancel does not take the default role when focused, so Enter still
    // presses OK.
    FBtnCancel->setAutoDefault(false);
    buttons->addWidget(FBtnOK);
    buttons->addWidget(FBtnCancel);
    layout->addWidget(bottom);

    FActOK = new QAction(QStringLiteral("&OK"), this);
    FActOK->setObjectName(QStringLiteral("actOK"));
    // The idle rule enables and disables the action; this keeps the button in step with it.
    connect(FActOK, &QAction::changed, FBtnOK, [this] { FBtnOK->setEnabled(FActOK->isEnabled()); });
    connect(FBtnOK, &QPushButton::clicked, FActOK, &QAction::trigger);
    connect(FBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    BindCommand(
        FActOK,
        [this] {
            try {
                actOKExecute();
            } catch (const ERecordGone&) {
                // The record was deleted meanwhile: the dialog closes, and Execute() passes the
                // error on to the command that opened it.
                done(RecordGoneResult);
            }
        },
        [this] { return actOKUpdate(); });
}

bool TOkCancelForm::Execute() {
    const int result = exec();
    if (result == RecordGoneResult)
        throw ERecordGone();
    return result == QDialog::Accepted;
}

void TOkCancelForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred only on the first show, so a reused dialog reopens where the user left it.
    if (!FPlaced) {
        FPlaced = true;
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    FormActivated();
}

void TOkCancelForm::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivated();
}
