#pragma once

class QWidget;

namespace zappomat {

// Makes a dialog that Qt does not make modal known to the desktop as the
// modal dialog of the window it belongs to, where the display system has
// a word for it that Qt does not already say: on X11 the modal state
// besides the transient-for hint. On Wayland Qt gives the dialog its
// parent itself. Call it before the dialog is first shown.
void MarkModalDialog(QWidget &dialog);

} // namespace zappomat
