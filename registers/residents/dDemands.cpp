/*
 * Builds the window of site requests: a period combo box above a lazy two-level tree, with
 * requests on level 1 and their replies on level 2. RefreshData loads the requests of the chosen
 * number of days; LoadNotes fetches a request's replies when the model first initializes its
 * children. Row colours, the painted status cell and the measured row heights come from handlers
 * set on the model and the grid. Replying goes through the note editor and appends the reply to
 * its request; only the user's own last reply may be deleted.
 */
#include "dDemands.h"

#include "CommandDispatcher.h"
#include "CommandRules.h"
#include "DataMod.h"
#include "DemandRows.h"
#include "HSDialogs.h"
#include "LazyTreeModel.h"
#include "SQLUtils.h"
#include "VSTUtils.h"
#include "VSTree.h"
#include "eDemNote.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSqlQuery>
#include <QToolBar>

namespace {

// The status column's fixed width, which is also the width of the white background painted under
// that cell.
constexpr int StatusWidth = 38;
constexpr int CellMargin = 3;
// The room the status image takes before the status text.
constexpr int StatusImageSpace = 14;
const QColor RequestColor(248, 252, 239);
const QColor SelectedColor(151, 183, 236);
const QColor ThreadLineColor(192, 192, 192);
const QColor OwnReplyColor(0, 128, 0);

// Every node of the model holds a TDemRec; these helpers read it.
TDemRec& Rec(TreeNode& node) {
    return node.Rec<TDemRec>();
}
const TDemRec& Rec(const TreeNode& node) {
    return node.Rec<TDemRec>();
}

} // namespace

