// The directory page's controls read from a form description, as the installer window
// declares them.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <string>

#include "FormReadFault.h"
#include "vcl/Button.h"
#include "vcl/DirectoryListBox.h"
#include "vcl/DriveComboBox.h"
#include "vcl/Edit.h"
#include "vcl/ExtCtrls.h"
#include "vcl/FormReader.h"
#include "vcl/SysUtils.h"

namespace vcl {
namespace {

// The children give no Ctl3D of their own and should take False from the panel. Edit1 has no text
// and DriveComboBox1 no DirList, which lets the test check the defaults as well. The two OnClick
// names have to match the handlers published by the test.
constexpr const char* kDirectoryPage = R"(object Panel1: TPanel
  Left = 172
  Top = 52
  Width = 210
  Height = 201
  BevelOuter = bvNone
  Color = clBlack
  Ctl3D = False
  object DirectoryListBox1: TDirectoryListBox
    Left = 8
    Top = 24
    Width = 193
    Height = 65
    Color = clWhite
    Font.Color = clBlack
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = []
    ItemHeight = 16
    ParentFont = False
    TabOrder = 0
  end
  object DriveComboBox1: TDriveComboBox
    Left = 8
    Top = 96
    Width = 193
    Height = 19
    Color = clWhite
    Font.Color = clBlack
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = []
    ParentFont = False
    TabOrder = 1
  end
  object Button1: TButton
    Left = 152
    Top = 128
    Width = 49
    Height = 20
    Caption = 'Create'
    TabOrder = 2
    OnClick = Button1Click
  end
  object Edit1: TEdit
    Left = 8
    Top = 128
    Width = 137
    Height = 19
    TabOrder = 3
  end
  object Button2: TButton
    Left = 8
    Top = 160
    Width = 193
    Height = 33
    Caption = 'Install'
    TabOrder = 4
    OnClick = Button2Click
  end
end
)";

// Stands in for the form that owns the handlers; separate counters show which button reached which
// handler.
struct Page {
  void Button1Click(TObject*) { ++creates; }
  void Button2Click(TObject*) { ++installs; }
  int creates = 0;
  int installs = 0;
};

TEST(DirectoryPageForm, CreatesEachControlWithItsProperties) {
  Page page;
  TPublishedSection published;
  // Handlers are published before reading, since a description naming an unpublished one is
  // refused.
  published.Method("Button1Click", &page, &Page::Button1Click);
  published.Method("Button2Click", &page, &Page::Button2Click);
  // The outer object of the description is this panel itself: its properties are applied here and
  // the inner objects become its children. Declared after page, it is destroyed first, so the
  // buttons never outlive the object their handlers point to.
  TPanel root(nullptr);
  ReadComponents(root, published, ParseFormDescription(kDirectoryPage));

  auto* list = dynamic_cast<TDirectoryListBox*>(root.FindComponent("DirectoryListBox1"));
  auto* drives = dynamic_cast<TDriveComboBox*>(root.FindComponent("DriveComboBox1"));
  auto* create = dynamic_cast<TButton*>(root.FindComponent("Button1"));
  auto* edit = dynamic_cast<TEdit*>(root.FindComponent("Edit1"));
  auto* install = dynamic_cast<TButton*>(root.FindComponent("Button2"));
  // dynamic_cast gives null both for a missing component and for one of another class, so this
  // covers both before the pointers are used.
  ASSERT_TRUE(list && drives && create && edit && install);

  EXPECT_EQ(list->Parent(), &root);
  EXPECT_EQ(list->Widget()->geometry(), QRect(8, 24, 193, 65));
  EXPECT_EQ(list->ItemHeight(), 16);
  EXPECT_EQ(list->TabOrder(), 0);
  EXPECT_FALSE(list->Ctl3D()) << "the panel's children draw flat";
  // The description names no directory, so the list is on the current one, as when it is created
  // in code.
  EXPECT_EQ(list->Directory(), std::filesystem::current_path().string());
  // A negative Font.Height gives the character height, so -11 becomes 11 pixels.
  EXPECT_EQ(list->Widget()->font().pixelSize(), 11);

  EXPECT_EQ(drives->Widget()->geometry(), QRect(8, 96, 193, 19));
  EXPECT_EQ(drives->DirList(), nullptr);
  EXPECT_EQ(drives->TabOrder(), 1);

  EXPECT_EQ(static_cast<QPushButton*>(create->Widget())->text(), "Create");
  EXPECT_EQ(install->Widget()->geometry(), QRect(8, 160, 193, 33));
  EXPECT_EQ(edit->Text(), "");
  EXPECT_EQ(edit->TabOrder(), 3);
  EXPECT_FALSE(edit->Ctl3D());

  create->Click();
  install->Click();
  install->Click();
  // Different click counts, one and two, would reveal handlers bound to the wrong buttons.
  EXPECT_EQ(page.creates, 1);
  EXPECT_EQ(page.installs, 2);
}

TEST(DirectoryPageForm, DirListNamesADirectoryListOfTheSameOwner) {
  // The list may come after the drive list that names it.
  TPublishedSection published;
  TPanel root(nullptr);
  // When DirList is read, the list it names does not exist yet. The name therefore has to be kept
  // and resolved after the later object has been created.
  ReadComponents(root, published, ParseFormDescription(R"(object Panel1: TPanel
  object DriveComboBox1: TDriveComboBox
    DirList = DirectoryListBox1
  end
  object DirectoryListBox1: TDirectoryListBox
  end
end
)"));
  auto* drives = dynamic_cast<TDriveComboBox*>(root.FindComponent("DriveComboBox1"));
  ASSERT_NE(drives, nullptr);
  EXPECT_EQ(drives->DirList(), root.FindComponent("DirectoryListBox1"));

  // A name that no component bears must end in a fault that mentions the property, not in a silent
  // null.
  EXPECT_NE(ReadFault(R"(object Panel1: TPanel
  object DriveComboBox1: TDriveComboBox
    DirList = Nowhere
  end
end
)")
                .find("DirList"),
            std::string::npos);
  // ItemHeight takes a number, so a quoted string is refused.
  EXPECT_NE(ReadFault(R"(object Panel1: TPanel
  object DirectoryListBox1: TDirectoryListBox
    ItemHeight = 'tall'
  end
end
)")
                .find("wrong kind"),
            std::string::npos);
}

}  // namespace
}  // namespace vcl
