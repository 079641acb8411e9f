/*
 * Builds an editor dialog from a list of field looks and reads and writes its boxes as text. The
 * constructor makes one box per field, by its kind, with an optional unit label and "…" button,
 * and lays each out as a form row. A field marked besidePrevious joins the row of the field before
 * it. FBoxes, FOpened and FUnits run parallel to FLooks, so one index names a field in all of
 * them. ShowText fills a box and records in FOpened the text the box then shows. BoxText reads a
 * box back in that same text form.
 */
#include "RecordEditor.h"

#include "DataMod.h"
#include "VSTDateBox.h"
#include "VSTMemoBox.h"
#include "VSTNumberBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

// Lookup fields are read-only line edits. Whole numbers get 0 decimals. A Check box shows its
// caption itself, so the constructor gives it no separate label. Size limits apply only when they
// are positive.
QWidget* MakeBox(const TFieldLook& f, QWidget* parent) {
    QWidget* box = nullptr;
    switch (f.kind) {
    case TFieldKind::Line:
    case TFieldKind::Lookup: {
        auto* line = new QLineEdit(parent);
        if (f.maxLength > 0)
            line->setMaxLength(f.maxLength);
        line->setReadOnly(f.kind == TFieldKind::Lookup);
        box = line;
        break;
    }
    case TFieldKind::Memo: {
        auto* memo = new TVSTMemoBox(parent);
        memo->SetMaxLength(f.maxLength);
        // Tab moves on to the next box of the dialog.
        memo->setTabChangesFocus(true);
        box = memo;
        break;
    }
    case TFieldKind::WholeNumber:
    case TFieldKind::Amount: {
        auto* number = new TVSTNumberBox(parent);
        number->SetDecimals(f.kind == TFieldKind::Amount ? f.decimals : 0);
        number->SetLimits(f.minimum, f.maximum);
        if (f.maxLength > 0)
            number->setMaxLength(f.maxLength);
        box = number;
        break;
    }
    case TFieldKind::Date:
        box = new TVSTDateBox(QStringLiteral("DD.MM.YYYY"), parent);
        break;
    case TFieldKind::Choice:
    case TFieldKind::TextChoice: {
        auto* choice = new QComboBox(parent);
        choice->setEditable(f.kind == TFieldKind::TextChoice);
        choice->addItems(f.items);
        // Only an editable (TextChoice) combo has a line edit, so only that kind gets the length
        // limit.
        if (choice->lineEdit() && f.maxLength > 0)
            choice->lineEdit()->setMaxLength(f.maxLength);
        box = choice;
        break;
    }
    case TFieldKind::Check:
        box = new QCheckBox(f.caption, parent);
        break;
    }
    box->setObjectName(f.name);
    if (f.minimumWidth > 0)
        box->setMinimumWidth(f.minimumWidth);
    if (f.maximumWidth > 0)
        box->setMaximumWidth(f.maximumWidth);
    if (f.minimumHeight > 0)
        box->setMinimumHeight(f.minimumHeight);
    if (f.fixedHeight > 0)
        box->setFixedHeight(f.fixedHeight);
    return box;
}

} // namespace

TRecordEditorForm::TRecordEditorForm(const QString& formName, const QString& caption,
                                     const std::vector<TFieldLook>& fields, QWidget* parent)
    : TOkCancelForm(parent), FLooks(fields) {
    setObjectName(formName);
    setWindowTitle(caption);
    auto* form = new QFormLayout(Body());
    // The horizontal layout of the current row. It stays set across besidePrevious fields, so with
    // fields A, B and C, where B and C are both beside, all three share A's row.
    QHBoxLayout* row = nullptr;
    for (size_t i = 0; i < FLooks.size(); ++i) {
        const TFieldLook& f = FLooks[i];
        QWidget* box = MakeBox(f, Body());
        FBoxes.push_back(box);
        // An empty opened text for each box until ShowText fills it.
        FOpened.emplace_back();
        QLabel* unit = nullptr;
        if (!f.unitName.isEmpty()) {
            unit = new QLabel(Body());
            unit->setObjectName(f.unitName);
        }
        FUnits.push_back(unit);
        QToolButton* button = nullptr;
        if (!f.buttonName.isEmpty()) {
            button = new QToolButton(Body());
            button->setObjectName(f.buttonName);
            button->setText(QStringLiteral("…"));
        }
        // A beside field adds only its own caption and box to the shared row.
        if (f.besidePrevious && row) {
            if (f.kind != TFieldKind::Check)
                row->addWidget(new QLabel(f.caption, Body()));
            row->addWidget(box, 1);
            continue;
        }
        // Looks ahead one field: A gets a row container when B is to sit beside it, even with no
        // unit or button.
        const bool beside = i + 1 < FLooks.size() && FLooks[i + 1].besidePrevious;
        QWidget* field = box;
        row = nullptr;
        if (unit || button || beside) {
            field = new QWidget(Body());
            row = new QHBoxLayout(field);
            row->setContentsMargins(0, 0, 0, 0);
            row->addWidget(box, 1);
            if (unit)
                row->addWidget(unit);
            if (button)
                row->addWidget(button);
        }
        // captionAbove puts the caption on its own form row, with the field on the next row.
        if (f.captionAbove) {
            form->addRow(new QLabel(f.caption, Body()));
            form->addRow(field);
        } else if (f.kind == TFieldKind::Check) {
            form->addRow(field);
        } else {
            form->addRow(f.caption, field);
        }
    }
}

