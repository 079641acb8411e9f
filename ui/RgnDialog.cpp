/*
 * Builds and runs the balloon message dialog. BuildContent measures the text and buttons, passes
 * the sizes to LayoutRgnDialog, and creates the icon, text and buttons at the rects it returns.
 * AlignWindow then asks PlaceBalloon for a position and a pointer side. The window shape is
 * rebuilt by BalloonRegion on each resize, show and activation, and paintEvent draws its frame in
 * the kind's colour. Caption widths and the colour for new dialogs are file-level state shared by
 * all dialogs.
 */
#include "RgnDialog.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QWindow>

#include <array>

namespace {

// Only the constructor reads this, so a change affects dialogs created afterwards, not ones
// already shown.
QColor s_newDialogColour(0xDC, 0xFF, 0xD7);

// The caption widths are measured once per button kind and kept for later dialogs.
std::array<int, 12> s_buttonWidths{};

int CachedButtonWidth(int index, const QFontMetrics& fm) {
    // Zero marks an entry not yet measured; index is a position in MsgDlgButtonTable, 0 to 11.
    if (s_buttonWidths[index] == 0)
        s_buttonWidths[index] =
            MeasureButtonCaption(fm, QString::fromUtf8(MsgDlgButtonTable()[index].caption));
    return s_buttonWidths[index];
}

QStyle::StandardPixmap IconOf(TMsgDlgType kind) {
    switch (kind) {
    case mtError:
        return QStyle::SP_MessageBoxCritical;
    case mtConfirmation:
        return QStyle::SP_MessageBoxQuestion;
    case mtWarning:
        return QStyle::SP_MessageBoxWarning;
    // Information, custom and any other kind get the information icon. Custom has hasIcon false,
    // so BuildContent never shows one for it.
    default:
        return QStyle::SP_MessageBoxInformation;
    }
}

// Shows the message text the way it was measured: word-wrapped with tabs expanded.
class MessageTextLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        painter.drawText(rect(), Qt::TextWordWrap | Qt::TextExpandTabs, text());
    }
};

} // namespace

void SetRgnDialogColour(const QColor& colour) {
    s_newDialogColour = colour;
}

QColor RgnDialogColour() {
    return s_newDialogColour;
}

QRect RgnDialogCentreRect() {
    // The first visible QMainWindow among the top-level widgets wins; its frame geometry includes
    // the title bar.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w) && w->isVisible())
            return w->frameGeometry();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        return screen->geometry();
    return {};
}

TfRgnDialog::TfRgnDialog(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("RgnDialog"));
    setFont(QApplication::font("QMessageBox"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, s_newDialogColour);
    setPalette(pal);
    setAutoFillBackground(true);
    // The opacity is 230/255, about 90%.
    setWindowOpacity(230.0 / 255.0);
}

void TfRgnDialog::BuildContent(const QString& text, TMsgDlgType kind, TMsgDlgButtons buttons) {
    FDlgType = kind;
    const QFontMetrics fm(font());
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Text wraps at half the screen width: 1024 / 2 = 512 when no screen is known.
    const int maxTextWidth = (screen ? screen->geometry().width() : 1024) / 2;
    // A text taller than two thirds of the screen scrolls, so that the dialog and its buttons stay on
    // the screen.
    const int maxTextHeight = (screen ? screen->availableGeometry().height() : 768) * 2 / 3;

    RgnDialogLayoutInput in;
    in.metrics = MeasureDialogFont(fm);
    const QSize fullText = MeasureMessageText(fm, text, maxTextWidth);
    const int scrollBarExtent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // Further down, any difference between this fitted size and fullText is what selects the
    // scrolling layout.
    in.textSize = FitMessageText(fullText, QSize(maxTextWidth, maxTextHeight), scrollBarExtent);
    in.hasIcon = MsgDlgLook(kind).hasIcon;
    QList<int> shown;
    // Buttons are collected in table order, so a set always shows in enum order. shown keeps table
    // indices, and only the widest caption is passed to the layout.
    for (int i = 0; i < 12; ++i)
        if (buttons.testFlag(MsgDlgButtonTable()[i].button)) {
            shown.append(i);
            in.widestButtonCaption = std::max(in.widestButtonCaption, CachedButtonWidth(i, fm));
        }
    in.buttonCount = int(shown.size());
    const RgnDialogLayout layout = LayoutRgnDialog(in);
    // The client size excludes any pointer; SetTrianglePosition adds the pointer's height later.
    resize(layout.clientSize);

    if (in.hasIcon) {
        auto* image = new QLabel(this);
        image->setObjectName(QStringLiteral("Image"));
        image->setPixmap(style()->standardIcon(IconOf(kind), nullptr, this).pixmap(32, 32));
        image->setGeometry(layout.iconRect);
    }
    FMessageText = new MessageTextLabel(NormalizeMessageText(text), this);
    FMessageText->setObjectName(QStringLiteral("Message"));
    // A text that fits sits directly in its rect. Otherwise the label keeps its full size inside a
    // frameless scroll area, and the scroll area's viewport does not fill over the dialog's
    // colour.
    if (in.textSize == fullText) {
        FMessageText->setGeometry(layout.textRect);
    } else {
        auto* scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("MessageScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->viewport()->setAutoFillBackground(false);
        FMessageText->resize(fullText);
        scroll->setWidget(FMessageText);
        scroll->setGeometry(layout.textRect);
    }

    const int enterButton = MsgDlgEnterButton(buttons);
    const int escapeButton = MsgDlgEscapeButton(buttons);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const TMsgDlgButtonInfo& info = MsgDlgButtonTable()[shown[i]];
        auto* button = new QPushButton(QString::fromUtf8(info.caption), this);
        button->setObjectName(QString::fromLatin1(info.name));
        // buttonRects is indexed by position among the shown buttons, not by table index.
        button->setGeometry(layout.buttonRects[i]);
        const TModalResult result = info.result;
        // Help and Close have mrNone, so they get no handler and clicking them does not close the
        // dialog.
        if (result != mrNone)
            connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
        if (info.button == enterButton) {
            button->setDefault(true);
            button->setFocus();
        }
        // keyPressEvent clicks this button on Escape. When the set has no Cancel, No or OK, it
        // stays null and Escape goes to QDialog, which calls reject.
        if (info.button == escapeButton)
            FEscapeButton = button;
        FButtons.append(button);
    }
}

