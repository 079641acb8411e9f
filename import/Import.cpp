/*
 * Implements the import window. actOpenExecute asks for a mode and then reads a text file, reads
 * Norvex works through a connection of its own, or uploads a receipts archive. The rows read are
 * shown in a grid rebuilt for each mode. actExecExecute hands the rows to TImpLoader as a real
 * load or a dry run, repainting the grid and stepping the progress bar at intervals. During a
 * load, Stop and closing the window only set flags that the loader's per-row callback reads. Rows
 * left failed can be saved to a file whose later load only adds rows.
 */
#include "Import.h"

#include "CaptionStrip.h"
#include "CommandRules.h"
#include "ConnectNorvexDlg.h"
#include "DataMod.h"
#include "DateText.h"
#include "Errors.h"
#include "FailedRowsFile.h"
#include "FileDialogSeam.h"
#include "Format.h"
#include "GetImpMode.h"
#include "GetMonth.h"
#include "HSDialogs.h"
#include "ImportFile.h"
#include "ImportFileDialog.h"
#include "ImportFormats.h"
#include "ImportLoader.h"
#include "NorvexWorks.h"
#include "RegisterToolBars.h"
#include "TreeModel.h"
#include "VSTUtils.h"
#include "VSTree.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QSaveFile>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Background of every other row, chosen by the row's index.
const QColor EvenRowColor(248, 248, 248);
// Text colours by row status: this one for rows loaded or to be loaded, the next one for rows that
// failed.
const QColor LoadedColor(0, 128, 128);
const QColor FailedColor(128, 0, 0);

// What a receipts archive's upload will send, asked before it is sent.
QString ReceiptsQuestion(const QString& path, const QString& orgName, const QString& orgINN) {
    // Without a name only "ИНН" and the INN are shown; with a name, the INN follows it in
    // parentheses.
    const QFileInfo file(path);
    const QString org = orgName.isEmpty() ? QStringLiteral("ИНН ") + orgINN
                                          : orgName + QStringLiteral(" (ИНН ") + orgINN + u')';
    // The size is written with the locale's digit grouping.
    return Format(QStringLiteral("Передать на портал архив квитанций?\r\n\r\nФайл: %s\r\nРазмер: %s байт\r\n"
                                 "Организация: %s"),
                  {QDir::toNativeSeparators(file.absoluteFilePath()), QLocale().toString(file.size()), org});
}

} // namespace

// The INN is asked from the session once, here; without that callback it stays empty.
TImportForm::TImportForm(TImportSession session, QWidget* parent)
    : TMDIChildForm(parent), FSession(std::move(session)),
      FOrgINN(FSession.orgINN ? FSession.orgINN() : QString()) {
    setObjectName(QStringLiteral("ImportForm"));
    setWindowTitle(QStringLiteral("Загрузка выполненных работ из Norvex"));
    FLayout = new QVBoxLayout(this);
    FLayout->setContentsMargins(0, 0, 0, 0);
    FLayout->setSpacing(0);

    TRegisterBars bars;
    bars.commands = {
        {"actOpen", QStringLiteral("Открыть"), QString(), QStyle::SP_DialogOpenButton},
        Separator(),
        {"actExec", QStringLiteral("Загрузить"), QStringLiteral("Загрузить"), QStyle::SP_ArrowDown},
        {"actDryRun", QStringLiteral("Проверить"),
         QStringLiteral("Проверить загрузку: загрузить и отменить изменения"), QStyle::SP_DialogApplyButton},
        {"actStop", QStringLiteral("Стоп"), QStringLiteral("Остановить загрузку"), QStyle::SP_BrowserStop},
        {"actSaveFailed", QStringLiteral("Сохранить ошибки"),
         QStringLiteral("Сохранить строки с ошибками в файл, чтобы исправить и загрузить их снова"),
         QStyle::SP_DialogSaveButton},
        Separator(),
        {"actClose", QStringLiteral("Закрыть"), QStringLiteral("Закрыть"), QStyle::SP_DialogCloseButton},
    };
    const TRegisterToolBars made = CreateRegisterToolBars(this, FLayout, bars);
    FActOpen = made.Action("actOpen");
    FActExec = made.Action("actExec");
    FActDryRun = made.Action("actDryRun");
    FActStop = made.Action("actStop");
    FActSaveFailed = made.Action("actSaveFailed");
    FActClose = made.Action("actClose");
    // Stop stays disabled until a load starts, and it is disabled again when the load ends.
    FActStop->setEnabled(false);

    FLBNote = AddCaptionStrip(FLayout, this, QStringLiteral("LBNote"), QStringLiteral("pnlNote"));
    FLBNote->setText(QStringLiteral("Загрузка данных"));
    FLBLoadWay = new QLabel(FLBNote->parentWidget());
    FLBLoadWay->setObjectName(QStringLiteral("LBLoadWay"));
    // The load-way label stays hidden until a text file has been read.
    FLBLoadWay->setVisible(false);
    FLBNote->parentWidget()->layout()->addWidget(FLBLoadWay);
    // An empty grid is made at once, because the command rules read FVST1's model.
    NewGrid({});

    // Loading and dry-running need rows in the grid and no load under way.
    auto hasRows = [this] { return !FLoading && FVST1->Model()->RootNodeCount() > 0; };
    BindCommand(
        FActOpen, [this] { actOpenExecute(); }, [this] { return !FLoading; });
    BindCommand(
        FActExec, [this] { actExecExecute(false); }, hasRows);
    BindCommand(
        FActDryRun, [this] { actExecExecute(true); }, hasRows);
    BindCommand(
        FActStop, [this] { actStopExecute(); }, [this] { return FLoading && !FStopRequested; });
    // Failed rows can be saved only for a file read from disk, which Norvex works never have, and
    // only when the last load left errors.
    BindCommand(
        FActSaveFailed, [this] { actSaveFailedExecute(); },
        [this] { return !FLoading && !FFileName.isEmpty() && FErrCnt > 0; });
    BindCommand(FActClose, [this] { CloseWindow(); });
}

