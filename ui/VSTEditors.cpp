/*
 * Cell editor for the tree grid: a factory stores one cell's settings, PrepareEdit builds a hidden
 * control for the value kind and snapshots its state, BeginEdit shows and focuses it, and
 * EndEditText reads back the text the model gets. An event filter on the control and its
 * same-window children routes keys to EditKeyDown, which ends, cancels or moves the edit through
 * the tree, and ends the edit when the focus leaves. Modified compares the current state with the
 * snapshot, and InputError reports content the date and number boxes cannot parse.
 */
#include "VSTEditors.h"

#include "MessageSeam.h"
#include "SQLUtils.h"
#include "TextLimit.h"
#include "VSTComboBox.h"
#include "VSTDateBox.h"
#include "VSTLookupBox.h"
#include "VSTMemoBox.h"
#include "VSTNumberBox.h"
#include "VSTree.h"
#include "ValueListCache.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QToolButton>

namespace {

// Shared by every editor; it holds an empty picker until SetVSTOrgPicker sets one, and
// OrgButtonClick does nothing while it is empty.
TVSTOrgPicker& orgPicker() {
    static TVSTOrgPicker picker;
    return picker;
}

// Rows higher than this get a word-wrapping text box.
constexpr int OneLineHeight = 30;

} // namespace

TVSTCustomEditor::TVSTCustomEditor() = default;

// The control is deleted later, not here, because the editor can be released while the control is
// still delivering the event that ended the edit.
TVSTCustomEditor::~TVSTCustomEditor() {
    if (FEdit)
        FEdit->deleteLater();
}

// These are the kinds for which PrepareEdit builds a TVSTComboBox or TVSTLookupBox; kind 50, for
// example, is not one.
bool TVSTCustomEditor::IsListKind(quint32 kind) {
    return kind == 2 || kind == 10 || kind == 11 || (kind >= 61 && kind <= 100);
}

// --- Edit link ----------------------------------------------------------------------------------

