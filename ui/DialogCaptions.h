#pragma once

class QApplication;
class QDialog;

// Where no window manager draws title bars (an X display without one), a dialog's caption would
// not be seen at all: the dialogs then show it themselves, in a bold line above their content.

// Whether the display has a window manager. On X11 one announces itself on the root window
// (_NET_SUPPORTING_WM_CHECK); every other platform has one, except the offscreen one.
bool HasWindowManager();

// Puts the dialog's window title in a bold line at the top of its layout (once; nothing for a
// dialog without a title or a layout).
void ShowCaptionInside(QDialog* dialog);

// Makes every dialog of the application that is shown later show its caption inside when
// HasWindowManager() is false.
void ShowDialogCaptionsWithoutWindowManager(QApplication& app);