TImportForm::~TImportForm() = default;

QString TImportForm::OrgINN() const {
    return FOrgINN;
}

TDM& TImportForm::Connection() {
    // An open connection is reused. Otherwise a new one is opened beside the current TDM, and with
    // no current TDM the command fails.
    if (!FConnection || !FConnection->isConnected()) {
        TDM* dm = TDM::current();
        if (!dm)
            throw EDatabaseError(QStringLiteral("Нет подключения к серверу баз данных"));
        FConnection = dm->openSibling();
    }
    return *FConnection;
}

void TImportForm::NewGrid(const QList<TImpColumn>& columns) {
    // The columns change with the mode: the grid is made anew.
    delete FVST1;
    FVST1 = new TVSTree(this);
    FVST1->setObjectName(QStringLiteral("VST1"));
    FVST1->SetGridLines(true);
    FVST1->SetDefaultRowHeight(20);
    FVST1->setSelectionMode(QAbstractItemView::SingleSelection);
    FVST1->setSortingEnabled(false);
    FCompactDates.clear();
    for (const TImpColumn& c : columns) {
        const int column = AddVSTColumn(FVST1, c.width, c.caption, 7,
                                        c.fixed ? VSTFixedColumnOptions : VSTColumnOptions, c.alignment);
        // FCompactDates records the column indexes whose text is shown as a date.
        if (c.compactDate)
            FCompactDates.insert(column);
    }
    TreeModel* model = FVST1->Model();
    model->OnGetText = [this](const TreeNode& n, int column) {
        // A GUID that has no code in FBuildCodes is shown as it stands.
        const TImpRec& r = n.Rec<TImpRec>();
        // Works rows carry the building's GUID; the user knows the building by its code.
        if (column == 0 && !FBuildCodes.isEmpty() && !r.AFields.isEmpty())
            return FBuildCodes.value(r.AFields.at(0), r.AFields.at(0));
        // Columns past the row's fields show the row's note, so the note column comes after the
        // field columns.
        if (column >= r.AFields.size())
            return r.ANote;
        if (FCompactDates.contains(column)) {
            // Shown as a date; the row keeps the file's text, and a text that is no date shows as is.
            const QDate date = QDate::fromString(r.AFields.at(column), QStringLiteral("yyyyMMdd"));
            if (date.isValid())
                return date.toString(QStringLiteral("dd.MM.yyyy"));
        }
        return r.AFields.at(column);
    };
    model->OnGetBackground = [](const TreeNode& n, int) {
        return n.Index() % 2 == 0 ? EvenRowColor : QColor();
    };
    model->OnGetTextColor = [this](const TreeNode& n, int column) {
        // The focused cell keeps the default colour, and every other cell is coloured by its row's
        // status.
        if (FVST1->FocusedNode() == &n && FVST1->FocusedColumn() == column)
            return QColor();
        switch (n.Rec<TImpRec>().AStatus) {
        case TImpRec::Loaded:
        case TImpRec::WillLoad:
            return LoadedColor;
        case TImpRec::Failed:
            return FailedColor;
        default:
            return QColor();
        }
    };
    // The works have more columns than a window shows: the note (the row's outcome) comes right
    // after the fixed columns, so that it shows without scrolling.
    int lastFixed = -1;
    for (int c = 0; c < FVST1->ColumnCount(); ++c) {
        if (FVST1->ColumnOptions(c).testFlag(coFixed))
            lastFixed = c;
    }
    // The note is the last model column. Moving its section changes only where it appears, so
    // OnGetText still receives the model index.
    const int note = FVST1->ColumnCount() - 1;
    // Example: with fixed columns 0 and 1 among 12 columns, the note at 11 is shown third. When
    // the note already follows the fixed columns, nothing moves. actOpenExecute sets FImpMode
    // before calling NewGrid.
    if (FImpMode == imNorvexWorks && lastFixed >= 0 && lastFixed < note - 1)
        FVST1->header()->moveSection(FVST1->header()->visualIndex(note),
                                     FVST1->header()->visualIndex(lastFixed) + 1);
    FLayout->addWidget(FVST1, 1);
}