bool TVSTCustomEditor::PrepareEdit(TVSTree* tree, TreeNode* node, int column, QWidget* parent) {
    FTree = tree;
    FNode = node;
    FColumn = column;
    // A control from an earlier PrepareEdit is destroyed at once, before the new one is built.
    if (FEdit)
        delete FEdit.data();
    if (!parent)
        parent = tree->viewport();

    QWidget* control = nullptr;
    switch (FValueKind) {
    case 1: {
        // The cell's row height chooses the text control: a 40-pixel row gets a multi-line memo, a
        // 22-pixel row a one-line edit.
        const int rowHeight = tree->visualRect(tree->Model()->IndexOf(node, column)).height();
        if (rowHeight > OneLineHeight) {
            auto* memo = new TVSTMemoBox(parent);
            memo->setPlainText(FEditValue);
            memo->SetMaxLength(UncutLimit(static_cast<int>(FMaxLength), FEditValue));
            control = memo;
        } else {
            auto* edit = new QLineEdit(parent);
            edit->setFrame(false);
            SetUncutText(edit, FEditValue, static_cast<int>(FMaxLength));
            control = edit;
        }
        break;
    }
    case 2: {
        auto* list = new TVSTComboBox(parent);
        // A value that is neither "0" nor "1" leaves no item chosen.
        list->AddKeyItem(QStringLiteral("0"), QStringLiteral("0"));
        list->AddKeyItem(QStringLiteral("1"), QStringLiteral("1"));
        list->SetKey(FEditValue);
        list->SetWheelTarget(tree->viewport());
        control = list;
        break;
    }
    case 3:
    case 4: {
        // Kinds 3 and 4 differ only in the decimals the factory passes: 0 from CreateIntEditor,
        // the caller's count from CreateFloatEditor.
        auto* number = new TVSTNumberBox(parent);
        number->SetDecimals(static_cast<int>(FDecimalPlaces));
        number->SetLimits(FMinValue, FMaxValue);
        number->SetValueText(FEditValue);
        number->SetWheelTarget(tree->viewport());
        control = number;
        break;
    }
    case 6: {
        auto* date = new TVSTDateBox(FEditFormat, parent);
        QDateTime value;
        if (!FEditValue.isEmpty()) {
            // An empty value, or one that VarToDateDef rejects with an exception, opens the box
            // empty instead of failing the edit.
            try {
                value = VarToDateDef(FEditValue);
            } catch (const std::exception&) {
                value = QDateTime();
            }
        }
        date->SetDateTime(value);
        control = date;
        break;
    }
    case 10:
    case 11: {
        auto* box = new TVSTLookupBox(FValueKind == 10, parent);
        // The empty first item stands for no value; the current value is added as a second item
        // only when it has text to show.
        box->AddKeyItem(QString(), QString());
        if (!FEditText.isEmpty())
            box->AddKeyItem(FEditText, FEditValue);
        box->SetValue(FEditValue, FEditText);
        if (FValueKind == 10) {
            connect(box, &TVSTLookupBox::ellipsisClicked, this, &TVSTCustomEditor::OrgButtonClick);
            connect(box, &TVSTLookupBox::clearClicked, this, &TVSTCustomEditor::ClearButtonClick);
        }
        control = box;
        break;
    }
    default:
        if (FValueKind >= 61 && FValueKind <= 100) {
            auto* list = new TVSTComboBox(parent);
            FillValueList(list, static_cast<int>(FValueKind));
            // Every item fits in the open list without scrolling; an empty list still asks for one
            // visible row.
            list->setMaxVisibleItems(std::max(list->count(), 1));
            list->SetKey(FEditValue);
            list->SetWheelTarget(tree->viewport());
            control = list;
        }
        break;
    }
    // Any other kind yields no control, and the delegate then opens no editor.
    if (!control)
        return false;
    FEdit = control;
    FEdit->setObjectName(QStringLiteral("CellEditor"));
    FEdit->hide();
    WatchControl();
    // Taken after the value is loaded, so Modified stays false until the user changes something.
    FInitialState = ControlState();
    return true;
}

// Lists give "index|key", so item 0 with key "0" reads "0|0" and no item reads "-1|"; the date box
// matches the QLineEdit branch and gives its display text. A control of none of these types gives
// an empty string, so Modified stays false for it.
QString TVSTCustomEditor::ControlState() const {
    if (!FEdit)
        return {};
    if (auto* edit = qobject_cast<QLineEdit*>(FEdit))
        return edit->displayText();
    if (auto* memo = qobject_cast<TVSTMemoBox*>(FEdit))
        return memo->toPlainText();
    if (auto* list = qobject_cast<TVSTComboBox*>(FEdit))
        return QString::number(list->currentIndex()) + u'|' + list->Key();
    if (auto* box = qobject_cast<TVSTLookupBox*>(FEdit))
        return box->Value() + u'|' + box->Text();
    return {};
}

// A user who changes a list from "1" to "0" and back leaves the state equal to the snapshot, so
// nothing is written.
bool TVSTCustomEditor::Modified() const {
    return FEdit && ControlState() != FInitialState;
}

// Only date and number boxes are checked: a date box whose digits do not form a valid date, or
// number text that ValueText rejects, gives a message with the shown text.
QString TVSTCustomEditor::InputError() const {
    if (auto* date = qobject_cast<TVSTDateBox*>(FEdit)) {
        if (!date->IsEmpty() && !date->DateTime().isValid())
            return QStringLiteral("Неверная дата: ") + date->displayText();
    } else if (auto* number = qobject_cast<TVSTNumberBox*>(FEdit)) {
        bool ok = true;
        number->ValueText(&ok);
        if (!ok)
            return QStringLiteral("Неверное число: ") + number->text();
    }
    return {};
}

void TVSTCustomEditor::WatchControl() {
    FEdit->installEventFilter(this);
    const auto children = FEdit->findChildren<QWidget*>();
    for (QWidget* child : children) {
        // Only children in the control's own window are watched, so popup windows such as a combo
        // box's list are left out; children made after this call are not watched.
        if (child->window() == FEdit->window())
            child->installEventFilter(this);
    }
}

