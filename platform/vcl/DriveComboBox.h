// The drive list: a drop-down list, not editable, of the mounted file systems that a user
// counts as drives (a mount point stands for a drive), starting on the one that holds the
// current directory. Linked to a directory list (DirList), a drive picked moves that list to
// the drive's mount point; unlinked, picking a drive changes only this list's selection.
#pragma once

#include <QPointer>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "Controls.h"
#include "MountTable.h"

namespace vcl {

class TDirectoryListBox;

class TDriveComboBox : public TWinControl {
 public:
  // Reads this machine's mount table; a table that cannot be read leaves "/" alone.
  explicit TDriveComboBox(TComponent* owner);

  // Fills the list from a mount table, selecting the drive that holds `currentDirectory`.
  void ReadDrives(const std::vector<TMountPoint>& table,
                  const std::filesystem::path& currentDirectory);

  // The selected drive's mount point.
  const std::string& Drive() const;
  // Selects the drive that holds `path` (a relative one from the current directory), as the
  // user would pick it.
  void SetDrive(std::string_view path);

  // The entries as shown ("/home  [sda3]"), and the selected one; SetItemIndex selects
  // without the consequences of a pick (no OnChange, DirList stays).
  int ItemCount() const { return static_cast<int>(drives_.size()); }
  std::string Items(int index) const { return DriveCaption(drives_.at(index)); }
  int ItemIndex() const;
  void SetItemIndex(int index);

  TDirectoryListBox* DirList() const;
  void SetDirList(TDirectoryListBox* list);

  int ItemHeight() const;
  void SetItemHeight(int height);

  // After the user picked another drive.
  TNotifyEvent OnChange;

  bool SetProperty(std::string_view name, const TPropertyValue& value) override;
  bool BindEvent(std::string_view name, const std::any& handler) override;
  // Finds the DirList that the description named among the owner's components.
  void Loaded() override;

 protected:
  void FontChanged() override;
  void ColorChanged() override;

 private:
  class View;
  View& ComboView() const;
  void Change();

  std::vector<TMountPoint> drives_;
  TDirectoryListBox* dirList_ = nullptr;
  QPointer<QWidget> dirListWidget_;  // tells when the linked list is gone
  std::string dirListName_;
};

}  // namespace vcl
