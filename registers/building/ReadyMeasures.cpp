/*
 * Builds the readiness window's two fixed lists of measures. One list has an entry per grid
 * column, each pointing to a function that turns a building's figures, the organization's figures
 * and the elapsed months into a cell; the other has an entry per row of the organization's block.
 * The cell builders take one of two shapes. A count cell shows "done of total" and ranks by the
 * share disclosed. A presence cell is complete when anything exists or a yearly note stands in for
 * it. Both lists are built once, on the first call, and returned by reference, so the pointers
 * ReadyMeasureOf hands out stay valid.
 */
#include "ReadyMeasures.h"

#include "Format.h"

namespace {

QString CountText(const TReadyCount& c) {
    return Format(QStringLiteral("%d из %d"), {c.done, c.total});
}

// A total of zero counts as fully disclosed (1.0), so a building with nothing to disclose sorts
// with the complete ones and no division by zero happens; 3 of 4 gives 0.75.
double Share(const TReadyCount& c) {
    return c.total > 0 ? double(c.done) / c.total : 1.0;
}

// The rank puts any real entry above a bare note, and a note above nothing: one case ranks 3.0, a
// note alone 1.0, nothing 0.0. countText must hold one %d for the count.
TReadyCell PresenceCell(int count, const QString& countText, bool note, const QString& missing) {
    if (count > 0)
        return {Format(countText, {count}), TReadyState::Complete, 2.0 + count, {}};
    if (note)
        return {QStringLiteral("примечание"), TReadyState::Complete, 1.0, {}};
    return {QStringLiteral("нет"), TReadyState::Empty, 0.0, missing};
}

// The state comes from TReadyCount::State. The hint is set only when something is missing, and
// `missing` receives the shortfall: 5 of 8 fills its %d with 3.
TReadyCell CountCell(const TReadyCount& c, const QString& missing) {
    TReadyCell cell{CountText(c), c.State(), Share(c), {}};
    if (c.done < c.total)
        cell.hint = Format(missing, {c.total - c.done});
    return cell;
}

// --- The columns of a building ---

TReadyCell PassportCell(const TBuildReadiness& b, const TOrgReadiness&, int) {
    // Rounded down: a passport short of one field never shows 100 %.
    TReadyCell cell{Format(QStringLiteral("%d%%"), {int(Share(b.passport) * 100)}),
                    b.passport.State(),
                    Share(b.passport),
                    {}};
    // A field counts as empty unless its flag is '1', and a flag string shorter than the caption
    // list leaves every remaining field empty.
    QStringList empty;
    if (b.passportFields) {
        for (qsizetype i = 0; i < b.passportFields->size(); ++i) {
            if (i >= b.passportFilled.size() || b.passportFilled.at(i) != u'1')
                empty << b.passportFields->at(i);
        }
    }
    // Named captions take precedence; only when none could be named does the totals row fall back
    // to a bare count of unfilled fields.
    if (!empty.isEmpty())
        cell.hint = QStringLiteral("Не заполнено: ") + empty.join(QStringLiteral(", "));
    else if (b.isTotal && b.passport.done < b.passport.total)
        cell.hint = Format(QStringLiteral("Не заполнено полей: %d"), {b.passport.total - b.passport.done});
    return cell;
}

TReadyCell OrgsCell(const TBuildReadiness& b, const TOrgReadiness&, int) {
    return CountCell(b.orgs, QStringLiteral("Функций без организации: %d"));
}

TReadyCell TariffsCell(const TBuildReadiness& b, const TOrgReadiness&, int) {
    return CountCell(b.tariffs, QStringLiteral("Услуг без тарифа: %d"));
}

TReadyCell PlanCell(const TBuildReadiness& b, const TOrgReadiness&, int) {
    return PresenceCell(b.plannedWorks, QStringLiteral("работ: %d"), false,
                        QStringLiteral("В плане года нет работ"));
}

// When no month of the year has ended, the cell reports NotDue with rank 1.0, so it sorts
// alongside complete cells instead of empty ones.
TReadyCell CompletionCell(const TBuildReadiness& b, const TOrgReadiness&, int elapsedMonths) {
    if (elapsedMonths == 0)
        return {QStringLiteral("—"), TReadyState::NotDue, 1.0,
                QStringLiteral("Ни один месяц года не закончился")};
    TReadyCell cell = CountCell(b.months, QStringLiteral("Месяцев без выполненных работ: %d"));
    cell.text += QStringLiteral(" мес.");
    // The volume share is skipped when nothing was planned, which also avoids dividing by zero. It
    // is truncated, so 37.5 done of 50 planned shows 75%. It is appended to any missing-months
    // hint or stands alone.
    if (b.plannedVolume > 0) {
        const int percent = int(b.completedVolume / b.plannedVolume * 100);
        cell.text += Format(QStringLiteral(", %d%%"), {percent});
        const QString volume = Format(QStringLiteral("Выполнено %d%% планового объёма"), {percent});
        cell.hint = cell.hint.isEmpty() ? volume : cell.hint + QStringLiteral("; ") + volume;
    }
    return cell;
}

TReadyCell DocsCell(const TBuildReadiness& b, const TOrgReadiness&, int) {
    return CountCell(b.docs, QStringLiteral("Групп документов без документа года: %d"));
}

TReadyCell FeesCell(const TBuildReadiness& b, const TOrgReadiness& org, int) {
    return PresenceCell(b.feeCases, QStringLiteral("случаев: %d"), org.feeNote,
                        QStringLiteral("Нет случаев снижения платы и примечания года"));
}

// The building is ignored, so every row, including the totals row, shows the organization's single
// figure.
TReadyCell DelBuildsCell(const TBuildReadiness&, const TOrgReadiness& org, int) {
    return PresenceCell(org.delBuilds, QStringLiteral("домов: %d"), org.delNote,
                        QStringLiteral("Нет расторгнутых договоров и примечания года"));
}

// --- The rows of the organization ---

TReadyCell CardCell(const TOrgReadiness& org) {
    // When the card's empty fields are known by name, their list replaces the count hint.
    TReadyCell card = CountCell(org.card, QStringLiteral("Не заполнено полей: %d"));
    card.text += QStringLiteral(" полей");
    if (!org.cardEmpty.isEmpty())
        card.hint = QStringLiteral("Не заполнено: ") + org.cardEmpty.join(QStringLiteral(", "));
    return card;
}

TReadyCell OrgDocsCell(const TOrgReadiness& org) {
    TReadyCell docs = CountCell(org.docs, QStringLiteral("Групп документов без документа года: %d"));
    docs.text += QStringLiteral(" групп");
    return docs;
}

TReadyCell PhotosCell(const TOrgReadiness& org) {
    return PresenceCell(org.photos, QStringLiteral("фото: %d"), false, QStringLiteral("Нет фотографий"));
}

TReadyCell PurchasesCell(const TOrgReadiness& org) {
    return PresenceCell(org.purchases, QStringLiteral("записей: %d"), false,
                        QStringLiteral("Нет закупаемых ресурсов года"));
}

TReadyCell FindingsCell(const TOrgReadiness& org) {
    return PresenceCell(org.findings, QStringLiteral("случаев: %d"), org.findingsNote,
                        QStringLiteral("Нет фактов года и примечания"));
}

// A column fills only buildingCell, and an organization row (below) fills only orgCell and never
// opens at a building.
TReadyMeasure Column(TRegisterId id, const char* caption,
                     TReadyCell (*cell)(const TBuildReadiness&, const TOrgReadiness&, int),
                     bool atBuilding = true) {
    return {id, caption, cell, nullptr, atBuilding};
}

TReadyMeasure OrgRow(TRegisterId id, const char* caption, TReadyCell (*cell)(const TOrgReadiness&)) {
    return {id, caption, nullptr, cell, false};
}

} // namespace

