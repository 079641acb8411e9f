/*
 * Runs a text-file import without a window. It checks that the mode has a file format, dates the
 * file by its name, reads its rows and hands pointers to them to a TImpLoader. Each early failure
 * returns with only the error set. A load error is caught, and the partial result is kept.
 */
#include "ImportRun.h"

#include "Errors.h"
#include "ImportFile.h"
#include "ImportFormats.h"

#include <QFileInfo>

TImportRun RunImportFile(TDM& dm, TImpMode mode, const QString& path, const QString& orgINN, bool dryRun) {
    TImportRun run;
    const TImpFileFormat* format = ImpFileFormat(mode);
    if (!format) {
        run.error = QStringLiteral("Этот режим загрузки не читает текстовых файлов");
        return run;
    }
    const TImpFileDate date = ImpFileDate(path);
    if (!date.date.isValid()) {
        run.error = date.ErrorText();
        return run;
    }
    if (!ReadImpFile(path, format->FieldCount(), run.rows, &run.addOnly)) {
        run.error = QStringLiteral("Ошибка доступа к файлу ") + QFileInfo(path).absoluteFilePath();
        return run;
    }
    // The loader marks the rows through these pointers into run.rows, so that list must not grow
    // or shrink before the load ends.
    std::vector<TImpRec*> rows;
    rows.reserve(size_t(run.rows.size()));
    for (TImpRec& rec : run.rows)
        rows.push_back(&rec);
    TImpLoader loader(dm, mode, date.date, orgINN);
    // Saved failed rows complete an earlier load: they are added, nothing is replaced.
    loader.replace = !run.addOnly;
    try {
        loader.Load(rows, dryRun);
    } catch (const EDomarixError& e) {
        run.error = e.message();
    }
    // This is also read after a caught error, so the counts show how far the load got.
    run.result = loader.Result();
    return run;
}
