#include "Forms.h"

#include <unistd.h>

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QMessageBox>
#include <QScreen>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "Dialogs.h"
#include "FontConfigWarmUp.h"
#include "FormReader.h"
#include "RuntimeDirectoryNotice.h"
#include "ScaleFactor.h"
#include "SessionBus.h"
#include "SysUtils.h"
#include "SystemText.h"
#include "WindowFrame.h"
#include "os/ModuleFileName.h"

namespace vcl {

TApplication* Application = new TApplication;

namespace {

std::vector<std::function<void()>>& ExitProcs() {
  static std::vector<std::function<void()>> procedures;
  return procedures;
}

std::string DefaultTitle() {
  std::string name = std::filesystem::path(os::GetModuleFileName()).filename().string();
  name = name.substr(0, name.find('.'));
  for (std::size_t i = 0; i < name.size(); ++i)
    name[i] = static_cast<char>(i == 0 ? std::toupper(static_cast<unsigned char>(name[i]))
                                       : std::tolower(static_cast<unsigned char>(name[i])));
  return name;
}

}  // namespace

// The window of a form: closing it goes through the form's Close.
class TForm::WindowWidget : public QWidget {
 public:
  WindowWidget() = default;
  TForm* form = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override {
    event->ignore();
    if (form != nullptr && !form->destroying_) Application->Dispatch([this] { form->Close(); });
  }
};

TForm::TForm(TComponent* owner, std::string descriptionResource)
    : TWinControl(owner, new WindowWidget), descriptionResource_(std::move(descriptionResource)) {
  static_cast<WindowWidget*>(Widget())->form = this;
  Widget()->setAttribute(Qt::WA_QuitOnClose, false);
  TWinControl::SetVisible(false);
  ApplyWindowFlags();
  ApplyFont();
}

void TForm::BeforeDestruction() {
  destroying_ = true;
  Hide();
  if (OnDestroy) Application->Dispatch([this] { OnDestroy(this); });
}

TForm::~TForm() {
  destroying_ = true;
  Hide();
  DestroyComponents();
  if (Application != nullptr && Application->mainForm_ == this) Application->mainForm_ = nullptr;
}

void TForm::Create() {
  QFile file(QString::fromStdString(descriptionResource_));
  if (!file.open(QIODevice::ReadOnly))
    throw EReadError("no form description " + descriptionResource_);
  QByteArray text = file.readAll();
  TPublishedSection published;
  Publish(published);
  ReadComponents(*this, published,
                 ParseFormDescription(std::string_view(text.constData(), text.size())));
  UpdateWindowTitle();
  if (OnCreate) Application->Dispatch([this] { OnCreate(this); });
}

void TForm::SetBorderStyle(TFormBorderStyle style) {
  borderStyle_ = style;
  ApplyWindowFlags();
}

void TForm::SetBorderIcons(TBorderIcons icons) {
  borderIcons_ = icons;
  ApplyWindowFlags();
}

void TForm::ApplyWindowFlags() {
  Qt::WindowFlags flags = Qt::Window;
  if (borderStyle_ == bsNone) {
    flags |= Qt::FramelessWindowHint;
  } else {
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (borderIcons_ & biSystemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (borderIcons_ & biMinimize) flags |= Qt::WindowMinimizeButtonHint;
    if (borderIcons_ & biMaximize) flags |= Qt::WindowMaximizeButtonHint;
  }
  bool shown = Widget()->isVisible();
  Widget()->setWindowFlags(flags);
  if (shown) Widget()->show();
}

void TForm::SetClientWidth(int width) { Widget()->resize(width, Widget()->height()); }
void TForm::SetClientHeight(int height) { Widget()->resize(Widget()->width(), height); }

void TForm::SetIcon(const QIcon& icon) {
  icon_ = icon;
  Widget()->setWindowIcon(icon);
}

void TForm::Show() { SetVisible(true); }
void TForm::Hide() { SetVisible(false); }

void TForm::SetVisible(bool visible) {
  // A window manager may minimise a window that offers no minimising; showing it again is
  // then the one way back where no task bar lists it.
  if (visible && Widget()->isMinimized()) {
    Widget()->setWindowState(Widget()->windowState() & ~Qt::WindowMinimized);
    return;
  }
  if (visible == Visible() && visible == Widget()->isVisible()) return;
  if (!visible) {
    TWinControl::SetVisible(false);
    return;
  }
  FitFrame();
  // A window without a sizing border keeps its size; one without any border also stays where
  // the program puts it.
  const bool sizeable = borderStyle_ == bsSizeable || borderStyle_ == bsSizeToolWin;
  if (!sizeable) Widget()->setFixedSize(Widget()->size());
  if (borderStyle_ == bsNone) OfferOnlyClosing(*Widget());
  TWinControl::SetVisible(true);
  // A window system that frames the window as it shows it, and gave no size for the frame
  // before (offscreen): the outer size becomes the designed one now.
  QSize frame = Widget()->frameGeometry().size() - Widget()->size();
  if (!frame.isNull() && designedWidth_ > 0) {
    const QSize client(designedWidth_ - frame.width(), designedHeight_ - frame.height());
    if (!sizeable) Widget()->setFixedSize(client);
    Widget()->resize(client);
  }
  designedWidth_ = -1;
  // Offscreen windows have no stacking order (and its plugin warns of every raise).
  if (QGuiApplication::platformName() != "offscreen") Widget()->raise();
  Widget()->activateWindow();
}

// Before the first showing: the window manager's frame is known in advance, so the outer
// frame takes the designed size and its corner the designed place (or the centre of the work
// area) from the start.
void TForm::FitFrame() {
  QWidget& window = *Widget();
  // Shown again, a window keeps the place and size it had.
  if (window.isVisible() || (designedWidth_ < 0 && position_ != poScreenCenter)) return;
  QPoint corner = window.pos();
  const QMargins frame = FrameMargins(window);
  QSize outer = window.size().grownBy(frame);
  if (designedWidth_ > 0) {
    outer = QSize(designedWidth_, designedHeight_);
    window.resize(outer.shrunkBy(frame));
  }
  if (position_ == poScreenCenter) {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      QRect area = screen->availableGeometry();
      corner = QPoint(area.x() + (area.width() - outer.width()) / 2,
                      area.y() + (area.height() - outer.height()) / 2);
    }
  }
  if (!frame.isNull() || position_ == poScreenCenter) MoveFrameTo(window, corner);
}

void TForm::Close() {
  if (Application->MainForm() == this)
    Application->Terminate();
  else
    Hide();
}

void TForm::TextChanged() { UpdateWindowTitle(); }

void TForm::UpdateWindowTitle() {
  // The main window carries the application's title for the window system, as a task bar
  // button would; other forms show their caption.
  const std::string& title = Application->MainForm() == this ? Application->Title() : Caption();
  Widget()->setWindowTitle(FromSystemText(title));
}

bool TForm::SetProperty(std::string_view name, const TPropertyValue& value) {
  auto integer = [&] { return static_cast<int>(std::get<std::int64_t>(value)); };
  if (name == "BorderStyle") {
    static constexpr std::string_view kStyles[] = {"bsNone",   "bsSingle",     "bsSizeable",
                                                   "bsDialog", "bsToolWindow", "bsSizeToolWin"};
    const std::string& style = std::get<TIdentifier>(value).name;
    auto found = std::find(std::begin(kStyles), std::end(kStyles), style);
    if (found == std::end(kStyles)) throw EReadError("unknown border style " + style);
    SetBorderStyle(static_cast<TFormBorderStyle>(found - std::begin(kStyles)));
  } else if (name == "BorderIcons") {
    TBorderIcons icons = 0;
    for (const std::string& icon : std::get<TIdentifierSet>(value).names) {
      if (icon == "biSystemMenu")
        icons |= biSystemMenu;
      else if (icon == "biMinimize")
        icons |= biMinimize;
      else if (icon == "biMaximize")
        icons |= biMaximize;
      else if (icon == "biHelp")
        icons |= biHelp;
      else
        throw EReadError("unknown border icon " + icon);
    }
    SetBorderIcons(icons);
  } else if (name == "Position") {
    const std::string& position = std::get<TIdentifier>(value).name;
    if (position != "poDesigned" && position != "poScreenCenter")
      throw EReadError("unknown position " + position);
    position_ = position == "poDesigned" ? poDesigned : poScreenCenter;
  } else if (name == "ClientWidth") {
    SetClientWidth(integer());
  } else if (name == "ClientHeight") {
    SetClientHeight(integer());
  } else if (name == "Width" || name == "Height") {
    (name == "Width" ? designedWidth_ : designedHeight_) = integer();
    if (designedHeight_ < 0) designedHeight_ = Height();
    if (designedWidth_ < 0) designedWidth_ = Width();
    return TWinControl::SetProperty(name, value);
  } else if (name == "Icon.ResourceName") {
    SetIcon(LoadResourceIcon(std::get<std::string>(value)));
  } else if (name == "PixelsPerInch") {
    if (integer() != 96) throw EReadError("forms are laid out at 96 pixels per inch");
  } else {
    return TWinControl::SetProperty(name, value);
  }
  return true;
}

bool TForm::BindEvent(std::string_view name, const std::any& handler) {
  if (name == "OnCreate")
    OnCreate = std::any_cast<TNotifyEvent>(handler);
  else if (name == "OnDestroy")
    OnDestroy = std::any_cast<TNotifyEvent>(handler);
  else
    return TWinControl::BindEvent(name, handler);
  return true;
}

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication() {
  DestroyComponents();
  qtApplication_.reset();
}

void TApplication::Initialize(int& argc, char** argv) {
  if (QApplication::instance() == nullptr) {
    BeginFontConfigWarmUp();
    SkipSessionBusAutolaunch();
    HideRuntimeDirectoryNotice();
    UseWholeScaleFactors();
    // Input that KeepResponding held back must come at the next ProcessMessages. Qt's GLib
    // event loop leaves it waiting until further events arrive; Qt's own loop takes it then.
    qputenv("QT_NO_GLIB", "1");
    qtApplication_ = std::make_unique<QApplication>(argc, argv);
  }
  QApplication::setQuitOnLastWindowClosed(false);
  if (title_.empty()) SetTitle(DefaultTitle());
  if (QFile::exists(":/resources/MAINICON")) {
    icon_ = LoadResourceIcon("MAINICON");
    QApplication::setWindowIcon(icon_);
  }
}

void TApplication::AddForm(TForm* form) {
  if (mainForm_ == nullptr) mainForm_ = form;
}

void TApplication::SetTitle(std::string title) {
  title_ = std::move(title);
  if (mainForm_ != nullptr) mainForm_->UpdateWindowTitle();
}

void TApplication::Run() {
  if (terminated_) return;
  if (mainForm_ != nullptr) mainForm_->Show();
  QApplication::exec();
}

void TApplication::Terminate() {
  terminated_ = true;
  QCoreApplication::quit();
}

namespace {

// Handles the events that `flags` let through, unless the last time was less than
// `interval` ago.
void ProcessEventsAtMostEvery(std::chrono::microseconds interval,
                              std::chrono::steady_clock::time_point& last,
                              QEventLoop::ProcessEventsFlags flags) {
  const auto now = std::chrono::steady_clock::now();
  if (now - last < interval) return;
  last = now;
  QCoreApplication::processEvents(flags);
}

}  // namespace

// Asking the window system for input is a system call (2 to 4 us through Qt's event
// dispatcher); a caller that pumps between many short steps, as an installation does twice
// per file, would spend a tenth of its time asking. So it asks at most once a millisecond:
// input waits a millisecond at most (a sixteenth of a display frame), and a step that takes
// longer is followed by a full pump as before. (At 250 us a 10,000-file installation still
// spent a fifth of its window's share here.)
void TApplication::ProcessMessages() {
  static std::chrono::steady_clock::time_point lastPump;
  ProcessEventsAtMostEvery(std::chrono::microseconds(1000), lastPump, QEventLoop::AllEvents);
}

// A desktop takes a window that answers no ping for a few seconds for hung; a twentieth of
// a second keeps the answers and repaints prompt at a negligible cost to the step.
void TApplication::KeepResponding() {
  static std::chrono::steady_clock::time_point lastAnswer;
  ProcessEventsAtMostEvery(std::chrono::milliseconds(50), lastAnswer,
                           QEventLoop::ExcludeUserInputEvents);
}

void TApplication::Dispatch(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    ShowException(error);
  }
}

void TApplication::ShowException(const std::exception& error) {
  std::string message = error.what();
  // As the framework does: a full stop is added unless the text ends in one (or a
  // character that sorts before it).
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
  QMessageBox box(QMessageBox::Critical, FromSystemText(title_), FromSystemText(message),
                  QMessageBox::Ok);
  box.setDefaultButton(QMessageBox::Ok);
  box.setEscapeButton(QMessageBox::Ok);
  PrepareBox(box, BoxOwner());
  PlaceBox(box);
  box.exec();
}

void AddExitProc(std::function<void()> procedure) { ExitProcs().push_back(std::move(procedure)); }

void Halt(int exitCode) {
  static bool formsDestroyed = false;
  static bool exitProcsRun = false;
  if (!formsDestroyed) {
    formsDestroyed = true;
    Application->DestroyComponents();
  }
  if (!exitProcsRun) {
    exitProcsRun = true;
    auto& procedures = ExitProcs();
    while (!procedures.empty()) {
      auto procedure = std::move(procedures.back());
      procedures.pop_back();
      procedure();
    }
  }
  // Static destructors are skipped: the toolkit is still running on the stack below us.
  std::fflush(nullptr);
  _exit(exitCode);
}

}  // namespace vcl