const std::array<TReadyMeasure, ReadyColumnCount>& ReadyColumns() {
    using R = TRegisterId;
    // Entries must stay in TReadyColumn order, since callers treat this array as indexed by that
    // enum.
    static const std::array<TReadyMeasure, ReadyColumnCount> columns{
        Column(R::Passport, "Паспорт", PassportCell),
        Column(R::ServiceOrgs, "Обслуживающие организации", OrgsCell),
        Column(R::Tariffs, "Тарифы", TariffsCell),
        Column(R::WorkPlan, "План работ", PlanCell),
        Column(R::WorkCompletion, "Выполнение", CompletionCell),
        Column(R::BuildingDocs, "Отчетные документы", DocsCell),
        Column(R::FeeReductions, "Снижение платы", FeesCell),
        // Terminated contracts are a register of the organization: it keeps no building.
        Column(R::TerminatedContracts, "Расторгнутые договора", DelBuildsCell, false),
    };
    return columns;
}

const std::vector<TReadyMeasure>& ReadyOrgRows() {
    using R = TRegisterId;
    // The card is edited in the organization's dialog, which the main window opens for OrgCard.
    static const std::vector<TReadyMeasure> rows{
        OrgRow(R::OrgCard, "Информация об организации", CardCell),
        OrgRow(R::OrgDocs, "Отчетные документы организации", OrgDocsCell),
        OrgRow(R::Gallery, "Фотогалерея", PhotosCell),
        OrgRow(R::Purchases, "Закупаемые коммунальные ресурсы", PurchasesCell),
        OrgRow(R::Findings, "Факты выявления ненадлеж. качества работ", FindingsCell),
    };
    return rows;
}

// Columns are searched before organization rows, so the first match wins when a register appears
// in both lists.
const TReadyMeasure* ReadyMeasureOf(TRegisterId id) {
    for (const TReadyMeasure& m : ReadyColumns()) {
        if (m.id == id)
            return &m;
    }
    for (const TReadyMeasure& m : ReadyOrgRows()) {
        if (m.id == id)
            return &m;
    }
    return nullptr;
}