// Looks up the box by field name. It returns nullptr when no field has that name.
QWidget* TRecordEditorForm::Box(const QString& name) const {
    const int i = FieldIndex(name);
    return i < 0 ? nullptr : BoxAt(i);
}

// Unit and Button search the dialog's children by object name, which is unitName or buttonName,
// not the field's name.
QLabel* TRecordEditorForm::Unit(const QString& name) const {
    return findChild<QLabel*>(name);
}

QToolButton* TRecordEditorForm::Button(const QString& name) const {
    return findChild<QToolButton*>(name);
}

// The first field with the name, or -1.
int TRecordEditorForm::FieldIndex(const QString& name) const {
    for (size_t i = 0; i < FLooks.size(); ++i) {
        if (FLooks[i].name == name)
            return int(i);
    }
    return -1;
}

void TRecordEditorForm::ShowText(int i, const QString& text) {
    QWidget* box = BoxAt(i);
    switch (FLooks[size_t(i)].kind) {
    case TFieldKind::Line:
    case TFieldKind::Lookup:
        static_cast<QLineEdit*>(box)->setText(text);
        break;
    case TFieldKind::Memo:
        static_cast<TVSTMemoBox*>(box)->setPlainText(text);
        break;
    case TFieldKind::WholeNumber:
    case TFieldKind::Amount:
        static_cast<TVSTNumberBox*>(box)->SetValueText(text);
        break;
    case TFieldKind::Date:
        // Empty text clears the date box rather than setting an empty text.
        if (text.isEmpty())
            static_cast<TVSTDateBox*>(box)->clear();
        else
            static_cast<TVSTDateBox*>(box)->setText(text);
        break;
    case TFieldKind::Choice: {
        auto* choice = static_cast<QComboBox*>(box);
        // Text that is not among the items selects item 0, because findText's -1 is raised to 0.
        choice->setCurrentIndex(std::max(choice->findText(text), 0));
        break;
    }
    case TFieldKind::TextChoice:
        static_cast<QComboBox*>(box)->setCurrentText(text);
        break;
    case TFieldKind::Check:
        // Any non-empty text checks the box.
        static_cast<QCheckBox*>(box)->setChecked(!text.isEmpty());
        break;
    }
    // Stores what the box now shows, not the text passed in. ShowText(i, "0") on a Check field
    // stores "1", and an unknown choice stores the text of the first item.
    FOpened[size_t(i)] = BoxText(i);
}

void TRecordEditorForm::ShowUnit(int i, const QString& text) {
    if (QLabel* unit = FUnits[size_t(i)])
        unit->setText(text);
}

// Number boxes give their raw text here, unparsed. A Check gives "1" or an empty string, matching
// what ShowText accepts.
QString TRecordEditorForm::BoxText(int i) const {
    QWidget* box = BoxAt(i);
    switch (FLooks[size_t(i)].kind) {
    case TFieldKind::Line:
    case TFieldKind::Lookup:
    case TFieldKind::WholeNumber:
    case TFieldKind::Amount:
        return static_cast<QLineEdit*>(box)->text();
    case TFieldKind::Memo:
        return static_cast<TVSTMemoBox*>(box)->toPlainText();
    case TFieldKind::Date: {
        const auto* date = static_cast<TVSTDateBox*>(box);
        return date->IsEmpty() ? QString() : date->text();
    }
    case TFieldKind::Choice:
    case TFieldKind::TextChoice:
        return static_cast<QComboBox*>(box)->currentText();
    case TFieldKind::Check:
        return static_cast<QCheckBox*>(box)->isChecked() ? QStringLiteral("1") : QString();
    }
    return {};
}

// Selects the whole text of line edits and editable combos, so typing replaces the value. An
// unknown name does nothing.
void TRecordEditorForm::FocusBox(const QString& name) {
    QWidget* box = Box(name);
    if (!box)
        return;
    box->setFocus();
    if (auto* line = qobject_cast<QLineEdit*>(box))
        line->selectAll();
    else if (auto* choice = qobject_cast<QComboBox*>(box); choice && choice->lineEdit())
        choice->lineEdit()->selectAll();
}

TDM* TRecordEditorForm::ProgramConnection() {
    return TDM::current();
}