void TVSTCustomEditor::SetBounds(const QRect& rect) {
    if (!FEdit)
        return;
    QRect r = rect;
    const QHeaderView* header = FTree->header();
    // The right edge comes from the column header, so the control reaches the column's end: a
    // section at 100 with width 80 gives right = 179.
    r.setRight(header->sectionViewportPosition(FColumn) + header->sectionSize(FColumn) - 1);
    r.setLeft(rect.left() - 1);
    FEdit->setGeometry(r);
}

bool TVSTCustomEditor::BeginEdit() {
    if (!FEdit)
        return false;
    FEdit->show();
    FEdit->setFocus(Qt::OtherFocusReason);
    // Text is selected so typing replaces it; the date box first gets its cursor at the start, and
    // value-list kinds open their list at once.
    if (auto* edit = qobject_cast<QLineEdit*>(FEdit); edit && !qobject_cast<TVSTDateBox*>(FEdit))
        edit->selectAll();
    if (auto* date = qobject_cast<TVSTDateBox*>(FEdit)) {
        date->setCursorPosition(0);
        date->selectAll();
    }
    if (FValueKind >= 61 && FValueKind <= 100) {
        if (auto* list = qobject_cast<TVSTComboBox*>(FEdit))
            list->showPopup();
    }
    return true;
}

// Both return false when PrepareEdit has not bound a tree.
bool TVSTCustomEditor::EndEdit() {
    return FTree && FTree->EndEditNode();
}

bool TVSTCustomEditor::CancelEdit() {
    return FTree && FTree->CancelEditNode();
}

QRect TVSTCustomEditor::GetBounds() const {
    return FEdit ? FEdit->geometry() : QRect();
}

bool TVSTCustomEditor::ProcessMessage(QEvent* event) {
    return FEdit && QCoreApplication::sendEvent(FEdit, event);
}

QString TVSTCustomEditor::EndEditText() {
    if (!FEdit)
        return {};
    // Date and number boxes come first: the date box is also a QLineEdit and would otherwise hand
    // over its raw text instead of the dd.MM.yyyy form.
    if (auto* edit = qobject_cast<TVSTDateBox*>(FEdit))
        return edit->ValueText();
    if (auto* number = qobject_cast<TVSTNumberBox*>(FEdit))
        return number->ValueText();
    if (auto* edit = qobject_cast<QLineEdit*>(FEdit))
        return edit->text();
    if (auto* memo = qobject_cast<TVSTMemoBox*>(FEdit))
        return memo->toPlainText();
    // Lists give "key|text", for example "1|1"; with no item chosen the result is "|".
    if (auto* list = qobject_cast<TVSTComboBox*>(FEdit))
        return list->Key() + u'|' + (list->currentIndex() >= 0 ? list->currentText() : QString());
    if (auto* box = qobject_cast<TVSTLookupBox*>(FEdit))
        return box->Value() + u'|' + box->Text();
    return {};
}

// --- Keys ---------------------------------------------------------------------------------------

bool TVSTCustomEditor::IsListOpen() const {
    auto* list = qobject_cast<TVSTComboBox*>(FEdit);
    return list && list->IsListOpen();
}

