/*
 * Builds a dialog on the stack, runs it in a nested event loop and hands the typed line back
 * through a reference, converting between system text and Qt strings on the way in and out.
 */
#include "PasswordBox.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "Dialogs.h"
#include "Forms.h"
#include "SystemText.h"

namespace vcl {

bool PasswordBox(const std::string& caption, const std::string& message, const std::string& warning,
                 const std::string& prompt, std::string& password, const TForm* over) {
  // Emptied first, so a cancelled box leaves nothing of what the caller passed in.
  password.clear();
  QDialog box;
  box.setWindowTitle(FromSystemText(caption));
  box.setWindowModality(Qt::ApplicationModal);

  // Created without a parent; adding the widgets to the box's layout gives them to the box, which
  // deletes them.
  auto* text = new QLabel(FromSystemText(message));
  auto* edit = new QLineEdit;
  // Password mode also keeps the text off the clipboard and out of the undo history.
  edit->setEchoMode(QLineEdit::Password);
  auto* label = new QLabel(FromSystemText(prompt));
  label->setBuddy(edit);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  // Enter presses OK wherever the focus is; Escape is the dialog's own reject.
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);

  auto* layout = new QGridLayout(&box);
  // Counts the rows used: the prompt and edit share row 1 and the buttons take row 2, or rows 2
  // and 3 with a warning.
  int row = 0;
  layout->addWidget(text, row++, 0, 1, 2);
  if (!warning.empty()) layout->addWidget(new QLabel(FromSystemText(warning)), row++, 0, 1, 2);
  layout->addWidget(label, row, 0);
  layout->addWidget(edit, row++, 1);
  layout->addWidget(buttons, row, 0, 1, 2);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  edit->setMinimumWidth(160);
  edit->setFocus();

  QWidget* owner = over != nullptr ? over->Widget() : nullptr;
  PrepareBox(box, owner);
  PlaceBox(box, owner);
  const bool accepted = box.exec() == QDialog::Accepted;
  if (accepted) password = ToSystemText(edit->text());
  edit->clear();
  return accepted;
}

}  // namespace vcl
