/*
 * Forwards a wheel event by building a copy positioned in the target's coordinates at the same
 * screen point, then delivering it synchronously with sendEvent.
 */
#include "VSTWheel.h"

#include <QCoreApplication>
#include <QWheelEvent>
#include <QWidget>

bool ForwardWheelEvent(const QWheelEvent* event, QWidget* target) {
    if (!target)
        return false;
    const QPointF global = event->globalPosition();
    QWheelEvent copy(target->mapFromGlobal(global), global, event->pixelDelta(), event->angleDelta(),
                     event->buttons(), event->modifiers(), event->phase(), event->inverted(),
                     event->source());
    QCoreApplication::sendEvent(target, &copy);
    return true;
}