TdDemandsForm::TdDemandsForm(TRegisterSession session, QWidget* parent)
    : TRegisterForm(std::move(session),
                    {{{"actDemNoteIns", QStringLiteral("Ответить"), QStringLiteral("Ответить на заявку"),
                       QStyle::SP_FileDialogDetailedView},
                      Separator(),
                      CloseCommand()},
                     false,
                     false},
                    parent) {
    setObjectName(QStringLiteral("dDemandsForm"));
    setWindowTitle(QStringLiteral("Заявки с сайта"));

    auto* period = new QToolBar(this);
    period->setObjectName(QStringLiteral("tbPeriod"));
    period->setMovable(false);
    period->addWidget(new QLabel(QStringLiteral("Выбрать заявки за последние "), period));
    FCbDemDn = new TCloseUpComboBox(period);
    FCbDemDn->setObjectName(QStringLiteral("cbDemDn"));
    // Each item's data is its number of days as an int, which RefreshData reads; index 1 selects
    // 15 days.
    for (const char* days : {"7", "15", "30", "60", "120", "365"})
        FCbDemDn->addItem(QLatin1String(days), QString::fromLatin1(days).toInt());
    FCbDemDn->setCurrentIndex(1);
    period->addWidget(FCbDemDn);
    period->addWidget(new QLabel(QStringLiteral("дней"), period));
    Body()->addWidget(period);
    // Every close of the list reloads, whether the period changed or not.
    connect(FCbDemDn, &TCloseUpComboBox::closedUp, this, [this] { RunCommand([this] { RefreshData(); }); });

    FModel = new TLazyTreeModel;
    FVST1 = new TVSTree(this, FModel);
    FVST1->setObjectName(QStringLiteral("VST1"));
    FVST1->setSelectionMode(QAbstractItemView::SingleSelection);
    FVST1->setWordWrap(true);
    FVST1->setExpandsOnDoubleClick(false);
    FVST1->header()->setSectionsClickable(false);
    AddVSTColumn(FVST1, StatusWidth, QStringLiteral("Статус"), StatusWidth, VSTFixedColumnOptions,
                 Qt::AlignHCenter);
    AddVSTColumn(FVST1, 70, QStringLiteral("Дата поступления"), 7, VSTFixedColumnOptions, Qt::AlignHCenter);
    AddVSTColumn(FVST1, 120, QStringLiteral("Заявитель"), 7, VSTColumnOptions, Qt::AlignLeft);
    AddVSTColumn(FVST1, 220, QStringLiteral("Адрес"), 7, VSTColumnOptions, Qt::AlignLeft);
    AddVSTColumn(FVST1, 300, QStringLiteral("Текст заявки"), 7, VSTColumnOptions, Qt::AlignLeft);
    AddVSTColumn(FVST1, 140, QStringLiteral("Группа"), 7, VSTColumnOptions, Qt::AlignLeft);
    Body()->addWidget(FVST1);

    FModel->OnGetText = [](const TreeNode& n, int column) { return DemCellText(Rec(n), column); };
    // Selected or focused rows get the selection colour; otherwise requests are tinted and replies
    // keep the default background.
    FModel->OnGetBackground = [this](const TreeNode& n, int) {
        if (FVST1->IsSelected(&n) || FVST1->FocusedNode() == &n)
            return SelectedColor;
        return Rec(n).ALevel == 1 ? RequestColor : QColor();
    };
    // The focused row's text takes the palette's base colour so it stands out on the selection
    // colour; the user's own replies are green.
    FModel->OnGetTextColor = [this](const TreeNode& n, int) {
        if (FVST1->FocusedNode() == &n)
            return FVST1->palette().color(QPalette::Base);
        const TDemRec& r = Rec(n);
        return r.ALevel == 2 && r.AUserID == FSession.User().AUserID ? OwnReplyColor : QColor();
    };
    // Only requests with a positive child count get an expander, so no replies are queried for a
    // request without any.
    FModel->OnHasChildren = [](const TreeNode& n) { return Rec(n).ALevel == 1 && Rec(n).AChildCount > 0; };
    FModel->OnInitChildren = [this](TreeNode& n) { LoadNotes(n); };
    // The status column shows the image of the status and its text on white.
    FVST1->OnPaintCell = [](QPainter* painter, const QStyleOptionViewItem& option, const TreeNode& n,
                            int column) {
        // Returning false leaves every other column to the default painting; true means this cell
        // is already drawn.
        if (column != 0)
            return false;
        // The status image always stands on white.
        const QRect cell = option.rect;
        painter->fillRect(QRect(cell.left(), cell.top(), StatusWidth, cell.height()), Qt::white);
        const TDemRec& r = Rec(n);
        if (r.ALevel == 1) {
            const QIcon image = DemStatusImage(r.ADemStatus);
            if (!image.isNull())
                image.paint(painter, QRect(cell.left() + 1, cell.top() + (cell.height() - 16) / 2, 12, 16));
            painter->setPen(option.palette.color(QPalette::Text));
            painter->drawText(
                cell.adjusted(StatusImageSpace + CellMargin, CellMargin, -CellMargin, -CellMargin),
                Qt::AlignCenter | Qt::TextWordWrap, DemCellText(r, 0));
        }
        return true;
    };
    // A grey line along the top of each request row separates one thread from the next.
    FVST1->OnAfterCellPaint = [](QPainter* painter, const TreeNode& n, int, const QRect& rect) {
        if (Rec(n).ALevel != 1)
            return;
        painter->setPen(ThreadLineColor);
        painter->drawLine(rect.left(), rect.top(), rect.right() + 1, rect.top());
    };
    FVST1->OnMeasureRowHeight = [this](const TreeNode& n) { return MeasureRow(n); };
    FVST1->SetDefaultRowHeight(32);
    // Wrapped texts take another height when a column changes its width.
    connect(FVST1->header(), &QHeaderView::sectionResized, FVST1, [this] { FVST1->doItemsLayout(); });
    // The colours depend on the focused node, so a focus change repaints the viewport.
    connect(FVST1, &TVSTree::focusChanged, this, [this] { FVST1->viewport()->update(); });

    BindCommand(
        actDemNoteIns(), [this] { actDemNoteInsExecute(); }, [this] { return CurrDemRec() != nullptr; });
    auto* del = FActDemNoteDel = new QAction(QStringLiteral("Удалить"), this);
    del->setObjectName(QStringLiteral("actDemNoteDel"));
    del->setToolTip(QStringLiteral("Удалить ответ"));
    del->setStatusTip(del->toolTip());
    // The Delete key acts only while this window or one of its children has focus.
    del->setShortcut(QKeySequence(Qt::Key_Delete));
    del->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(del);
    BindCommand(
        del, [this] { actDemNoteDelExecute(); }, [this] { return CanDeleteNote(FVST1->GetFirstSelected()); });
    FPmDemands = VSTContextMenu(FVST1, QStringLiteral("pmDemands"), {actDemNoteIns(), del});
    // With a row selected, a double click expands that row and starts a reply; with nothing
    // selected it does nothing.
    connect(FVST1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) {
        if (!CurrDemRec())
            return;
        RunCommand([this] {
            FVST1->SetExpanded(FVST1->GetFirstSelected(), true);
            actDemNoteInsExecute();
        });
    });

    Start();
}

TdDemandsForm::~TdDemandsForm() {
    // The grid's handlers use the window: the grid goes first, and the period list reloads nothing
    // any more.
    FCbDemDn->disconnect(this);
    delete FVST1;
}

const TDemRec* TdDemandsForm::CurrDemRec() const {
    const TreeNode* node = FVST1->GetFirstSelected();
    return node ? &Rec(*node) : nullptr;
}

bool TdDemandsForm::CanDeleteNote(const TreeNode* node) const {
    if (!node)
        return false;
    const TDemRec& r = Rec(*node);
    // Only a level-2 row of the current user that is its parent's last child qualifies, so replies
    // are withdrawn newest first.
    return r.ALevel == 2 && r.AUserID == FSession.User().AUserID && node->Parent() &&
           node->Parent()->LastChild() == node;
}

