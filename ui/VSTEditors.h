#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

class QComboBox;
class QEvent;
class QKeyEvent;
class QPainter;
class QWidget;
class TVSTree;
class TreeNode;

// Where an editor works: a record inspector (Left/Right move the caret) or a table grid
// (Left/Right move to the neighbouring column).
enum TVSTType { vtInsp, vtTabl };

// The in-place editor of a grid cell. Its value kind chooses the control:
//   1        text box (word-wrapped when the row is higher than 30 pixels), at most MaxLength chars
//   2        list of "0" and "1"
//   3, 4     number box, may be empty; a typed number is rounded to DecPlaces and clamped to
//            MinValue..MaxValue (equal: no limit); the given value is shown and kept as it is
//   6        date box in EditFormat ("DD/MM/YYYY" when empty), empty for an empty value
//   10       organization box: ellipsis button opens the organization picker, minus button clears
//   11       look-up box: ellipsis button without action, letters typed are swallowed
//   61..100  list of the cached value list of the kind, dropped down when the editor opens
// Any other kind gets no control (PrepareEdit returns false).
//
// The text an editor gives the cell (EndEditText) is the value as text; for list kinds (2, 10, 11,
// 61..100) it is the key, "|" and the item text. Number kinds take and give value texts
// (NumberText.h: a point, "" for no value) and show them in the locale's form.
//
// A cell is written only when the user changed its control (Modified); a control holding text that
// is not a value of its kind (InputError: a date that is not a date) writes nothing either.
//
// The tree grid drives the editor: PrepareEdit builds the control, SetBounds places it over the cell,
// BeginEdit shows it; the tree commits (EndEdit) or cancels (CancelEdit) and then releases it.
class TVSTCustomEditor : public QObject {
    Q_OBJECT
public:
    TVSTCustomEditor();
    ~TVSTCustomEditor() override;

    // --- Edit link ---
    bool PrepareEdit(TVSTree* tree, TreeNode* node, int column, QWidget* parent = nullptr);
    void SetBounds(const QRect& rect);
    bool BeginEdit();
    // Commits the text to the cell and closes the editor (through the tree).
    bool EndEdit();
    // Closes the editor without a change (through the tree).
    bool CancelEdit();
    QRect GetBounds() const;
    bool ProcessMessage(QEvent* event);

    // The control's value as the text the cell gets; lets the control take typed text first.
    QString EndEditText();
    // True when the user changed the control's content or choice since it was prepared.
    bool Modified() const;
    // The message for content that cannot be taken ("Неверная дата: 31.02.2021"); empty when the
    // content is a value of the kind (or empty).
    QString InputError() const;
    QWidget* Control() const { return FEdit; }
    TVSTree* Tree() const { return FTree; }
    TreeNode* Node() const { return FNode; }
    int Column() const { return FColumn; }

    // The key rules of the editing control; true when the key was consumed.
    bool EditKeyDown(QKeyEvent* event);

    // --- Properties ---
    TVSTType VSTType() const { return FVSTType; }
    void SetVSTType(TVSTType type) { FVSTType = type; }
    const QString& EditValue() const { return FEditValue; }
    void SetEditValue(const QString& value) { FEditValue = value; }
    const QString& EditText() const { return FEditText; }
    void SetEditText(const QString& text) { FEditText = text; }
    quint32 ValueKind() const { return FValueKind; }
    void SetValueKind(quint32 kind) { FValueKind = kind; }
    quint32 MaxLength() const { return FMaxLength; }
    void SetMaxLength(quint32 length) { FMaxLength = length; }
    double MinValue() const { return FMinValue; }
    void SetMinValue(double value) { FMinValue = value; }
    double MaxValue() const { return FMaxValue; }
    void SetMaxValue(double value) { FMaxValue = value; }
    quint32 DecPlaces() const { return FDecimalPlaces; }
    void SetDecPlaces(quint32 places) { FDecimalPlaces = places; }
    const QString& EditFormat() const { return FEditFormat; }
    void SetEditFormat(const QString& format) { FEditFormat = format; }

    static bool IsListKind(quint32 kind);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OrgButtonClick();
    void ClearButtonClick();
    bool IsListOpen() const;
    void WatchControl();
    void EndEditOnFocusLoss();
    // What the user can change in the control, as one text.
    QString ControlState() const;

    QPointer<QWidget> FEdit;
    TVSTree* FTree = nullptr;
    TreeNode* FNode = nullptr;
    int FColumn = -1;
    QString FEditValue;
    QString FEditText;
    quint32 FValueKind = 0;
    quint32 FMaxLength = 0;
    double FMinValue = 0;
    double FMaxValue = 0;
    quint32 FDecimalPlaces = 0;
    TVSTType FVSTType = vtTabl;
    QString FEditFormat;
    QString FInitialState;
};

// Creates an editor with its settings, in this order: host mode, value, display text, edit format,
// decimals, maximum, minimum, maximum length, value kind. A date editor (kind 6) without a format
// gets "DD/MM/YYYY". When the editor cannot be created the message "Ошибка создания редактора" is
// shown and nullptr returned.
std::unique_ptr<TVSTCustomEditor> CreateVSTEditor(TVSTType hostMode, const QString& value,
                                                  const QString& text, const QString& editFormat,
                                                  quint32 decimals, double maximum, double minimum,
                                                  quint32 maxLength, quint32 kind);
// Text editor (kind 1).
std::unique_ptr<TVSTCustomEditor> CreateTextEditor(TVSTType hostMode, const QString& value,
                                                   quint32 maxLength);
// Whole-number editor (kind 3, no decimals).
std::unique_ptr<TVSTCustomEditor> CreateIntEditor(TVSTType hostMode, const QString& value, double maximum,
                                                  double minimum);
// Decimal editor (kind 4).
std::unique_ptr<TVSTCustomEditor> CreateFloatEditor(TVSTType hostMode, const QString& value, quint32 decimals,
                                                    double maximum, double minimum);

// Adds the cached value list of `kind` to a list control: texts as items, keys as item data, in
// list order. Nothing when no list of that kind was loaded.
void FillValueList(QComboBox* list, int kind);

// Ends the tree's active edit, committing its text, when the tree can take the focus.
void EndCellEdit(TVSTree* tree);

// Dotted line in RGB(160, 160, 164) along the bottom of a cell.
void DrawBottomDots(QPainter* painter, const QRect& rect);

// The organization picker behind the ellipsis button of organization cells: given the current INN
// (possibly empty), returns true with the chosen INN and short name, or false when cancelled.
using TVSTOrgPicker = std::function<bool(const QString& currentInn, QString& inn, QString& shortName)>;
void SetVSTOrgPicker(TVSTOrgPicker picker);