bool TVSTCustomEditor::EditKeyDown(QKeyEvent* event) {
    if (!FTree || !FEdit)
        return false;
    // Only Shift, Ctrl and Alt count, so Enter from the keypad, which carries the keypad flag,
    // still counts as unmodified.
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    // Ending the edit releases this editor: keep what is needed afterwards.
    TVSTree* tree = FTree;
    TreeNode* node = FNode;
    const int column = FColumn;

    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (modifiers)
            return false;
        // With the list open, Enter is resent to the list view so that it takes the highlighted
        // item instead of ending the edit.
        if (IsListOpen()) {
            auto* list = static_cast<TVSTComboBox*>(FEdit.data());
            QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text());
            QCoreApplication::sendEvent(list->view(), &copy);
            return true;
        }
        tree->EndEditNode();
        return true;
    case Qt::Key_Escape:
        CancelEdit();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // Up and Down with the list open are left to the list; at the first or last visible row
        // the key is swallowed and the edit stays open.
        if (modifiers || IsListOpen())
            return false;
        TreeNode* next =
            event->key() == Qt::Key_Up ? tree->GetPreviousVisible(node) : tree->GetNextVisible(node);
        if (!next)
            return true;
        tree->EndEditNode();
        tree->SetFocusedCell(next, column);
        return true;
    }
    case Qt::Key_Left:
    case Qt::Key_Right: {
        if (FVSTType != vtTabl)
            return false;
        // Outside table mode Left and Right stay with the control; at the first or last column
        // NeighbourColumn gives a negative value and the key is swallowed.
        const int next = tree->NeighbourColumn(column, event->key() == Qt::Key_Left ? -1 : 1);
        if (next < 0)
            return true;
        tree->EndEditNode();
        tree->SetFocusedCell(node, next);
        return true;
    }
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // In a table, Tab goes on to the next editable cell; past the last one the focus leaves the
        // grid as it would from any control.
        if (FVSTType != vtTabl || (modifiers & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        // Shift+Tab and Backtab move backwards. When no further cell takes the edit, the edit is
        // ended and the key is passed on so the focus leaves the grid.
        if (tree->FocusNextEditableCell(event->key() == Qt::Key_Tab && !(modifiers & Qt::ShiftModifier)))
            return true;
        tree->EndEditNode();
        return false;
    case Qt::Key_Space:
        // Space without modifiers on a lookup box presses its ellipsis button instead of typing a
        // space.
        if (modifiers == Qt::NoModifier && (FValueKind == 10 || FValueKind == 11)) {
            static_cast<TVSTLookupBox*>(FEdit.data())->EllipsisButton()->click();
            return true;
        }
        break;
    default:
        break;
    }
    // For kind 11, a typed character whose code lies between 65 and 1103 is swallowed; characters
    // below 65, digits among them, pass on to the control.
    if (FValueKind == 11 && !event->text().isEmpty()) {
        const char16_t code = event->text().at(0).unicode();
        if (code >= 65 && code <= 1103)
            return true;
    }
    return false;
}