void TImportForm::ShowRows(const QList<TImpColumn>& columns, QList<TImpRec> rows) {
    NewGrid(columns);
    // A new set of rows has no load errors yet, which also disables saving failed rows.
    FErrCnt = 0;
    TreeModel* model = FVST1->Model();
    model->BeginUpdate();
    for (TImpRec& r : rows)
        model->AddChild(nullptr, std::move(r));
    model->EndUpdate();
}

void TImportForm::actOpenExecute() {
    if (FLoading)
        return;
    const TImpMode mode = GetImpMode();
    // Cancelling the mode prompt leaves the window as it was.
    if (mode == imNone)
        return;
    // All state of the previous file is reset before the mode is opened, so an open cancelled or
    // failed later leaves an empty grid. FImpMode is set first because NewGrid reads it.
    FImpMode = mode;
    FFileName.clear();
    FBuildCodes.clear();
    FAddOnly = false;
    NewGrid({});
    FLBNote->clear();
    FLBLoadWay->clear();
    FLBLoadWay->setVisible(false);
    switch (mode) {
    case imNorvexWorks:
        OpenNorvexWorks();
        break;
    case imReceipts:
        SendReceipts();
        break;
    default:
        OpenTextFile(mode);
        break;
    }
}

void TImportForm::actSaveFailedExecute() {
    QList<TImpRec> rows;
    const TreeModel* model = FVST1->Model();
    // Every row goes to FailedRowsText, which picks out and counts the failed ones; with none,
    // there is nothing to save.
    for (int i = 0; i < model->RootNodeCount(); ++i)
        rows << model->RootNode(i)->Rec<TImpRec>();
    int count = 0;
    const QByteArray text = FailedRowsText(rows, QFileInfo(FFileName).fileName(), &count);
    if (count == 0)
        return;
    // The proposed name keeps the input's mode letter and date, which a load of the corrected rows
    // takes from it, and is not the input's own, which a hasty Enter would overwrite.
    const QString path = FileDialogSeam::getSaveFileName(
        this, QStringLiteral("Сохранить строки с ошибками"), FailedRowsFileName(FFileName),
        QStringLiteral("Текстовые файлы (*.txt)"), QStringLiteral("txt"), QStringLiteral("failed rows"));
    if (path.isEmpty())
        return;
    if (QFileInfo::exists(path) && !MsgConfirmFmt(QStringLiteral("Файл %s уже существует.\r\nЗаменить его?"),
                                                  {QDir::toNativeSeparators(path)}))
        return;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so an existing
    // file survives a failed write.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        MsgError(QStringLiteral("Ошибка доступа к файлу ") + QFileInfo(path).absoluteFilePath());
        return;
    }
    MsgInfo(Format(QStringLiteral("Строк с ошибками сохранено: %d\r\n%s"),
                   {count, QDir::toNativeSeparators(path)}));
}

