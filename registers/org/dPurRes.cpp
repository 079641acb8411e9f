/*
 * Opens the purchased-resources list from PurResDesc::List(), with EditPurRes editing its rows,
 * and gives typed access to the current section, the current purchase and the cell texts the list
 * draws.
 */
#include "dPurRes.h"

#include "PurResDesc.h"
#include "VSTUtils.h"
#include "ePurRes.h"

TdPurResForm::TdPurResForm(TRegisterSession session, QWidget* parent)
    : TListWindow(std::move(session), PurResDesc::List(), EditPurRes,
                  {AddCommand("actPurResIns", QStringLiteral("Добавить запись")),
                   EditCommand("actPurResEdt", QStringLiteral("Изменить запись")),
                   DeleteCommand("actPurResDel", QStringLiteral("Удалить запись")), Separator(),
                   CloseCommand()},
                  parent) {
    // The menu reuses the actions by the names given to the commands above, so the names here must
    // match those.
    VSTContextMenu(VST1(), QStringLiteral("pmPurRes"),
                   {Action("actPurResIns"), Action("actPurResEdt"), Action("actPurResDel")});
    Start();
}

const TComResRec* TdPurResForm::CurrComResRec() const {
    return CurrentSection<TComResRec>();
}

TPurResRec* TdPurResForm::CurrPurResRec() const {
    return CurrentRec<TPurResRec>();
}

QString TdPurResForm::PurResText(const TPurResRec& r, int column) {
    return PurResDesc::CellText(r, column);
}
