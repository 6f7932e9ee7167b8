// Unnamed files created ahead, on a thread of their own, in the folder that files are being
// written to. Creating a small file's inode is a third of the kernel's work for it, and this
// way it overlaps the writing of the files before it. A file never used vanishes with its
// descriptor, or with the process, so a crash leaves nothing behind.
#pragma once

#include <memory>

namespace unrar {

class UnnamedFileReserve {
 public:
  UnnamedFileReserve();
  ~UnnamedFileReserve();
  UnnamedFileReserve(const UnnamedFileReserve&) = delete;
  UnnamedFileReserve& operator=(const UnnamedFileReserve&) = delete;

  // A writable unnamed file created in `folder` with `mode` (under the umask), or -1 when
  // none is ready; the caller then creates one itself. Files are made ready for the folder
  // and mode asked for last: from the second request for them on.
  int Take(int folder, unsigned mode);
  // Takes over closing `file`, named already in `folder`, where that folder's file system
  // reports nothing at close; false when the caller has to close it and look at the result.
  bool CloseLater(int folder, int file);
  // The folder descriptor given to Take is about to be closed (its number may be reused).
  void Forget();

 private:
  struct State;
  static void StartFiller(State& state);
  static void Retarget(State& state, int folder, unsigned mode);
  static void Fill(State& state);

  std::unique_ptr<State> state_;
};

}  // namespace unrar