void TfRgnDialog::SetCursorOffsets(int xOffset, int yOffset) {
    FXCursorOffset = xOffset;
    FYCursorOffset = yOffset;
}

void TfRgnDialog::SetTrianglePosition(TTrianglePosition position) {
    if (position == FTrianglePosition)
        return;
    // Using the difference between the old and the new pointer keeps the change relative. For
    // example, going from tpTopLeft to tpNone moves the children up by the pointer height and
    // shrinks the window by the same amount.
    const int shift = PointerChildShift(position) - PointerChildShift(FTrianglePosition);
    const int growth = PointerGrowth(position) - PointerGrowth(FTrianglePosition);
    FTrianglePosition = position;
    // Only child widgets move; isWindow skips children that are top-level windows.
    for (QObject* child : children())
        if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow())
            w->move(w->pos() + QPoint(0, shift));
    resize(width(), height() + growth);
    UpdateRegion();
}

void TfRgnDialog::AlignWindow(QWidget* AEditorControl) {
    std::optional<BalloonAnchor> anchor;
    if (AEditorControl) {
        const QScreen* screen = AEditorControl->screen();
        anchor = BalloonAnchor{QRect(AEditorControl->mapToGlobal(QPoint(0, 0)), AEditorControl->size()),
                               screen ? screen->geometry() : QRect(),
                               style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this)};
    }
    // The pointer's height is taken off, so PlaceBalloon gets the same body size however the
    // dialog was aligned before.
    const QSize body(width(), height() - PointerGrowth(FTrianglePosition));
    const BalloonPlacement placement =
        PlaceBalloon(body, anchor, RgnDialogCentreRect(), FXCursorOffset, FYCursorOffset);
    SetTrianglePosition(placement.pointer);
    move(placement.geometry.topLeft());
    // SetTrianglePosition returns early when the pointer does not change, so the region is rebuilt
    // here after the move in every case.
    UpdateRegion();
}

void TfRgnDialog::UpdateRegion() {
    FRegion = BalloonRegion(size(), FTrianglePosition);
    // The mask clips drawing and mouse input to the balloon shape; FRegion is kept for the frame
    // that paintEvent draws.
    setMask(FRegion);
    update();
}

void TfRgnDialog::reject() {
    // The dialog ends with mrCancel (2), not QDialog's Rejected (0, the same value as mrNone), so
    // callers see a Cancel answer.
    done(mrCancel);
}

void TfRgnDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor frame = QColor::fromRgb(MsgDlgLook(FDlgType).frame);
    // Only the frame strips from RegionFrame are painted here; autoFillBackground paints the
    // background.
    for (const QRect& r : RegionFrame(FRegion))
        painter.fillRect(r, frame);
}

void TfRgnDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    UpdateRegion();
}

void TfRgnDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    UpdateRegion();
}

void TfRgnDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Only gaining activation reapplies the shape; losing it changes nothing.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        UpdateRegion();
}

void TfRgnDialog::keyPressEvent(QKeyEvent* event) {
    // Only a bare Escape is handled here. With modifiers, or without an escape button, QDialog's
    // own handling applies.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && FEscapeButton) {
        FEscapeButton->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfRgnDialog::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QDialog::mousePressEvent(event);
        return;
    }
    // The platform's system move is tried first. Where it is not available, the window is moved by
    // hand in mouseMoveEvent.
    if (windowHandle() && windowHandle()->startSystemMove())
        return;
    FDragging = true;
    // Keeps the cursor's offset from the window's top-left, so the point that was grabbed stays
    // under the cursor.
    FDragOffset = event->globalPosition().toPoint() - pos();
}

void TfRgnDialog::mouseMoveEvent(QMouseEvent* event) {
    if (FDragging && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - FDragOffset);
    else
        QDialog::mouseMoveEvent(event);
}

void TfRgnDialog::mouseReleaseEvent(QMouseEvent* event) {
    // Any button release ends a manual drag.
    FDragging = false;
    QDialog::mouseReleaseEvent(event);
}
