#pragma once

#include "DBActionMode.h"
#include "EditorDesc.h"
#include "HSDialogs.h"
#include "OkCancel.h"

#include <vector>

class QLabel;
class QToolButton;

// The editor dialog of a list's record, built from the looks of its boxes (EditorDesc.h): one row
// a box, its caption at the left, a unit label or a lookup button at its right.
class TRecordEditorForm : public TOkCancelForm {
    Q_OBJECT
public:
    TRecordEditorForm(const QString& formName, const QString& caption, const std::vector<TFieldLook>& fields,
                      QWidget* parent = nullptr);

    // The box, unit label and lookup button of that object name; nullptr when there is none.
    QWidget* Box(const QString& name) const;
    QLabel* Unit(const QString& name) const;
    QToolButton* Button(const QString& name) const;

protected:
    int FieldCount() const { return int(FBoxes.size()); }
    QWidget* BoxAt(int i) const { return FBoxes[size_t(i)]; }
    int FieldIndex(const QString& name) const;
    const QString& FieldName(int i) const { return FLooks[size_t(i)].name; }
    // Shows a text in a box as the one it opens with.
    void ShowText(int i, const QString& text);
    void ShowUnit(int i, const QString& text);
    // The text of a box as the field takes it: a number as typed, a date "DD.MM.YYYY" ("" when
    // empty), a check box "1" or "".
    QString BoxText(int i) const;
    // Whether the user changed the box since it opened.
    bool Touched(int i) const { return BoxText(i) != FOpened[size_t(i)]; }
    // Gives the box the focus with its text selected.
    void FocusBox(const QString& name);
    // The program's connection.
    static TDM* ProgramConnection();

private:
    std::vector<TFieldLook> FLooks;
    std::vector<QWidget*> FBoxes;
    std::vector<QLabel*> FUnits;
    std::vector<QString> FOpened;
};

// The editor of a record of type R, as its description says. OK takes the texts of the boxes the
// user changed (TypedRecord); the first text refused or check failed is shown at its box and OK
// ends there. Then the description's insert or update writes the record (WriteRecord); a value the
// database refuses is shown at its box too, and the dialog closes only when the write succeeded.
template <class R> class TRecordEditor : public TRecordEditorForm {
public:
    explicit TRecordEditor(const TEditorDesc<R>& desc, QWidget* parent = nullptr)
        : TRecordEditorForm(desc.formName, desc.caption, FieldLooks(desc), parent), m_desc(desc) {}

    // Fills the boxes from `rec`, to be written for `target`.
    void SetData(const R& rec, TDBActionMode mode, const TEditTarget& target) {
        FData = rec;
        FOpenedRec = rec;
        FMode = mode;
        FTarget = target;
        if (m_desc.captionOf)
            setWindowTitle(m_desc.captionOf(rec));
        for (int i = 0; i < FieldCount(); ++i)
            ShowField(i);
    }
    // The same, written on the program's connection for no scope yet.
    void SetData(const R& rec, TDBActionMode mode) {
        SetData(rec, mode, TEditTarget{ProgramConnection(), {}, {}});
    }
    const R& Data() const { return FData; }

    // Runs the editor on a copy of `rec`: true on OK, `rec` then the record written.
    bool Edit(R& rec, TDBActionMode mode, const TEditTarget& target) {
        SetData(rec, mode, target);
        if (!Execute())
            return false;
        rec = FData;
        return true;
    }

protected:
    // Shows a box (and its unit) again from the record, as it opens.
    void ShowField(int i) {
        const TEditorField<R>& f = m_desc.fields[size_t(i)];
        ShowText(i, f.shown ? f.shown(FData) : QString());
        if (f.unit)
            ShowUnit(i, f.unit(FData));
    }

    void actOKExecute() override {
        QHash<QString, QString> typed;
        for (int i = 0; i < FieldCount(); ++i) {
            if (Touched(i))
                typed.insert(FieldName(i), BoxText(i));
        }
        R r;
        QString note;
        try {
            r = TypedRecord(m_desc, FData, typed);
            note = WriteRecord(m_desc, FMode, FTarget, r, FOpenedRec);
        } catch (const EFieldRefused& e) {
            MsgErrorAbort(e.message(), Box(e.field()));
        }
        if (!note.isEmpty())
            MsgInfo(note);
        FData = r;
        accept();
    }

    void FormActivated() override { FocusBox(FMode == amIns ? m_desc.insertFocus : m_desc.editFocus); }

    // The record as the boxes show it; a lookup sets its value here.
    R FData;
    TEditTarget FTarget;

private:
    const TEditorDesc<R>& m_desc;
    R FOpenedRec;
    TDBActionMode FMode = amIns;
};
