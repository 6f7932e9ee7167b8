// The password box: a small modal dialog that asks for one secret line.
#pragma once

#include <string>

namespace vcl {

class TForm;

// Shows a modal box titled `caption` with the line `message`, then `warning` on a line of its
// own when it is not empty, the label `prompt` before a masked one-line edit (each character
// shows as a dot), and the buttons OK and Cancel. The edit starts empty. The
// edit has the keyboard focus; Enter presses OK and Escape presses Cancel. The box is
// centred over `over` when that form is shown, else on the screen; while it is open the
// program's other windows take no input.
//
// Returns true when OK was pressed, with the typed text (in the system's 8-bit character
// set) in `password`; false when Cancel was pressed or the box was closed otherwise, with
// `password` empty. The text is not kept anywhere else: the box forgets it before it
// returns, and nothing of it is written out.
bool PasswordBox(const std::string& caption, const std::string& message, const std::string& warning,
                 const std::string& prompt, std::string& password, const TForm* over);

}  // namespace vcl
