/*
 * Builds a frameless dialog with a white background that shows the logo, the title in bold, the
 * product version from TVersionInfo, a link to the portal's home page and an Ok button that
 * accepts it. Every widget and layout is created in the constructor with the dialog as parent, so
 * the dialog owns them. The layout puts logo and title on one row, then the version, the link, a
 * gray rule, and the button pushed to the right.
 */
#include "AboutBox.h"

#include "AppLogo.h"
#include "PortalSettings.h"
#include "VersionInfo.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

// The frameless flag removes the title bar and close box, so the dialog closes through the Ok
// button or through QDialog's own Esc handling.
TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("О программе"));
    // Without auto-fill, the white Window colour set below would not be painted, and the
    // application's light-blue window colour would show through.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("imgLogo"));
    logo->setFixedSize(48, 48);
    logo->setPixmap(AppLogo());

    auto* title = new QLabel(QStringLiteral("Domarix"), this);
    title->setObjectName(QStringLiteral("lbTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 4);
    title->setFont(bold);

    TVersionInfo info;
    auto* version = new QLabel(QStringLiteral("Версия: ") + info.ProductVersion(), this);
    version->setObjectName(QStringLiteral("lbVersion"));
    version->setAlignment(Qt::AlignRight);

    // The link text is only the address's host, without scheme or path, while the href keeps the
    // whole address. Both are HTML-escaped because the label renders them as rich text.
    const QUrl home(PortalAddress());
    auto* site = new QLabel(QStringLiteral("сайт проекта: <a href=\"%1\">%2</a>")
                                .arg(home.toString().toHtmlEscaped(), home.host().toHtmlEscaped()),
                            this);
    site->setObjectName(QStringLiteral("lbSite"));
    // A click opens the link in the system browser; without this the label would only emit
    // linkActivated.
    site->setOpenExternalLinks(true);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: gray"));

    auto* ok = new QPushButton(QStringLiteral("&Ok"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* head = new QHBoxLayout;
    head->addWidget(logo);
    head->addWidget(title, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(version);
    layout->addWidget(site);
    layout->addWidget(line);
    layout->addLayout(buttons);
}
