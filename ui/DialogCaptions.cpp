/*
 * Detects whether a window manager draws title bars and, where none does, makes every dialog show
 * its window title as a bold label at the top of its own layout. HasWindowManager decides from the
 * platform name and, on X11, from the root window's _NET_SUPPORTING_WM_CHECK property.
 * ShowDialogCaptionsWithoutWindowManager then installs an application-wide filter that calls
 * ShowCaptionInside on the Show event of each top-level dialog.
 */
#include "DialogCaptions.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QEvent>
#include <QLabel>

#ifdef DOMARIX_HAS_XCB
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <cstdlib>
#endif

namespace {

const char* const CaptionName = "lbDialogCaption";

#ifdef DOMARIX_HAS_XCB
bool X11HasWindowManager() {
    // Without an X11 connection the display counts as having a window manager.
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return true;
    const char name[] = "_NET_SUPPORTING_WM_CHECK";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr);
    if (!atom)
        return true;
    const bool known = atom->atom != XCB_ATOM_NONE;
    const xcb_atom_t check = atom->atom;
    // xcb replies are allocated with malloc, so they are released with free, before any return.
    std::free(atom);
    if (!known)
        return false;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    xcb_get_property_reply_t* property = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, screen->root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
    if (!property)
        return false;
    const bool present = xcb_get_property_value_length(property) > 0;
    std::free(property);
    return present;
}
#endif

class CaptionFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            // isWindow skips dialogs embedded in another widget, and returning false lets the Show
            // event proceed as usual.
            if (auto* dialog = qobject_cast<QDialog*>(watched); dialog && dialog->isWindow())
                ShowCaptionInside(dialog);
        }
        return false;
    }
};

} // namespace

bool HasWindowManager() {
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return false;
#ifdef DOMARIX_HAS_XCB
    if (platform == QLatin1String("xcb")) {
        // The X query runs once, and its answer is kept for the rest of the process.
        static const bool present = X11HasWindowManager();
        return present;
    }
#endif
    return true;
}

void ShowCaptionInside(QDialog* dialog) {
    auto* layout = qobject_cast<QBoxLayout*>(dialog->layout());
    // Looking up the label by its name keeps repeated Show events from adding a second caption.
    if (!layout || dialog->windowTitle().isEmpty() || dialog->findChild<QLabel*>(QLatin1String(CaptionName)))
        return;
    // Frameless windows (the message balloons) draw their own look.
    if (dialog->windowFlags().testFlag(Qt::FramelessWindowHint))
        return;
    auto* caption = new QLabel(dialog->windowTitle(), dialog);
    caption->setObjectName(QLatin1String(CaptionName));
    // Plain text keeps a title that contains markup from being rendered as rich text.
    caption->setTextFormat(Qt::PlainText);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    layout->insertWidget(0, caption);
    // The label follows later title changes.
    QObject::connect(dialog, &QWidget::windowTitleChanged, caption, &QLabel::setText);
}

void ShowDialogCaptionsWithoutWindowManager(QApplication& app) {
    if (HasWindowManager())
        return;
    // The filter is parented to the application and lives as long as it does; with a window
    // manager present nothing is installed.
    app.installEventFilter(new CaptionFilter(&app));
}
