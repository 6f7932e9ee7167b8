// The window framework the installer is written against, on Qt 6 Widgets.
//
// Provides the names and behaviour of the classic framework that the program uses:
// - components with an owner (Classes.h): TObject with ClassName, TComponent (owned
//   components freed last-created first, a designing flag, published properties and events
//   by name), TStringList (sorted, case-insensitive and locale-aware, no duplicates);
// - controls (Controls.h): TControl on one QWidget each (bounds, Visible, Caption, Font,
//   Color, Cursor, Align, drag mode, click and mouse events, Update), TWinControl (children,
//   alignment, Ctl3D);
// - forms and the application (Forms.h): TForm built from an embedded form description
//   (FormDescription.h, FormReader.h, Published.h), TApplication (CreateForm, Run,
//   ProcessMessages, Terminate, the default title and error box), Halt, the way out;
// - TLabel and TMemo (StdCtrls.h; the memo is a read-only view on a grid of character
//   cells, CellTextView.h, with the line and block characters drawn as shapes, BoxGlyphs.h),
//   TPanel and TImage (ExtCtrls.h), MessageDlg and the boxes' size and place (Dialogs.h);
//   the directory page's TDirectoryListBox, TDriveComboBox, TButton and TEdit have files
//   of their own;
// - windows under a window manager: the frame it will draw is asked for before a window is
//   shown (WindowFrame.h), so forms and boxes are sized and placed by their outer frame;
//   the scale factor is rounded to a whole number (ScaleFactor.h);
// - exceptions and the input/output error texts (SysUtils.h), text-file reading
//   (TextFile.h), 8-bit text for the toolkit (SystemText.h).
//
// Leaves out everything the program does not use: streaming of binary form files, form
// inheritance, actions, docking, hints, the clipboard (but for the memo's Ctrl+C), printing,
// editing in a memo, the Windows message queue. Windows, drawing, fonts and message dispatch are Qt's.
//
// Adding a control class:
// 1. Derive from TControl (a control drawn on its parent) or TWinControl (one that holds
//    others or takes the focus); give the base a new QWidget of your own, which the control
//    frees. The constructor takes the owner: `explicit TButton(TComponent* owner)`.
// 2. Override SetProperty and BindEvent for the published names the class adds (events are
//    std::function types; bind with std::any_cast<TNotifyEvent>(handler)), and pass every
//    other name to the base. Throw EReadError for a value the class cannot take.
// 3. A form that declares a field of the class (`published.Field("Button1", Button1)` in
//    its Publish) can already read it from its description: the class needs no
//    registration. For components without a field, call
//    RegisterComponentClass("TButton", [](TComponent* owner) { return new TButton(owner); })
//    before the form is created. A non-visual component (TRAR) derives from TComponent and
//    works the same way.
//
// Update and ProcessMessages: a control's change reaches Qt at most once per display frame
// (16 ms, RepaintPacer.h). Update paints what is waiting in the window when a frame is due
// and leaves the rest waiting for the next frame; ProcessMessages is
// QCoreApplication::processEvents(), at most once per millisecond (Forms.cpp tells why), which
// paints only what a frame has released. The last
// change is released when its frame comes, with no further call.
#pragma once

#include "Classes.h"
#include "Controls.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "Graphics.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "SystemText.h"
#include "TextFile.h"
