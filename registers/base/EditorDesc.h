#pragma once

#include "DBActionMode.h"
#include "DateText.h"
#include "Errors.h"
#include "RegisterDesc.h"
#include "SessionUser.h"
#include "TypedNumber.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TDM;

// The editor dialog of a list's record, described once: its boxes in the order they are laid out
// and checked, how each shows the record and takes what the user typed, what each refuses, and the
// statements that write a new or changed record. The editor (RecordEditor.h) does the rest the same
// way for every list.

// What a box is.
enum class TFieldKind {
    Line,        // a one-line text box
    Memo,        // a text box of several lines
    WholeNumber, // a number box without decimals
    Amount,      // a number box with decimals
    Date,        // a date box, DD.MM.YYYY
    Choice,      // a list of fixed items
    TextChoice,  // a text box with a list of suggested items
    Lookup,      // a read-only text with a button that picks the value (the editor's own command)
    Check,       // a check box; its text is "1" or ""
};

// The look and limits of a box, without the record.
struct TFieldLook {
    QString name; // the box's object name
    QString caption;
    TFieldKind kind = TFieldKind::Line;
    int maxLength = 0;
    int decimals = 0;
    double minimum = 0;
    double maximum = 0; // equal to the minimum: no range
    QStringList items = {};
    int minimumWidth = 0;
    int maximumWidth = 0;
    int minimumHeight = 0;
    int fixedHeight = 0;
    // A label beside the box (a unit), by object name; its text comes from the record.
    QString unitName = {};
    // The button of a lookup, by object name.
    QString buttonName = {};
    // The box stands beside the one before it (its caption before it), or below its caption.
    bool besidePrevious = false;
    bool captionAbove = false;
};

template <class R> struct TEditorField {
    TFieldLook look;
    // The text the box opens with.
    std::function<QString(const R&)> shown;
    // Sets the record from the text of a box the user changed: the one place where typed text is
    // read (a box left as it opened leaves the record's value as it is). Raises EDomarixError, with
    // the message the user is shown, when the text is no value of the field.
    std::function<void(R&, const QString&)> typed = {};
    // The message that refuses the record's value ("": accepted), checked after `typed`.
    std::function<QString(const R&)> check = {};
    // The text of the unit label.
    std::function<QString(const R&)> unit = {};
};

// A value refused, by the editor or the database: the message is shown at the box of the field
// (no field: the record as a whole).
class EFieldRefused : public EDomarixError {
public:
    EFieldRefused(QString field, QString message)
        : EDomarixError(std::move(message)), m_field(std::move(field)) {}
    const QString& field() const { return m_field; }

private:
    QString m_field;
};

// Where an editor writes its record: the connection of the list, the organization, building and
// year its rows are written for, and the user the window acts for.
struct TEditTarget {
    TDM* connection = nullptr;
    TRowsScope scope;
    TSessionUser user;

    // Runs a statement on the connection and returns the number of rows it matched; with
    // `expectRow`, one that matched none raises ERecordGone.
    int Run(const QString& sql, bool expectRow = false) const;
    // Runs an INSERT and returns the key the database assigned.
    qint64 RunInsert(const QString& sql) const;
    // The first column of the first row of a query, read as the field type (TSQLFieldType).
    QVariant Value(const QString& sql, int fieldType) const;
};

// How a record is written: for the target, the record as the user left it (the write sets what the
// database assigned) and as the editor opened it. Returns a note the user is told once the record
// is written ("": none); raises EFieldRefused for a value the database does not take.
template <class R> using TRecordWrite = std::function<QString(const TEditTarget&, R&, const R& opened)>;

template <class R> struct TEditorDesc {
    QString formName;
    // The caption; `captionOf` when it depends on the record.
    QString caption;
    std::function<QString(const R&)> captionOf = {};
    std::vector<TEditorField<R>> fields;
    // The box that has the focus (its text selected) when a new record or a record opens.
    QString insertFocus;
    QString editFocus;
    TRecordWrite<R> insert;
    TRecordWrite<R> update;
};

// A check that refuses the record with `message` while `refused` holds.
template <class R>
std::function<QString(const R&)> RefuseWhen(std::function<bool(const R&)> refused, const QString& message) {
    return [refused, message](const R& r) { return refused(r) ? message : QString(); };
}

