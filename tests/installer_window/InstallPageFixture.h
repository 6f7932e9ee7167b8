// The install pages' tests: the installer window started in a release folder of its own,
// with an archive written by mkrar and extracted by the real libunrar.so.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>

#include "InstallerWindowTest.h"
#include "RarWriter.h"
#include "os/ModuleFileName.h"

class InstallPageTest : public InstallerWindowTest {
 protected:
  void SetUp() override {
    InstallerWindowTest::SetUp();
    std::filesystem::create_directory(target());
  }

  // The archive is looked up beside the executable, the test program here: the description
  // file names it by a path from there into the test's folder.
  void StartUpWithArchive(const std::string& archiveName = "disk1.rar") {
    std::filesystem::path programDirectory =
        std::filesystem::path(os::GetModuleFileName()).parent_path();
    std::string name =
        (std::filesystem::relative(folder.Path(), programDirectory) / archiveName).string();
    StartUp(CrLfLines({"[TITLE]", "Install page test", "[DESCRIPTION]", "[FILENAME]", name}));
  }

  // Writes the archive into the folder; returns its volumes.
  std::vector<std::string> WriteArchive(const std::vector<mkrar::Item>& items,
                                        std::uint64_t volumeSize = 0,
                                        const std::string& name = "disk1.rar") {
    mkrar::Options options;
    options.naming = mkrar::Naming::Old;
    options.volumeSize = volumeSize;
    return mkrar::WriteArchive((folder / name).string(), items, options);
  }

  static mkrar::Item File(std::string name, std::string data) {
    mkrar::Item item;
    item.name = std::move(name);
    item.data = std::move(data);
    return item;
  }

  // Shows the directory page, chooses the target and presses Install.
  void Install() {
    QTest::mouseClick(Form1->Label2->Widget(), Qt::LeftButton, {}, QPoint(4, 4));
    Form1->DirectoryListBox1->SetDirectory(target().string());
    Press(Form1->Button2);
  }

  static void Press(vcl::TControl* button) {
    QTest::mouseClick(button->Widget(), Qt::LeftButton, {}, QPoint(5, 5));
  }

  // Every regular file under the target, by its path there, with its contents.
  std::map<std::string, std::string> Installed() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(target()))
      if (entry.is_regular_file()) {
        std::ifstream in(entry.path(), std::ios::binary);
        files[std::filesystem::relative(entry.path(), target()).string()] = {
            std::istreambuf_iterator<char>(in), {}};
      }
    return files;
  }

  std::filesystem::path target() const { return folder / "target"; }

  // For death tests, whose process ends in the way out, which skips the test's own end:
  // the way out then writes the files in the target to stderr ("installed: a.txt=a ").
  void PrintTheInstalledFilesAtTheEnd() {
    vcl::AddExitProc([this] {
      std::string files;
      for (const auto& [name, contents] : Installed()) files += name + "=" + contents + " ";
      std::fprintf(stderr, "installed: %s\n", files.c_str());
    });
  }
};

// For death tests, whose process ends in the box: answers the next box with Enter and first
// writes it and the page's state to stderr
// ("box Warning: Missing RAR file!; page: Panel1 1, Panel2 0, status ''").
inline void AnswerNextBoxPrintingThePage() {
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    std::fprintf(stderr, "box %s: %s; page: Panel1 %d, Panel2 %d, status '%s'\n",
                 box->windowTitle().toStdString().c_str(), box->text().toStdString().c_str(),
                 Form1->Panel1->Visible(), Form1->Panel2->Visible(),
                 Form1->Statuslabel->Caption().c_str());
    timer->stop();
    QTest::keyClick(box, Qt::Key_Return);
  });
  timer->start();
}