void TdDemandsForm::RefreshData() {
    // The cut-off is today minus the chosen number of days; with 15 chosen it lies 15 days back.
    const QDate cutOff = QDate::currentDate().addDays(-FCbDemDn->currentData().toInt());
    QSqlQuery q = TDM::current()->query(DemandsSQL(OrgINN(), cutOff));
    TreeUpdate update(FModel);
    FModel->Clear();
    while (q.next())
        FModel->AddChild(nullptr, ReadDemand(q));
}

void TdDemandsForm::LoadNotes(TreeNode& request) {
    // A copy of the request's record, which ReadDemNote receives for every reply.
    const TDemRec parent = Rec(request);
    QSqlQuery q = TDM::current()->query(DemNotesSQL(parent.ADemID));
    // Row by row, not as a reset: the view may be laying out the row being expanded.
    while (q.next())
        FModel->AddChild(&request, ReadDemNote(parent, q));
}

// A row is as tall as its tallest wrapped cell text plus the margins. Each cell's width is its
// column width less both margins, less the image space in column 0, and less the row's indentation
// in the first visual column.
int TdDemandsForm::MeasureRow(const TreeNode& node) const {
    const QFontMetrics metrics(FVST1->font());
    int height = 0;
    for (int column = 0; column < FVST1->ColumnCount(); ++column) {
        const QString text = DemCellText(Rec(node), column);
        if (text.isEmpty())
            continue;
        int width = FVST1->columnWidth(column) - 2 * CellMargin - (column == 0 ? StatusImageSpace : 0);
        // logicalIndex(0) is the column shown first, where the tree indents rows by their level.
        if (FVST1->header()->logicalIndex(0) == column)
            width -= FVST1->indentation() * node.Level();
        // The width is at least 1 pixel, so a very narrow column still gives a height.
        const QRect r = metrics.boundingRect(QRect(0, 0, std::max(width, 1), 0), Qt::TextWordWrap, text);
        height = std::max(height, r.height());
    }
    // A 26-pixel text gives a row of 26 + 6 − 1 = 31 pixels.
    return height + 2 * CellMargin - 1;
}

void TdDemandsForm::actDemNoteInsExecute() {
    TreeNode* node = FVST1->GetFirstSelected();
    if (!node)
        return;
    // A copy of the selected row becomes the new reply, keeping the request's fields, with the
    // session user as its author.
    TDemRec rec = Rec(*node);
    const TSessionUser user = FSession.User();
    rec.AUserID = user.AUserID;
    rec.AUserLogin = user.AUserLogin;
    rec.AUserName = DemUserName(user.AUserF, user.AUserN, user.AUserO);
    // A new reply joins its request's thread, also when it was started from a reply row; the
    // reply box starts empty.
    TreeNode* request = rec.ALevel == 2 ? node->Parent() : node;
    rec.ADNoteText.clear();
    // The existing replies are loaded first, so the new reply is added after them in the thread.
    if (Rec(*request).AChildCount > 0)
        FModel->InitChildren(request);
    // Nothing changes unless the editor call, run through GuardGone with the request node, yields
    // true.
    if (!GuardGone(request, [&] { return EditDemNote(rec, amIns, OrgINN()); }))
        return;
    // A reply sets the request to status 1 in the tree, and the new row carries the same status.
    Rec(*request).ADemStatus = 1;
    rec.ALevel = 2;
    rec.ADemStatus = 1;
    TreeNode* added = FModel->AddChild(request, rec);
    FVST1->SetExpanded(request, true);
    // Repaints the request row so its new status shows.
    FModel->InvalidateNode(request);
    FVST1->SetFocusedCell(added, FVST1->FocusedColumn() < 0 ? 0 : FVST1->FocusedColumn());
    FVST1->ScrollIntoView(added);
}

void TdDemandsForm::actDemNoteDelExecute() {
    TreeNode* node = FVST1->GetFirstSelected();
    if (!CanDeleteNote(node))
        return;
    if (!MsgConfirm(QStringLiteral("Удалить Ваш ответ?")))
        return;
    const TDemRec& r = Rec(*node);
    // Only one's own reply is withdrawn, whatever the row says.
    ExecSQLFmt(QStringLiteral("DELETE FROM Demand_notes WHERE dnote_id = %d AND user_id = %d"),
               {r.ADNoteID, FSession.User().AUserID});
    // The previous row is found before the delete, and focus moves to it: the reply before this
    // one, or the request itself.
    TreeNode* before = FModel->GetPrevious(node);
    FModel->DeleteNode(node);
    if (before)
        FVST1->SetFocusedCell(before, FVST1->FocusedColumn() < 0 ? 0 : FVST1->FocusedColumn());
}
