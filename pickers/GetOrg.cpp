/*
 * Searches organizations by text and lets the user pick one. actFind replaces the tree's rows with
 * the FindOrgs results, and each node holds a full TOrgRec. The tree shows the name and INN. The
 * selection drives the status bar, which shows the elided full name, and the OK rule. SelectOrg
 * passes the shared form and CurrOrg to RunPicker.
 */
#include "GetOrg.h"

#include "CommandRules.h"
#include "FormOnce.h"
#include "OrgQuery.h"
#include "PickerToolBar.h"
#include "RunPicker.h"
#include "VSTUtils.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// SetStatusText elides against this same width, so the label width and the elision width change
// together.
const int StatusWidth = 320;

} // namespace

TGetOrgForm::TGetOrgForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("GetOrgForm"));
    setWindowTitle(QStringLiteral("Выбор организации"));
    resize(460, 520);

    QVBoxLayout* layout = CreatePickerLayout(this, FActOK, FActCancel);

    QToolBar* tbSearch = nullptr;
    // tbSearch receives the search bar's toolbar, which the Find action is added to below.
    FEdSearch = AddSearchBar(this, layout, QStringLiteral("Поиск (название, ИНН): "), &tbSearch);
    FActFind =
        new QAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QStringLiteral("Найти"), this);
    FActFind->setObjectName(QStringLiteral("actFind"));
    FActFind->setToolTip(QStringLiteral("Найти"));
    tbSearch->addAction(FActFind);
    tbSearch->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    FVST1 = new TVSTree(this);
    FVST1->setObjectName(QStringLiteral("VST1"));
    AddVSTColumn(FVST1, 250, QStringLiteral("Наименование"), 7, VSTFixedColumnOptions, Qt::AlignLeft);
    AddVSTColumn(FVST1, 80, QStringLiteral("ИНН"), 7, VSTColumnOptions, Qt::AlignLeft);
    // Column 0 shows the short name, and any other column shows the INN.
    FVST1->Model()->OnGetText = [](const TreeNode& node, int column) {
        const TOrgRec& org = node.Rec<TOrgRec>();
        return column == 0 ? org.AOrgName : org.AOrgINN;
    };
    FVST1->setRootIsDecorated(true);
    FVST1->setSelectionBehavior(QAbstractItemView::SelectRows);
    FVST1->setSelectionMode(QAbstractItemView::SingleSelection);
    FVST1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(FVST1, 1);

    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar"));
    status->setSizeGripEnabled(false);
    FLbStatus1 = new QLabel(status);
    FLbStatus1->setObjectName(QStringLiteral("lbStatus1"));
    FLbStatus1->setFixedWidth(StatusWidth);
    auto* separator = new QFrame(status);
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Sunken);
    FLbStatus2 = new QLabel(status);
    FLbStatus2->setObjectName(QStringLiteral("lbStatus2"));
    status->addWidget(FLbStatus1);
    status->addWidget(separator);
    status->addWidget(FLbStatus2, 1);
    layout->addWidget(status);

    BindOkCancel(
        this, FActOK, FActCancel, [this] { actOKExecute(); }, [this] { return actOKUpdate(); }, FVST1);
    BindCommand(
        FActFind, [this] { actFindExecute(); }, [this] { return actFindUpdate(); });
    connect(FEdSearch, &QLineEdit::returnPressed, this, &TGetOrgForm::SearchReturnPressed);
    connect(FVST1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TGetOrgForm::SelectionChanged);
}

const TOrgRec* TGetOrgForm::CurrOrg() const {
    const TreeNode* node = FVST1->GetFirstSelected();
    return node ? &node->Rec<TOrgRec>() : nullptr;
}

void TGetOrgForm::actOKExecute() {
    // Checked again so that OK with no selection leaves the dialog open.
    if (CurrOrg())
        accept();
}

bool TGetOrgForm::actOKUpdate() const {
    return CurrOrg() != nullptr;
}

void TGetOrgForm::actFindExecute() {
    // The catch ends the update before rethrowing, so BeginUpdate stays paired with EndUpdate when
    // FindOrgs throws; the tree is then left cleared.
    FVST1->BeginUpdate();
    try {
        FVST1->Clear();
        for (TOrgRec& org : FindOrgs(FEdSearch->text()))
            FVST1->Model()->AddChild(nullptr, std::move(org));
    } catch (...) {
        FVST1->EndUpdate();
        throw;
    }
    FVST1->EndUpdate();
    // With no row selected, OK stays disabled until the user picks from the new list.
    FVST1->ClearSelected();
}

bool TGetOrgForm::actFindUpdate() const {
    // At least two non-blank characters are needed: " a " is refused, "ab" is allowed.
    return OrgSearchAllowed(FEdSearch->text());
}

void TGetOrgForm::SearchReturnPressed() {
    // The rule is evaluated when the interface goes idle; Enter may come before that.
    FActFind->setEnabled(actFindUpdate());
    FActFind->trigger();
}

void TGetOrgForm::SelectionChanged() {
    // Deselecting keeps the last full name shown; only a new selection replaces it.
    if (const TOrgRec* org = CurrOrg())
        SetStatusText(org->AOrgFName);
}

void TGetOrgForm::SetStatusText(const QString& text) {
    FStatusText = text;
    // The label width minus its margin on both sides and 4 more pixels: with a zero margin that
    // leaves 316 of 320.
    const int room = StatusWidth - 2 * FLbStatus1->margin() - 4;
    FLbStatus1->setText(FLbStatus1->fontMetrics().elidedText(text, Qt::ElideRight, room));
    FLbStatus1->setToolTip(text);
}

bool SelectOrg(TOrgRec& org) {
    TGetOrgForm& form = CreateFormOnce<TGetOrgForm>();
    return RunPicker(form, &TGetOrgForm::CurrOrg, org);
}
