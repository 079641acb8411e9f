/*
 * Describes the announcements register to the generic list and editor machinery: the grid's
 * columns with its load and delete statements, the three editor fields with their checks, and the
 * list's commands with the rule for a new record. Desc, Editor and List each build their
 * description once, in a function-local static, and return it by reference; List points its rows
 * at Desc. Saving goes through InsertBulletin or UpdateBulletin. Both first take the server's time
 * as the creation time and refuse an end date earlier than that moment.
 */
#include "BulletinsDesc.h"

#include "BulletinRows.h"
#include "DateText.h"
#include "Format.h"
#include "SQLUtils.h"

namespace BulletinsDesc {

namespace {

// Shorthand for RefuseWhen applied to TBullRec, used by the field checks in Editor.
const auto Refuse = RefuseWhen<TBullRec>;

// The server's time of the save; the announcement is shown no shorter than until then.
void TakeSaveTime(const TEditTarget& target, TBullRec& r) {
    // The time comes from the server through target.Value, so the creation date does not depend on
    // the client's clock. The comparison uses the full date and time, and a refusal is reported
    // against the edEDate box.
    r.ABullCDate = target.Value(QStringLiteral("SELECT NOW()"), ftDateTime).toDateTime();
    if (r.ABullEDate < r.ABullCDate)
        throw EFieldRefused(
            QStringLiteral("edEDate"),
            QStringLiteral("Дата окончания действия объявления не может быть меньше даты его создания"));
}

QString InsertBulletin(const TEditTarget& target, TBullRec& r, const TBullRec&) {
    TakeSaveTime(target, r);
    // The value RunInsert returns becomes the new id. all_build is always written as true, and the
    // next line sets the record the same way so that it matches the stored row.
    r.ABullID = static_cast<qint32>(target.RunInsert(MakeInsertSQL(
        QStringLiteral("Bulletins"),
        {target.user.AUserID, r.ABullNote, r.ABullText, r.ABullCDate, r.ABullEDate, true},
        {QStringLiteral("user_id"), QStringLiteral("bull_note"), QStringLiteral("bull_text"),
         QStringLiteral("bull_cdate"), QStringLiteral("bull_edate"), QStringLiteral("all_build")})));
    r.AAllBuild = true;
    return {};
}

// Only an announcement of the organization is changed.
QString UpdateBulletin(const TEditTarget& target, TBullRec& r, const TBullRec&) {
    // An edit also rewrites bull_cdate with the time of this save, so the creation date moves to
    // the last change. all_build is not part of the update.
    TakeSaveTime(target, r);
    target.Run(MakeUpdateSQL(QStringLiteral("Bulletins"),
                             OwnBulletinCondition(r.ABullID, target.scope.orgInn),
                             {r.ABullNote, r.ABullText, r.ABullCDate, r.ABullEDate},
                             {QStringLiteral("bull_note"), QStringLiteral("bull_text"),
                              QStringLiteral("bull_cdate"), QStringLiteral("bull_edate")}),
               true);
    return {};
}

} // namespace

const TRegisterDesc<TBullRec>& Desc() {
    static const TRegisterDesc<TBullRec> desc = [] {
        TRegisterDesc<TBullRec> d;
        d.id = TRegisterId::Announcements;
        d.formName = QStringLiteral("dBulletinsForm");
        d.caption = QStringLiteral("Объявления");
        d.scope = TRegisterScope::Organization;
        // cell(n) returns a getter bound to column n. The order of the columns below must follow
        // the indexes of BullCellText's switch.
        const auto cell = [](int column) {
            return [column](const TBullRec& r) { return BullCellText(r, column); };
        };
        d.columns = {
            {.caption = QStringLiteral("№ объявления"),
             .width = 80,
             .alignment = Qt::AlignRight,
             .fixed = true,
             .shown = cell(0)},
            {.caption = QStringLiteral("Дата создания"),
             .width = 90,
             .alignment = Qt::AlignHCenter,
             .shown = cell(1)},
            {.caption = QStringLiteral("Заголовок объявления"), .width = 180, .shown = cell(2)},
            {.caption = QStringLiteral("Текст объявления"), .width = 240, .shown = cell(3)},
            {.caption = QStringLiteral("Показывать до"),
             .width = 90,
             .alignment = Qt::AlignHCenter,
             .shown = cell(4)},
            {.caption = QStringLiteral("Отображение"), .width = 100, .shown = cell(5)},
        };
        d.gridLines = true;
        d.rowHeight = 36;
        // The rows are loaded for the organization of the window's scope, which can differ from
        // the user's own.
        d.load = [](const TRowsScope& s) { return BulletinsSQL(s.orgInn); };
        d.record = ReadBulletin;
        // The id as text identifies a row.
        d.key = [](const TBullRec& r) { return QString::number(r.ABullID); };
        d.deleteQuestion = [](const TBullRec& r) {
            return Format(QStringLiteral("Удалить объявление \"%s\"?"), {r.ABullNote});
        };
        d.deleteSQL = [](const TBullRec& r, const TRowsScope& s) {
            // The delete carries the same ownership condition as the update, so an id outside the
            // scope's organization deletes nothing.
            return QStringLiteral("DELETE FROM Bulletins WHERE ") + OwnBulletinCondition(r.ABullID, s.orgInn);
        };
        return d;
    }();
    return desc;
}

const TEditorDesc<TBullRec>& Editor() {
    static const TEditorDesc<TBullRec> desc = [] {
        TEditorDesc<TBullRec> d;
        d.formName = QStringLiteral("eBullForm");
        d.caption = QStringLiteral("Объявление");
        d.fields = {
            {{.name = QStringLiteral("edNote"),
              .caption = QStringLiteral("Тема"),
              .maxLength = 255,
              .minimumWidth = 420},
             [](const TBullRec& r) { return r.ABullNote; },
             [](TBullRec& r, const QString& text) { r.ABullNote = text; },
             Refuse([](const TBullRec& r) { return r.ABullNote.trimmed().isEmpty(); },
                    QStringLiteral("Не введен заголовок"))},
            {{.name = QStringLiteral("edText"),
              .caption = QStringLiteral("Текст"),
              .kind = TFieldKind::Memo,
              .minimumHeight = 160},
             [](const TBullRec& r) { return r.ABullText; },
             [](TBullRec& r, const QString& text) { r.ABullText = text; },
             Refuse([](const TBullRec& r) { return r.ABullText.trimmed().isEmpty(); },
                    QStringLiteral("Не введен текст"))},
            // A text that is no date is no date here.
            {{.name = QStringLiteral("edEDate"),
              .caption = QStringLiteral("Дата действия, до"),
              .kind = TFieldKind::Date,
              .maximumWidth = 120},
             [](const TBullRec& r) { return DayText(r.ABullEDate); },
             [](TBullRec& r, const QString& text) {
                 // TypedDate throws EDomarixError on text that is no date. Catching it leaves a
                 // null date, so the check below reports a missing end date and the exception does
                 // not leave the setter.
                 try {
                     r.ABullEDate = TypedDate(text);
                 } catch (const EDomarixError&) {
                     r.ABullEDate = QDateTime();
                 }
             },
             Refuse([](const TBullRec& r) { return r.ABullEDate.isNull(); },
                    QStringLiteral("Не введена дата окончания действия объявления"))},
        };
        // Both a new and an edited announcement open with the focus on the title box.
        d.insertFocus = QStringLiteral("edNote");
        d.editFocus = QStringLiteral("edNote");
        d.insert = InsertBulletin;
        d.update = UpdateBulletin;
        return d;
    }();
    return desc;
}

const TListDesc<TBullRec>& List() {
    static const TListDesc<TBullRec> list = [] {
        TListDesc<TBullRec> l;
        l.rows = &Desc();
        l.insertCommand = "actBullIns";
        l.editCommand = "actBullEdt";
        l.deleteCommand = "actBullDel";
        l.editWithoutRow = true;
        // An announcement belongs to the organization of the user who wrote it: one written here for
        // another organization would appear under the user's own.
        l.newRecord = [](const TEditTarget& target, const TNoSection*) {
            // The scope's organization is compared with the user's own organization before any
            // record is made.
            if (target.scope.orgInn != target.user.AOrgINN)
                throw EFieldRefused(
                    QString(),
                    QStringLiteral("Объявление публикуется от имени организации пользователя, который его "
                                   "создал. Создать объявление другой организации нельзя: войдите в "
                                   "программу под учетной записью этой организации."));
            TBullRec r;
            // The default end date is eight days after the client's today, at midnight: a record
            // made on 01.03 is shown until 09.03 00:00. AAllBuild starts true, as InsertBulletin
            // writes it.
            r.ABullEDate = QDateTime(QDate::currentDate().addDays(8), QTime(0, 0));
            r.AAllBuild = true;
            return r;
        };
        // New rows go first, which agrees with the newest-first order of BulletinsSQL.
        l.newRowsFirst = true;
        return l;
    }();
    return list;
}

} // namespace BulletinsDesc
