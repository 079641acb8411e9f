// Export of a large grid (ROWS rows of 14 columns, default 100,000) to a workbook and to a text
// file: prints the time of each and the longest stretch in which the program processed no events
// (measured by a 10 ms timer that runs during the export). Goal: at most 100 ms without events.
#include "VSTExport.h"
#include "VSTUtils.h"
#include "VSTree.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

struct Gaps {
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    void Tick() {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    }
};

template <class F> void Measure(const char* name, F run) {
    Gaps gaps;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&gaps] { gaps.Tick(); });
    gaps.clock.start();
    timer.start();
    QElapsedTimer t;
    t.start();
    run();
    const qint64 ms = t.elapsed();
    gaps.Tick();
    std::printf("%-10s %7lld ms, longest stretch without events %lld ms\n", name, static_cast<long long>(ms),
                static_cast<long long>(gaps.longest));
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(1, atoi(argv[1])) : 100000;
    TVSTree tree;
    for (int c = 0; c < 14; ++c)
        AddVSTColumn(&tree, 90, QStringLiteral("Колонка %1").arg(c), 7, VSTColumnOptions, Qt::AlignLeft);
    tree.Model()->OnGetText = [](const TreeNode& n, int c) {
        return c % 2 ? QStringLiteral("Текст %1/%2").arg(n.Index()).arg(c)
                     : QString::number(n.Index() * 14 + c);
    };
    tree.Model()->BeginUpdate();
    for (int i = 0; i < rows; ++i)
        tree.Model()->AddChild(nullptr, i);
    tree.Model()->EndUpdate();
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("export.xlsx"));
    const QString txt = dir.filePath(QStringLiteral("export.txt"));
    std::printf("%d rows x 14 columns\n", rows);
    Measure("xlsx", [&] { ExportGridToXlsx(&tree, xlsx); });
    Measure("text", [&] { VSTExportToText(&tree, txt); });
    std::printf("sizes: xlsx %lld bytes, text %lld bytes\n", static_cast<long long>(QFile(xlsx).size()),
                static_cast<long long>(QFile(txt).size()));
    return 0;
}
