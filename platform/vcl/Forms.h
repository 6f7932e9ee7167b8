// Forms (top-level windows built from a form description) and the application object.
#pragma once

#include <QIcon>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Controls.h"
#include "Published.h"

class QApplication;

namespace vcl {

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TBorderIconFlag : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };
using TBorderIcons = unsigned;
// poDesigned keeps Left and Top as the description gives them.
enum TPosition { poDesigned, poScreenCenter };

// A top-level window. A subclass names its description in the constructor and publishes its
// component fields and handlers in Publish; TApplication::CreateForm then reads the
// description (creating the components, setting their properties, binding their events)
// and runs OnCreate.
//
// Left, Top, Width and Height are the window's outer frame; ClientWidth and ClientHeight
// the area inside it.
class TForm : public TWinControl {
 public:
  // `descriptionResource` is the path of the embedded form description, for instance
  // ":/resources/Unit1.dfm".
  TForm(TComponent* owner, std::string descriptionResource);
  // Free hides the window and runs OnDestroy (BeforeDestruction); then the destructor frees
  // the components, then the window.
  void BeforeDestruction() override;
  ~TForm() override;

  TFormBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TFormBorderStyle style);
  TBorderIcons BorderIcons() const { return borderIcons_; }
  void SetBorderIcons(TBorderIcons icons);
  void SetClientWidth(int width);
  void SetClientHeight(int height);
  TPosition Position() const { return position_; }
  const QIcon& Icon() const { return icon_; }
  void SetIcon(const QIcon& icon);

  // Shows the window modeless; a window that is visible already is left as it is (neither
  // raised nor activated), except that a minimised one is restored.
  void Show();
  void Hide();
  void SetVisible(bool visible) override;
  // Asks to close: the main form ends the message loop; any other form hides.
  void Close();

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;

  bool SetProperty(std::string_view name, const TPropertyValue& value) override;
  bool BindEvent(std::string_view name, const std::any& handler) override;

 protected:
  // Publishes the form's component fields and event handlers for its description.
  virtual void Publish(TPublishedSection& published) = 0;
  void TextChanged() override;

 private:
  friend class TApplication;
  class WindowWidget;

  // Reads the description, then runs OnCreate.
  void Create();
  void ApplyWindowFlags();
  void UpdateWindowTitle();
  void FitFrame();

  std::string descriptionResource_;
  TFormBorderStyle borderStyle_ = bsSizeable;
  TBorderIcons borderIcons_ = biSystemMenu | biMinimize | biMaximize;
  TPosition position_ = poDesigned;
  QIcon icon_;
  int designedWidth_ = -1;
  int designedHeight_ = -1;
  bool destroying_ = false;
};

// The application object. One exists per process, as `Application`.
class TApplication : public TComponent {
 public:
  TApplication();
  ~TApplication() override;

  // Starts the toolkit. The title defaults to the executable's file name up to its first
  // full stop, first letter upper case, the rest lower case; the icon to the embedded
  // MAINICON. Without a session bus named in the environment the toolkit is told that there
  // is none (SessionBus.h).
  void Initialize(int& argc, char** argv);

  // Creates a form owned by the application. `reference` is set before the form reads its
  // description and runs OnCreate; the first form created is the main form. An error that
  // OnCreate does not handle is shown in the error box and the creation completes.
  template <class Form>
  void CreateForm(Form*& reference) {
    auto* form = new Form(this);
    reference = form;
    AddForm(form);
    form->Create();
  }

  // Shows the main form and runs the message loop until the main form closes or
  // Terminate is called.
  void Run();
  // Ends the message loop.
  void Terminate();
  bool Terminated() const { return terminated_; }
  // Handles every message waiting in the queue, then returns. Called again within 1 ms,
  // it returns at once: what arrived meanwhile waits for the next call (Forms.cpp tells why).
  void ProcessMessages();
  // For a long step that takes no input (one file of an installation): answers the window
  // manager (its pings) and repaints what was uncovered, handling no input; clicks and keys
  // wait, in their order, for the next ProcessMessages. Called again within 50 ms, it
  // returns at once.
  void KeepResponding();

  TForm* MainForm() const { return mainForm_; }
  const std::string& Title() const { return title_; }
  void SetTitle(std::string title);
  const QIcon& Icon() const { return icon_; }

  // Calls a handler for an event of the toolkit; a framework exception it raises is shown
  // in the error box and the program goes on.
  void Dispatch(const std::function<void()>& handler);
  // The error box for an exception no handler caught: error icon, the message and a full
  // stop, the application's title, one OK button.
  void ShowException(const std::exception& error);

 private:
  void AddForm(TForm* form);
  friend class TForm;

  std::unique_ptr<QApplication> qtApplication_;
  TForm* mainForm_ = nullptr;
  std::string title_;
  QIcon icon_;
  bool terminated_ = false;
};

extern TApplication* Application;

// The program's orderly end: the application's forms are destroyed, the last created first
// (each hidden, then its OnDestroy), the exit procedures run, the process ends with
// `exitCode`. Called again while the end is in progress (from an OnDestroy), it skips what
// is already under way and ends the process at once.
[[noreturn]] void Halt(int exitCode = 0);
// Registers a procedure for Halt to run after the forms are gone (a unit's finalization);
// they run in reverse order of registration.
void AddExitProc(std::function<void()> procedure);

}  // namespace vcl
