// A scripted test double of libunrar.so. It exports the library's seven functions (all but
// RARSetPassword when built with UNRAR_DOUBLE_WITHOUT_SET_PASSWORD) and answers them from
// the archives a test describes, writing every call into one log. The test's own event
// handlers write into the same log, so a test reads back the exact order of library calls
// and events.
//
// Log entries:
//   open NAME                 RAROpenArchive
//   read NAME | read end CODE RARReadHeader: a header, or the code that ends the headers
//   read fails CODE           RARReadHeader: one of first_read_codes
//   skip NAME to DEST         RARProcessFile with RAR_SKIP (DEST is "(null)" for a null path)
//   extract NAME to DEST      RARProcessFile with RAR_EXTRACT
//   volume NAME mode M -> R   a call of the change-volume callback and its answer
//   data SIZE -> R            a call of the process-data callback and its answer
//   set volume callback, set data callback, password TEXT, close
#pragma once

#include <unrar.h>

#include <string>
#include <utility>
#include <vector>

namespace unrar_double {

struct File {
  std::string name;  // more than 260 bytes are cut to the field; 260 leave no terminator
  unsigned flags = 0;
  std::string volume = "disk1.rar";  // the header's ArcName
  int process_code = ERAR_SUCCESS;   // RARProcessFile's answer, for skip and extract alike
  // Answers of RARProcessFile before process_code, one per call; after ERAR_MISSING_PASSWORD
  // and ERAR_BAD_PASSWORD the file stays current, as the library keeps it.
  std::vector<int> first_codes{};
  // Announced while the file is extracted: first the volume changes, then the data blocks.
  // A block may claim more bytes than it holds (at most 4096 are passed).
  std::vector<std::pair<std::string, int>> volume_changes{};  // name, mode
  std::vector<int> blocks{};
};

struct Archive {
  unsigned open_result = ERAR_SUCCESS;
  bool handle_on_failure = true;  // whether a failed open still hands out a handle
  std::string comment{};          // written to the caller's buffer; CmtSize is its length
  unsigned comment_state = 0;
  // Answers of RARReadHeader before the first file's header, one per call (encrypted headers).
  std::vector<int> first_read_codes{};
  std::vector<File> files{};
  int end_code = ERAR_END_ARCHIVE;  // the header read after the last file
};

// What the double saw of the caller's records, for the checks on its working storage.
struct Observed {
  std::vector<unsigned> open_modes;
  std::vector<char*> open_comment_buffers;
  std::vector<unsigned> open_comment_sizes;
  std::vector<const RARHeaderData*> header_records;
  std::vector<char*> header_comment_buffers;
  std::vector<unsigned> header_comment_sizes;
};

// Forgets every archive, the log and the observations.
void Reset();
// Describes the archive that RAROpenArchive finds under `name`; any other name fails to
// open with ERAR_EOPEN and no handle.
void SetArchive(const std::string& name, Archive archive);
void Record(std::string entry);
const std::vector<std::string>& Log();
const Observed& Seen();

}  // namespace unrar_double
