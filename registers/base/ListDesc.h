#pragma once

#include "DBActionMode.h"
#include "EditorDesc.h"

#include <functional>

// A list whose rows are added, edited and deleted in an editor dialog (TEditorDesc), each change
// written at once: its rows (a register description with its delete statement), the names of its
// add, edit and delete commands, and, for a list shown per section, the sections beside it (a
// service, a resource) with the rows of each.
struct TNoSection {};

template <class R, class S = TNoSection> struct TListDesc {
    const TRegisterDesc<R>* rows = nullptr;
    const char* insertCommand = nullptr;
    const char* editCommand = nullptr;
    const char* deleteCommand = nullptr;
    // A new record (of the section selected), before the editor opens on it; raises EFieldRefused
    // (no field) when the list takes no new record.
    std::function<R(const TEditTarget&, const S*)> newRecord;
    // "Edit" stays enabled without a row selected (it then does nothing); a double click on a row
    // edits it.
    bool editWithoutRow = false;
    bool editOnDoubleClick = false;
    // A new row comes first (the list is newest first) rather than last.
    bool newRowsFirst = false;
    // Rows below a record that show it (the buildings of a finding): the commands act on the record
    // above them, and they take its values when it changed.
    std::function<bool(const R&)> showsAbove = {};
    std::function<void(R& below, const R& above)> takeAbove = {};

    // --- Sections ---
    // The sections' grid (loaded once, when the window opens); none: the list is shown whole.
    const TRegisterDesc<S>* sections = nullptr;
    // The fixed width of the sections' grid (0: none).
    int sectionsWidth = 0;
    // The label above the rows that names the section shown, and whether it is bold.
    QString labelName = {};
    bool labelBold = false;
    std::function<QString(const S&)> sectionLabel = {};
    // The sections that hold rows (a group of services holds none), and the rows of a section.
    std::function<bool(const S&)> holdsRows = {};
    std::function<bool(const R&, const S&)> inSection = {};
};

// Runs the editor of a list's record on `rec` (see TRecordEditor::Edit).
template <class R>
using TListEditor = std::function<bool(R& rec, TDBActionMode mode, const TEditTarget& target)>;
