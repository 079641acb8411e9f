#pragma once

#include "BulkFill.h"

#include <QDialog>
#include <QSet>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class TVSTree;
class TreeNode;

// The dialog of "Применить к домам…" and "Перенести из прошлого года", the same for every register:
//  1. the buildings of the served stock, filtered by street and, with "только без значений", to
//     those that store nothing of the register; the buildings given first are checked;
//  2. the preview: per building what will be written, per row the value stored and the new one,
//     rows that keep their value marked; "Выполнить" runs it;
//  3. the report: per building done, unchanged, refused with the server's reason, not run; a
//     progress bar with "Отмена" while it runs (the building being written is finished first);
//     "Отменить выполненное" takes the run back.
// The preview and the report export like every grid. The dialog works for the organization and
// year it was opened with.
class TBulkFillDlg : public QDialog {
    Q_OBJECT
public:
    struct TSetup {
        const TStoredRows* rows = nullptr;
        TBulkMode mode = TBulkMode::Apply;
        QString orgInn;
        int year = 0;
        QString title;
        // The source rows of applying: all of the building shown, and those selected in its grid.
        std::vector<TStoredRow> allRows;
        std::vector<TStoredRow> selectedRows;
        // The building the values come from (left out of the list), and the buildings checked first.
        QString sourceGuid;
        QStringList checked;

        // Applying from the grid of the building `sourceGuid`: `row` tells a grid row's stored row
        // (none for a group); the buildings the readiness window selected are checked.
        static TSetup Apply(const TStoredRows& rows, const QString& orgInn, int year, const QString& title,
                            const QString& sourceGuid, const TVSTree* grid,
                            const std::function<std::optional<TStoredRow>(const TreeNode&)>& row);
        // Carrying forward into `year`, with the buildings `checked` checked.
        static TSetup CarryForward(const TStoredRows& rows, const QString& orgInn, int year,
                                   const QString& title, const QStringList& checked);
    };

    explicit TBulkFillDlg(TSetup setup, QWidget* parent = nullptr);
    ~TBulkFillDlg() override;

    // Opens the dialog over `owner` and shows it; `onWritten` is called after a run or an undo wrote
    // something. The window's earlier dialog goes; its run, while it can be taken back, goes with the
    // new one ("Отменить прошлое заполнение"): the last run can be undone as long as the window is open.
    static TBulkFillDlg* Open(QWidget* owner, TSetup setup,
                              std::function<void(const QSet<QString>& guids)> onWritten = {});

    // Called after a run or an undo wrote something, with the buildings written.
    std::function<void(const QSet<QString>& guids)> OnWritten;

    // Checks exactly the buildings with those GUIDs (of those listed).
    void CheckBuildings(const QStringList& guids);
    QStringList CheckedBuildings() const;
    // The steps, as their buttons do.
    void ShowPreview();
    void Execute();
    void UndoRun();
    // Takes back the window's earlier run, showing its report.
    void UndoLastRun();
    // Asks the run under way to stop after the building being written.
    void CancelRun() { FCancel = true; }

    const TBulkPlan& Plan() const { return FPlan; }
    TVSTree* VSTPreview() const { return FPreview; }
    TVSTree* VSTReport() const { return FReport; }
    QListWidget* lbBuilds() const { return FBuilds; }
    QComboBox* edStreet() const { return FStreet; }
    QCheckBox* cbNoValues() const { return FNoValues; }
    QRadioButton* rbSelectedRows() const { return FSelectedRows; }
    QPushButton* btnUndo() const { return FBtnUndo; }
    QPushButton* btnUndoLast() const { return FBtnUndoLast; }

    // Called before each building of a run (index, count); a test cancels from here.
    std::function<void(int index, int count)> OnBuilding;

    // Not while a run is under way: it stops with "Отмена" first.
    void reject() override;

private:
    void ApplyFilter();
    void FillTree(TVSTree* tree);
    TVSTree* MakeTree(const char* name);
    QWidget* ExportButtons(TVSTree* tree, const QString& what);
    bool Progress(int index, int count);

    TSetup FSetup;
    std::vector<TBuildRec> FStock;
    QSet<QString> FWithValues;
    TBulkPlan FPlan;
    std::optional<TBulkPlan> FLastRun;
    bool FCancel = false;
    bool FRunning = false;

    QStackedWidget* FPages;
    QComboBox* FStreet;
    QCheckBox* FNoValues;
    QListWidget* FBuilds;
    QRadioButton* FAllRows = nullptr;
    QRadioButton* FSelectedRows = nullptr;
    TVSTree* FPreview;
    TVSTree* FReport;
    QLabel* FPreviewCaption;
    QLabel* FReportCaption;
    QProgressBar* FProgress;
    QPushButton* FBtnCancelRun;
    QPushButton* FBtnUndo;
    QPushButton* FBtnClose;
    QPushButton* FBtnUndoLast;
};
