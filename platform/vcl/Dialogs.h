// The message dialog.
#pragma once

#include <QString>
#include <string>

class QDialog;
class QWidget;

namespace vcl {

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation };
enum TMsgDlgBtnFlag : unsigned { mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8 };
using TMsgDlgButtons = unsigned;
enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

// A modal box, centred on the screen, titled after its type ("Warning", "Error",
// "Information", "Confirm") with the type's icon; the program's other windows take no input
// while it is open. The first button is the default; OK or Cancel (when present) is the
// cancel button, so Enter and Esc press it. Returns the pressed button's result.
int MessageDlg(const std::string& message, TMsgDlgType type, TMsgDlgButtons buttons,
               int helpContext);

// Makes `box` a box of the framework before it is shown: a dialog of `owner` (transient for
// it; a box with no owner is one of the application), whose window offers only closing (no
// minimise, no maximise), with text buttons that carry no icon, as the classic boxes have.
void PrepareBox(QDialog& box, QWidget* owner);
// The window a box belongs to: the active window, else the main form while it is shown;
// none before any window of the program shows.
QWidget* BoxOwner();

// Sizes and places a modal box of the framework (a QMessageBox or another dialog) as the
// classic message box is, before it is shown: at least as wide as its title needs in a usual
// title bar (the title's text, an icon and three buttons), and centred by its outer frame,
// title bar included, over `over`'s frame when that window is shown, else on the primary
// screen.
void PlaceBox(QWidget& box, const QWidget* over = nullptr);

// The least width of a box titled `title`: the title in a bold title-bar font plus room for
// the title bar's icon and its three buttons.
int MinimumBoxWidth(const QString& title);

}  // namespace vcl
