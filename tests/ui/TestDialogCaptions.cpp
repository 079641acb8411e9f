// Dialogs on a display without a window manager (the offscreen platform counts as one) show their
// caption themselves: a bold line above their content, once, following the title; a message
// balloon (frameless) and a dialog without a layout are left as they are.
#include "DialogCaptions.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

class TestDialogCaptions : public QObject {
    Q_OBJECT
private slots:
    void shownDialogsCarryTheirCaption() {
        QVERIFY(!HasWindowManager());
        ShowDialogCaptionsWithoutWindowManager(*qApp);
        QDialog dialog;
        dialog.setWindowTitle(QStringLiteral("Соединение с Norvex"));
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(new QLabel(QStringLiteral("&Сервер"), &dialog));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* caption = qobject_cast<QLabel*>(layout->itemAt(0)->widget());
        QVERIFY(caption);
        QCOMPARE(caption->text(), QStringLiteral("Соединение с Norvex"));
        QVERIFY(caption->font().bold());
        dialog.hide();
        dialog.show(); // shown again: still one caption
        QCOMPARE(dialog.findChildren<QLabel*>(QStringLiteral("lbDialogCaption")).size(), 1);
        dialog.setWindowTitle(QStringLiteral("Другой заголовок"));
        QCOMPARE(caption->text(), QStringLiteral("Другой заголовок"));
    }

    void balloonsAndBareDialogsStayAsTheyAre() {
        QDialog balloon(nullptr, Qt::FramelessWindowHint);
        balloon.setWindowTitle(QStringLiteral("Подтверждение"));
        new QVBoxLayout(&balloon);
        ShowCaptionInside(&balloon);
        QVERIFY(!balloon.findChild<QLabel*>(QStringLiteral("lbDialogCaption")));
        QDialog bare;
        bare.setWindowTitle(QStringLiteral("Без раскладки"));
        ShowCaptionInside(&bare);
        QVERIFY(!bare.findChild<QLabel*>(QStringLiteral("lbDialogCaption")));
    }
};

QTEST_MAIN(TestDialogCaptions)
#include "TestDialogCaptions.moc"
