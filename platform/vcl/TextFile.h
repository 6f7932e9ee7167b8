// Reading 8-bit text files line by line, by the run-time library's rules:
// - a line ends at a carriage return (13); a line feed (10) right after it belongs to the
//   same line end; a line feed alone is an ordinary character;
// - a Ctrl-Z (26) ends the text: its line ends before it and nothing after it is read;
// - reading past the end yields empty lines without an error;
// - lines have no length limit.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vcl {

class TTextFile {
 public:
  TTextFile() = default;
  ~TTextFile();
  TTextFile(TTextFile&& other) noexcept;
  TTextFile& operator=(TTextFile&& other) noexcept;
  TTextFile(const TTextFile&) = delete;
  TTextFile& operator=(const TTextFile&) = delete;

  // Opens the file for reading, shared with other readers. A folder counts as a file that
  // cannot be opened. On failure returns false and keeps the system error code.
  bool Open(const std::string& path);
  int OpenError() const { return openError_; }
  // A text held in memory, read by the same rules.
  static TTextFile FromMemory(std::string bytes);

  // True at the end of the text (its last byte read, or a Ctrl-Z next). A read error
  // raises EInOutError.
  bool Eof();
  // The next line without its line end; "" past the end. A read error raises EInOutError.
  std::string ReadLn();
  void Close();

 private:
  // Refills the buffer when it is used up; false at the end of the file.
  bool Fill();

  int fd_ = -1;
  int openError_ = 0;
  std::string path_;
  std::vector<char> buffer_;
  std::size_t position_ = 0;
  std::size_t length_ = 0;
  bool atFileEnd_ = false;
};

}  // namespace vcl
