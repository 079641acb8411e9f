/*
 * Builds the readings window: a toolbar with a meter type list, a date box and "Выборка", over a
 * grid of the columns of description 3 plus a mark column. "Выборка" clears the grid, runs
 * LoadReadings, keeps the returned marks by reading id and shows the row count. The mark column
 * looks up each row's text in those marks through the row's evid_id value. Rows export to a
 * workbook, or to a text file without the mark column.
 */
#include "dFlatCounters.h"

#include "CommandRules.h"
#include "Format.h"
#include "HSDialogs.h"
#include "ReadingRows.h"
#include "VSTDateBox.h"
#include "VSTExport.h"
#include "VSTExportDialog.h"
#include "VSTInspectorTable.h"
#include "VSTUtils.h"
#include "VSTree.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QToolBar>

namespace {

// The description whose columns the grid shows and on which LoadReadings runs.
constexpr int ReadingsTable = 3;
const QString Title = QStringLiteral("Показания счетчиков");

QLabel* BarLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setContentsMargins(4, 0, 4, 0);
    return label;
}

} // namespace

TdFlatCountersForm::TdFlatCountersForm(TRegisterSession session, QWidget* parent)
    : TRegisterForm(std::move(session), {{ExportMenu(), Separator(), CloseCommand()}, false, false}, parent) {
    setObjectName(QStringLiteral("dFlatCountersForm"));
    setWindowTitle(Title);
    setToolTip(Title);

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tbSelect"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->addWidget(BarLabel(QStringLiteral("Тип счетчика"), bar));
    FCbCType = new QComboBox(bar);
    FCbCType->setObjectName(QStringLiteral("cbCType"));
    const char* types[] = {"Все счетчики", "Холодной воды",  "Горячей воды",
                           "Тепла",        "Электроэнергии", "Канализации"};
    // Each item's data is the type key that LoadReadings receives, with 0 for every type.
    for (int key = 0; key < 6; ++key)
        FCbCType->addItem(QString::fromUtf8(types[key]), key);
    FCbCType->setCurrentIndex(0);
    bar->addWidget(FCbCType);
    bar->addWidget(BarLabel(QStringLiteral("Показания поданы после"), bar));
    FEdDT1 = new TVSTDateBox(QStringLiteral("DD.MM.YYYY"), bar);
    FEdDT1->setObjectName(QStringLiteral("edDT1"));
    FEdDT1->setMaximumWidth(110);
    // The date box starts at midnight of yesterday.
    FEdDT1->SetDateTime(QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0)));
    bar->addWidget(FEdDT1);
    bar->addSeparator();
    FActRequery = bar->addAction(style()->standardIcon(QStyle::SP_BrowserReload), QStringLiteral("Выборка"));
    FActRequery->setObjectName(QStringLiteral("actRequery"));
    bar->addSeparator();
    FLbCount = BarLabel(QString(), bar);
    FLbCount->setObjectName(QStringLiteral("lbCount"));
    bar->addWidget(FLbCount);
    Body()->addWidget(bar);

    FVST1 = new TVSTree(this);
    FVST1->setObjectName(QStringLiteral("VST1"));
    FVST1->SetGridLines(true);
    FVST1->SetDefaultRowHeight(20);
    FVST1->setRootIsDecorated(false);
    FVST1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Body()->addWidget(FVST1);
    // The description's columns are built only when the grid has none yet, and the mark column is
    // appended after them.
    if (FVST1->ColumnCount() == 0)
        BuildTableColumns(FVST1, ReadingsTable);
    // The marks of readings that need a look, beside the columns of the description.
    FFlagColumn = AddVSTColumn(FVST1, 150, QStringLiteral("Отметка"), 7, VSTColumnOptions | coAllowClick,
                               Qt::AlignLeft);
    // Finds the value index of the evid_id field; without that field it stays -1 and every mark is
    // empty.
    for (const TFieldRec& f : GetTableDef(ReadingsTable).AFields) {
        if (f.AFieldName == QLatin1String("evid_id"))
            FIdVI = f.AVI;
    }
    // Wraps the grid's own text handler, captured before it is replaced, so only the mark column
    // is answered here.
    FVST1->Model()->OnGetText = [this, cellText = FVST1->Model()->OnGetText](const TreeNode& n, int column) {
        if (column != FFlagColumn)
            return cellText(n, column);
        // Rows that are not table records, or whose values do not reach the id's index, show no
        // mark.
        if (FIdVI < 0 || !n.Is<TTablRec>() || FIdVI >= n.Rec<TTablRec>().AValues.size())
            return QString();
        return FFlags.value(n.Rec<TTablRec>().AValues.at(FIdVI).AFieldValue.toLongLong());
    };
    FVST1->Model()->OnCompareNodes = [this](const TreeNode& a, const TreeNode& b, int column) {
        // Every column, the mark column included, sorts through CompareTableCells.
        return CompareTableCells(FVST1, a, b, column);
    };
    connect(FVST1, &TVSTree::headerClicked, this,
            [this](int column, Qt::MouseButton button) { VSTHeaderClickSort(FVST1, column, button); });

    BindCommand(FActRequery, [this] { actRequeryExecute(); });
    BindCommand(
        actExpExcel(), [this] { VSTExportToExcel(FVST1, Title); },
        [this] { return FVST1->Model()->RootNodeCount() > 0; });
    BindCommand(actExpTxt(), [this] { actExpTxtExecute(); });

    Start();
}

TdFlatCountersForm::~TdFlatCountersForm() {
    // The grid's handlers use the window: the grid goes first.
    delete FVST1;
}

void TdFlatCountersForm::actRequeryExecute() {
    // An empty date box means no date limit.
    const QDate after = FEdDT1->IsEmpty() ? QDate() : FEdDT1->DateTime().date();
    const int typeKey = FCbCType->currentData().toInt();
    {
        TreeUpdate update(FVST1->Model());
        FVST1->Clear();
        FFlags.clear();
    }
    FLbCount->clear();
    // The readings and the history of their meters for the marks: one statement.
    TReadingsLoad load = LoadReadings(FVST1, ReadingsTable, OrgINN(), typeKey, after);
    FFlags = std::move(load.flags);
    FLbCount->setText(Format(QStringLiteral("Выбрано показаний: %d"), {FVST1->Model()->RootNodeCount()}));
    // Repaints every row so the mark column shows the marks, which are stored only after the rows
    // were added.
    if (FVST1->Model()->RootNodeCount() > 0)
        FVST1->Model()->InvalidateAll();
    // A sorted grid stays sorted.
    if (FVST1->SortColumn() >= 0)
        FVST1->SortTree(FVST1->SortColumn(), FVST1->SortDirection());
    // Told once a window: every later selection would say the same.
    if (!load.marksError.isEmpty() && !FMarksUnavailableTold) {
        FMarksUnavailableTold = true;
        MsgInfo(QStringLiteral("Показания выбраны без отметок: история показаний не прочитана.\r\n") +
                load.marksError);
    }
}

void TdFlatCountersForm::actExpTxtExecute() {
    // The file keeps the columns of the readings that its readers expect: the mark stays in the
    // grid and the workbook.
    VSTExportToTextAsked(FVST1, Title, FFlagColumn);
}