// A date box of a record's date ("DD.MM.YYYY"), refused with `missing` when left without a date
// (taken when `missing` is empty).
template <class R>
TEditorField<R> DateField(TFieldLook look, QDateTime R::*date, const QString& missing = {}) {
    look.kind = TFieldKind::Date;
    TEditorField<R> f{look, [date](const R& r) { return DayText(r.*date); },
                      [date](R& r, const QString& text) { r.*date = TypedDate(text); }};
    if (!missing.isEmpty())
        f.check = RefuseWhen<R>([date](const R& r) { return (r.*date).isNull(); }, missing);
    return f;
}

// A box of a record's text, stored as typed, refused with `missing` when left empty (taken when
// `missing` is empty).
template <class R> TEditorField<R> TextField(TFieldLook look, QString R::*text, const QString& missing = {}) {
    TEditorField<R> f{look, [text](const R& r) { return r.*text; },
                      [text](R& r, const QString& typed) { r.*text = typed; }};
    if (!missing.isEmpty())
        f.check = RefuseWhen<R>([text](const R& r) { return (r.*text).isEmpty(); }, missing);
    return f;
}

// A number box of a record's amount: it opens empty for 0 and takes the typed number rounded to
// its decimals and kept in its range; refused with `missing` while the amount is not above 0.
template <class R>
TEditorField<R> AmountField(TFieldLook look, Currency R::*amount, const QString& missing = {}) {
    look.kind = TFieldKind::Amount;
    TEditorField<R> f{
        look, [amount](const R& r) { return (r.*amount).raw == 0 ? QString() : (r.*amount).toString(); },
        [amount, look](R& r, const QString& text) {
            r.*amount = TypedAmountIn(text, look.decimals, look.minimum, look.maximum);
        }};
    if (!missing.isEmpty())
        f.check = RefuseWhen<R>([amount](const R& r) { return (r.*amount).raw <= 0; }, missing);
    return f;
}

// A number box of a record's whole number, kept in the box's range; refused with `missing` while
// the number is below 1.
template <class R>
TEditorField<R> WholeNumberField(TFieldLook look, qint32 R::*number, const QString& missing = {}) {
    look.kind = TFieldKind::WholeNumber;
    TEditorField<R> f{look, [number](const R& r) { return QString::number(r.*number); },
                      [number, look](R& r, const QString& text) {
                          r.*number = TypedWholeNumberIn(text, look.minimum, look.maximum);
                      }};
    if (!missing.isEmpty())
        f.check = RefuseWhen<R>([number](const R& r) { return r.*number < 1; }, missing);
    return f;
}

// A check box of a record's flag.
template <class R> TEditorField<R> CheckField(TFieldLook look, bool R::*flag) {
    look.kind = TFieldKind::Check;
    return {look, [flag](const R& r) { return r.*flag ? QStringLiteral("1") : QString(); },
            [flag](R& r, const QString& text) { r.*flag = !text.isEmpty(); }};
}

// The looks of an editor's boxes.
template <class R> std::vector<TFieldLook> FieldLooks(const TEditorDesc<R>& desc) {
    std::vector<TFieldLook> looks;
    for (const TEditorField<R>& f : desc.fields)
        looks.push_back(f.look);
    return looks;
}

// What the editor's OK makes of a record and the texts of the boxes the user changed (by box name;
// a box not named keeps the record's value): each field in order takes its text and is checked.
// The first text refused or check failed raises EFieldRefused naming its box.
template <class R>
R TypedRecord(const TEditorDesc<R>& desc, const R& rec, const QHash<QString, QString>& typed) {
    R r = rec;
    for (const TEditorField<R>& f : desc.fields) {
        try {
            const auto text = typed.constFind(f.look.name);
            if (f.typed && text != typed.cend())
                f.typed(r, *text);
            const QString refused = f.check ? f.check(r) : QString();
            if (!refused.isEmpty())
                throw EDomarixError(refused);
        } catch (const EFieldRefused&) {
            throw;
        } catch (const EDomarixError& e) {
            throw EFieldRefused(f.look.name, e.message());
        }
    }
    return r;
}

// Writes a record the editor opened (`opened`) in `mode` as `r` (the description's insert or
// update); returns the note for the user.
template <class R>
QString WriteRecord(const TEditorDesc<R>& desc, TDBActionMode mode, const TEditTarget& target, R& r,
                    const R& opened) {
    return (mode == amIns ? desc.insert : desc.update)(target, r, opened);
}
