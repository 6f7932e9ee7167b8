// The directory list: the chosen directory's path from "/" down as open folders, each one
// level deeper than the one above it, then the chosen directory's sub-directories as closed
// folders one level further in (dot-named ones left out, as file managers hide them). A
// double-click or Enter on a row chooses that row's directory.
#pragma once

#include <string>
#include <string_view>

#include "Controls.h"
#include "DirectoryRows.h"

namespace vcl {

class TDirectoryListBox : public TWinControl {
 public:
  // Starts on the process's current directory (on "/" when that cannot be read).
  explicit TDirectoryListBox(TComponent* owner);

  // The chosen directory: absolute, in the file system's own bytes.
  const std::string& Directory() const { return directory_; }
  // Chooses `directory` (a relative one from the current directory) and reads its rows. Where
  // it does not exist, the nearest directory above it that does is chosen. OnChange follows
  // when the chosen directory is another one than before.
  void SetDirectory(std::string_view directory);
  // Reads the chosen directory's sub-directories again, so that ones made or removed
  // meanwhile show, then repaints. A chosen directory that has vanished gives way as in
  // SetDirectory.
  void Update() override;

  // The rows as listed: the folder's name and its full path.
  int ItemCount() const { return static_cast<int>(rows_.rows.size()); }
  const std::string& Items(int index) const { return rows_.rows.at(index).name; }
  std::string GetItemPath(int index) const { return rows_.rows.at(index).path.string(); }
  // The selected row; after every read, the chosen directory's.
  int ItemIndex() const;
  void SetItemIndex(int index);

  int ItemHeight() const;
  void SetItemHeight(int height);

  // After the chosen directory changed.
  TNotifyEvent OnChange;

  bool SetProperty(std::string_view name, const TPropertyValue& value) override;
  bool BindEvent(std::string_view name, const std::any& handler) override;

 protected:
  void FontChanged() override;
  void ColorChanged() override;

 private:
  class View;
  View& ListView() const;
  // Chooses the row's directory: a double-click or Enter on it.
  void OpenItem(int index);
  void ShowRows(TDirectoryRows rows);

  TDirectoryRows rows_;
  std::string directory_;
};

}  // namespace vcl