void TImportForm::OpenTextFile(TImpMode mode) {
    const TImpFileFormat* format = ImpFileFormat(mode);
    const QString path = ImpOpenFileName(this, format->filter, QStringLiteral("txt"));
    if (path.isEmpty())
        return;
    // The date is taken from the file's name, and a name without a valid date stops here, before
    // the file is read.
    const TImpFileDate date = ImpFileDate(path);
    if (!date.date.isValid()) {
        MsgError(date.ErrorText());
        return;
    }
    FDate = date.date;
    FLBNote->setText(Format(format->noteFormat, {FDate.toString(QStringLiteral("dd.MM.yyyy"))}));
    // The mode's grid is shown before reading, so a failed read leaves its empty columns; ShowRows
    // then rebuilds the grid with the rows.
    NewGrid(ImpModeColumns(mode));
    QList<TImpRec> rows;
    bool failedRows = false;
    if (!ReadImpFile(path, format->FieldCount(), rows, &failedRows)) {
        MsgError(QStringLiteral("Ошибка доступа к файлу ") + QFileInfo(path).absoluteFilePath());
        return;
    }
    ShowRows(ImpModeColumns(mode), std::move(rows));
    // FFileName is set only after a successful read, and only then can failed rows be saved.
    FFileName = path;
    // Saved failed rows complete an earlier load: they are added, nothing is replaced.
    FAddOnly = failedRows;
    // The label tells whether the load will replace existing data or only add to it.
    FLBLoadWay->setText(ImpLoadWayText(mode, FAddOnly));
    FLBLoadWay->setVisible(true);
}

void TImportForm::SendReceipts() {
    const QString path = ImpOpenFileName(
        this, QStringLiteral("Zip-архивы с квитанциями (*.zip)|*.zip|Все файлы|*"), QStringLiteral("zip"));
    if (path.isEmpty())
        return;
    // The archive is chosen before this check, and nothing goes to the portal without the user's
    // confirmation.
    if (!FSession.uploadReceipts) {
        MsgError(QStringLiteral("Передача архивов квитанций на портал в этой версии программы недоступна"));
        return;
    }
    if (!MsgConfirm(ReceiptsQuestion(path, FSession.orgName ? FSession.orgName() : QString(), OrgINN())))
        return;
    // Receipts never enter the grid; only the transfer's result is shown.
    ShowTransferResult(FSession.uploadReceipts(path));
}

void TImportForm::OpenNorvexWorks() {
    // An organization without buildings has no works to read (and an empty list is no query).
    QHash<QString, QString> codes;
    // codes receives the code of each building GUID, which column 0 shows later.
    const QStringList guids = ServedBuildingGuids(OrgINN(), &codes);
    if (guids.isEmpty()) {
        MsgError(QStringLiteral("Организация не обслуживает ни одного дома: загружать нечего"));
        return;
    }
    // The connection lives for the reading only; it is closed on every way out.
    TNorvexConnection connection;
    if (!ConnectNorvex(connection, this))
        return;
    // The month proposed is that of the date 27 days back. On day 10 this is the previous month,
    // and from day 28 of a month it is the current one.
    QDateTime month(QDate::currentDate().addDays(-27), QTime(0, 0));
    if (!AskMonth(month))
        return;
    FDate = month.date();
    const QList<TImpRec> rows = ReadNorvexWorks(connection, guids, FDate);
    // The connection is closed before the grid is filled, which needs no connection.
    connection.Close();
    FLBNote->setText(QStringLiteral("Отчетный месяц: ") + LocaleMonthText(FDate) +
                     Format(QStringLiteral(", найдено записей в базе: %d"), {int(rows.size())}));
    // FBuildCodes is set before ShowRows, so the new grid shows codes from its first paint.
    FBuildCodes = codes;
    ShowRows(ImpModeColumns(imNorvexWorks), rows);
    if (rows.isEmpty()) {
        const QString org = FSession.orgName && !FSession.orgName().isEmpty()
                                ? FSession.orgName() + QStringLiteral(" (ИНН ") + OrgINN() + u')'
                                : QStringLiteral("ИНН ") + OrgINN();
        MsgInfo(Format(QStringLiteral("В базе диспетчерской службы Norvex нет выполненных работ за %s\r\n"
                                      "по домам организации %s."),
                       {LocaleMonthText(FDate), org}));
    }
}

void TImportForm::actStopExecute() {
    if (!FLoading || FStopRequested)
        return;
    // The load itself ends after the next row the loader finishes, when afterRow returns false.
    if (MsgConfirm(QStringLiteral("Остановить загрузку?")))
        FStopRequested = true;
}