bool TVSTCustomEditor::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        return EditKeyDown(static_cast<QKeyEvent*>(event));
    case QEvent::ShortcutOverride: {
        // Keys the editor handles must reach it, not the window's shortcuts (a dialog's default button).
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Delete edits the text here; the window's "Удалить" must not take it.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape || key == Qt::Key_Delete) {
            // Accepting the override delivers the key to the control as a normal key press.
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::FocusOut: {
        // Opening a popup, such as the calendar or a list, and switching to another window keep
        // the edit open.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            EndEditOnFocusLoss();
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void TVSTCustomEditor::EndEditOnFocusLoss() {
    // Nothing happens while the tree is already closing an editor, or when this editor is no
    // longer the active one.
    if (!FTree || !FEdit || FTree->IsClosingEditor() || FTree->ActiveEditor() != this)
        return;
    // A grid that cannot take the focus keeps its editor until it can (EndCellEdit).
    if (!FTree->isEnabled() || !FTree->isVisible())
        return;
    // An open modal dialog or popup keeps the edit open.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return;
    QWidget* focus = QApplication::focusWidget();
    if (focus && (focus == FEdit || FEdit->isAncestorOf(focus)))
        return;
    FTree->EndEditNode(false);
}

// --- Organization box ---------------------------------------------------------------------------

void TVSTCustomEditor::OrgButtonClick() {
    // The picker gets the current value and fills inn and shortName only on success; the result is
    // added as a new item and chosen.
    auto* box = qobject_cast<TVSTLookupBox*>(FEdit);
    const TVSTOrgPicker& picker = orgPicker();
    if (!box || !picker)
        return;
    QString inn;
    QString shortName;
    if (!picker(box->Value(), inn, shortName))
        return;
    box->AddKeyItem(shortName, inn);
    box->SetValue(inn, shortName);
}

void TVSTCustomEditor::ClearButtonClick() {
    if (auto* box = qobject_cast<TVSTLookupBox*>(FEdit))
        box->SetValue(QString(), QString());
}

void SetVSTOrgPicker(TVSTOrgPicker picker) {
    orgPicker() = std::move(picker);
}

// --- Factories ----------------------------------------------------------------------------------

std::unique_ptr<TVSTCustomEditor> CreateVSTEditor(TVSTType hostMode, const QString& value,
                                                  const QString& text, const QString& editFormat,
                                                  quint32 decimals, double maximum, double minimum,
                                                  quint32 maxLength, quint32 kind) {
    // Any std::exception while building shows an error box and returns nullptr, so no editor
    // opens.
    try {
        auto editor = std::make_unique<TVSTCustomEditor>();
        editor->SetVSTType(hostMode);
        editor->SetEditValue(value);
        editor->SetEditText(text);
        // A date kind without a format gets the same default the date box uses.
        editor->SetEditFormat(kind == 6 && editFormat.isEmpty() ? QStringLiteral("DD/MM/YYYY") : editFormat);
        editor->SetDecPlaces(decimals);
        editor->SetMaxValue(maximum);
        editor->SetMinValue(minimum);
        editor->SetMaxLength(maxLength);
        editor->SetValueKind(kind);
        return editor;
    } catch (const std::exception&) {
        MessageSeam::Message message;
        message.style = MessageSeam::Style::ErrorBox;
        message.text = QStringLiteral("Ошибка создания редактора");
        message.title = QStringLiteral("Domarix");
        MessageSeam::show(message, [&] {
            QMessageBox::warning(QApplication::activeWindow(), message.title, message.text);
            return int(mrOk);
        });
        return nullptr;
    }
}

std::unique_ptr<TVSTCustomEditor> CreateTextEditor(TVSTType hostMode, const QString& value,
                                                   quint32 maxLength) {
    return CreateVSTEditor(hostMode, value, QString(), QString(), 0, 0, 0, maxLength, 1);
}

std::unique_ptr<TVSTCustomEditor> CreateIntEditor(TVSTType hostMode, const QString& value, double maximum,
                                                  double minimum) {
    return CreateVSTEditor(hostMode, value, QString(), QString(), 0, maximum, minimum, 0, 3);
}

std::unique_ptr<TVSTCustomEditor> CreateFloatEditor(TVSTType hostMode, const QString& value, quint32 decimals,
                                                    double maximum, double minimum) {
    return CreateVSTEditor(hostMode, value, QString(), QString(), decimals, maximum, minimum, 0, 4);
}

// --- Helpers ------------------------------------------------------------------------------------

void FillValueList(QComboBox* list, int kind) {
    // A null list, or a kind with no stored list, leaves the list unchanged.
    const TCBItems* items = FindValueList(kind);
    if (!list || !items)
        return;
    for (const TCBItem& item : *items)
        list->addItem(item.ACText, item.ACVal);
}

// Ends the edit only when the tree can take the focus, the case that EndEditOnFocusLoss leaves
// open.
void EndCellEdit(TVSTree* tree) {
    if (tree && tree->isEnabled() && tree->isVisible() && tree->focusPolicy() != Qt::NoFocus &&
        tree->IsEditing())
        tree->EndEditNode();
}

void DrawBottomDots(QPainter* painter, const QRect& rect) {
    painter->save();
    painter->setPen(QColor(160, 160, 164));
    const int y = rect.bottom();
    // Dots every second pixel along the bottom edge: a rect from x = 0 to 10 gets dots at 1, 3, 5,
    // 7 and 9.
    for (int x = rect.left() + 1; x < rect.right(); x += 2)
        painter->drawPoint(x, y);
    painter->restore();
}
