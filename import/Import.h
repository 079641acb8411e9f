#pragma once

#include "ImpRec.h"
#include "MDIChild.h"
#include "TransferResult.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class TDM;
class QLabel;
class QVBoxLayout;
class TVSTree;
struct TImpColumn;

// What the import window takes from the main window: the current organization and the progress bar.
struct TImportSession {
    std::function<QString()> orgINN;
    std::function<QString()> orgName; // may be empty: the INN names the organization then
    std::function<void(int maximum)> progressStart;
    std::function<void(int amount)> progressStep;
    std::function<void(int value)> progressSet;
    // Sends a receipts archive to the portal, showing the progress, and returns the outcome, which
    // the window tells the user; empty when the program has no portal transfer.
    std::function<TTransferResult(const QString& path)> uploadReceipts;
};

// The import window: "Открыть" asks for a mode and reads its input into the grid (a billing text
// file, the works of a month from the Norvex database) or sends a receipts archive to the portal;
// "Загрузить" loads the rows through the portal's procedures, marking each row loaded or failed,
// and ends with a summary; "Проверить" does the same inside a transaction that is rolled back;
// "Стоп" ends a load after the row in progress; "Сохранить ошибки" writes the rows that failed to a
// file in the input's format, to be fixed and loaded again. Such a file is told by a first line
// only this program writes and is loaded adding its rows; under the note the window tells how the
// file read will be loaded.
//
// Loads and dry runs run on a connection of the window's own (opened with the first load, closed
// with the window), so that statements of other windows during a load can neither join its
// transaction nor end it. The window works for the organization current when it was opened.
//
// During a load the window stays responsive: the grid, the progress bar and pending events are
// served at most every FPaintInterval ms. Opening and loading wait until the load ends; closing the
// window stops the load and closes it afterwards.
class TImportForm : public TMDIChildForm {
    Q_OBJECT
public:
    explicit TImportForm(TImportSession session, QWidget* parent = nullptr);
    ~TImportForm() override;

    QAction* actOpen() const { return FActOpen; }
    QAction* actExec() const { return FActExec; }
    QAction* actDryRun() const { return FActDryRun; }
    QAction* actStop() const { return FActStop; }
    QAction* actSaveFailed() const { return FActSaveFailed; }
    QAction* actClose() const { return FActClose; }
    QLabel* LBNote() const { return FLBNote; }
    // Under the note: how the file read will be loaded (replacing or adding).
    QLabel* LBLoadWay() const { return FLBLoadWay; }
    TVSTree* VST1() const { return FVST1; }
    bool Loading() const { return FLoading; }
    // A running load keeps the window (and its organization) until it has ended.
    bool ConfirmClose() override;

    TImpMode FImpMode = imNone;
    QDate FDate;
    int FErrCnt = 0;
    // Longest time between two repaints of a running load.
    int FPaintInterval = 50;

    // Replaces the grid by the columns and rows given (the rows' states as they are).
    void ShowRows(const QList<TImpColumn>& columns, QList<TImpRec> rows);
    QString OrgINN() const;

signals:
    // A row of a running load was processed (index in the grid).
    void rowProcessed(int index);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void actOpenExecute();
    void actExecExecute(bool dryRun);
    void actStopExecute();
    void actSaveFailedExecute();
    void OpenTextFile(TImpMode mode);
    void SendReceipts();
    void OpenNorvexWorks();
    void NewGrid(const QList<TImpColumn>& columns);
    // The import's own connection, opened beside the program's when first needed.
    TDM& Connection();

    TImportSession FSession;
    QString FOrgINN;
    std::unique_ptr<TDM> FConnection;
    QVBoxLayout* FLayout = nullptr;
    QLabel* FLBNote = nullptr;
    QLabel* FLBLoadWay = nullptr;
    TVSTree* FVST1 = nullptr;
    QAction* FActOpen = nullptr;
    QAction* FActExec = nullptr;
    QAction* FActDryRun = nullptr;
    QAction* FActStop = nullptr;
    QAction* FActSaveFailed = nullptr;
    QAction* FActClose = nullptr;
    // The text file the grid was read from (empty for the other modes).
    QString FFileName;
    QHash<QString, QString> FBuildCodes; // the works' building codes by GUID
    QSet<int> FCompactDates;             // columns of YYYYMMDD dates
    // The grid holds saved failed rows: the load adds them and replaces nothing.
    bool FAddOnly = false;
    bool FLoading = false;
    bool FStopRequested = false;
    bool FCloseAfterLoad = false;
};