void TImportForm::actExecExecute(bool dryRun) {
    if (FLoading)
        return;
    TreeModel* model = FVST1->Model();
    // Records and nodes are gathered as pointers in tree order. They stay valid because opening
    // another file is refused while FLoading is set.
    std::vector<TImpRec*> rows;
    std::vector<TreeNode*> nodes;
    for (TreeNode* n = model->GetFirst(); n; n = model->GetNext(n)) {
        rows.push_back(&n->Rec<TImpRec>());
        nodes.push_back(n);
    }
    if (rows.empty())
        return;
    TImpLoader loader(Connection(), FImpMode, FDate, OrgINN());
    // Rows from a saved failed-rows file are added to existing data; any other file replaces it.
    loader.replace = !FAddOnly;
    if (!dryRun) {
        // Only a real load asks this question, since a dry run undoes its changes.
        const QString question = loader.ShrinkQuestion(rows);
        if (!question.isEmpty() && !MsgConfirm(question))
            return;
    }

    FErrCnt = 0;
    // From here on, FLoading disables every command except Stop and makes closing the window wait.
    FLoading = true;
    FStopRequested = false;
    FActStop->setEnabled(true);
    if (FSession.progressStart)
        FSession.progressStart(int(rows.size()));

    // The grid, the progress bar and the events are served at most every FPaintInterval ms.
    QElapsedTimer sincePaint;
    sincePaint.start();
    size_t painted = 0;
    int stepped = 0;
    // serve repaints the rows not yet repainted up to upTo and steps the progress bar by the
    // difference: with stepped 40 and upTo 65, it steps 25.
    auto serve = [&](size_t upTo) {
        for (; painted < upTo; ++painted)
            model->InvalidateNode(nodes[painted]);
        if (FSession.progressStep && int(upTo) > stepped)
            FSession.progressStep(int(upTo) - stepped);
        stepped = int(upTo);
    };

    loader.afterRow = [&](int index) {
        emit rowProcessed(index);
        // rowProcessed is emitted for every row, but painting and event handling happen only after
        // FPaintInterval ms. The processEvents call is what lets a Stop click or a close reach the
        // flags.
        if (sincePaint.elapsed() >= FPaintInterval) {
            serve(size_t(index) + 1);
            QCoreApplication::processEvents();
            // The command rules are re-evaluated, so the toolbar follows FStopRequested while the
            // load holds the event loop.
            CommandRules::instance().evaluate();
            sincePaint.restart();
        }
        // Returning false asks the loader to stop after this row.
        return !FStopRequested;
    };

    auto finish = [&] {
        // Every row is repainted: rows painted during the load may have been told anew since (those
        // of a building's transaction that was rolled back).
        model->InvalidateAll();
        // The progress bar is reset rather than stepped to its end.
        if (FSession.progressSet)
            FSession.progressSet(0);
        FLoading = false;
        FStopRequested = false;
        FActStop->setEnabled(false);
    };

    auto summary = [&](const TImpLoadResult& result) {
        FErrCnt = result.errCnt;
        if (result.HasErrors())
            MsgError(result.SummaryText());
        else
            MsgInfo(result.SummaryText());
        // The close is queued, so it runs after actExecExecute has returned and FLoading has been
        // cleared.
        if (FCloseAfterLoad)
            QTimer::singleShot(0, this, [this] { CloseWindow(); });
    };
    // If the loader throws, finish and summary still run before the error goes on, so the window
    // leaves the loading state.
    try {
        loader.Load(rows, dryRun);
    } catch (...) {
        // The summary of the rows done so far, then the error.
        finish();
        summary(loader.Result());
        throw;
    }
    finish();
    summary(loader.Result());
}

bool TImportForm::ConfirmClose() {
    if (!FLoading)
        return true;
    // While a load runs the window stays open, and the user is told how to end the load.
    MsgError(QStringLiteral("Идет загрузка данных. Дождитесь ее окончания или остановите ее."));
    return false;
}

void TImportForm::closeEvent(QCloseEvent* event) {
    // A close that arrives during a load is ignored, but it stops the load and has the window
    // close once the load has ended.
    if (FLoading) {
        // The rows of the running load stay until it has ended.
        FStopRequested = true;
        FCloseAfterLoad = true;
        event->ignore();
        return;
    }
    TMDIChildForm::closeEvent(event);
}
