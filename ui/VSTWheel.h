#pragma once

class QWheelEvent;
class QWidget;

// Re-sends a wheel event to another widget (the grid under an editor, or the open list of a list
// box), at the same screen position. Returns false when there is no target.
bool ForwardWheelEvent(const QWheelEvent* event, QWidget* target);
