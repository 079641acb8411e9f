// Domarix: signs the user in at the portal, connects to the portal database and opens the main
// window.
#include "AppLook.h"
#include "CommandDispatcher.h"
#include "ConnectDlg.h"
#include "DataMod.h"
#include "DatabaseSession.h"
#include "DialogCaptions.h"
#include "DomarixApplication.h"
#include "GetOrg.h"
#include "HSDialogs.h"
#include "MainForm.h"
#include "PortalSignIn.h"
#include "QtTranslations.h"
#include "RegisterTable.h"
#include "SQLUtils.h"
#include "SessionParams.h"
#include "VSTEditors.h"

#include <QDir>
#include <QProcess>

int main(int argc, char* argv[]) {
    DomarixApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Velmont"));
    QCoreApplication::setApplicationName(QStringLiteral("Domarix"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Domarix"));
    LoadQtTranslations(app);
    ShowDialogCaptionsWithoutWindowManager(app);
    ApplyAppLook(app);
    SetVSTOrgPicker([](const QString& currentInn, QString& inn, QString& shortName) {
        TOrgRec org;
        org.AOrgINN = currentInn;
        if (!SelectOrg(org))
            return false;
        inn = org.AOrgINN;
        shortName = org.AOrgName;
        return true;
    });
    RegisterWindows();

    TDM dm;
    TDatabaseSession session(dm);
    AppPrm.AAppDir = QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + u'/');

    TSignInEnd end = TSignInEnd::Cancelled;
    const bool completed = RunCommand([&] {
        if (RunConnectDialog())
            end = PortalSignIn(session);
    });
    if (!completed || end != TSignInEnd::Connected)
        return completed ? 0 : 1;

    TMainForm mainForm;
    mainForm.ShowOnScreen();
    const int code = app.exec();
    // "Сменить пользователя": a fresh program signs in, with nothing of this session left (its
    // connection, relay and caches end with this process).
    if (mainForm.ChangeUserRequested())
        QProcess::startDetached(QCoreApplication::applicationFilePath(), app.arguments().mid(1));
    return code;
}
