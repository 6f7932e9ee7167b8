// Loading libraries by their Windows names.
#include <gtest/gtest.h>

#include "os/DynamicLibrary.h"

// Only the file name is rewritten: a .dll ending in either case becomes .so, the name is lowered
// and gets a lib prefix. Folders keep their case, so /opt/Release stays, and a name without that
// ending passes through unchanged.
TEST(SharedObjectName, MapsWindowsNamesAndLeavesOthers) {
  const std::pair<const char*, const char*> table[] = {
      {"UnRAR.dll", "libunrar.so"},
      {"midas11.DLL", "libmidas11.so"},
      {"/opt/Release/UnRAR.dll", "/opt/Release/libunrar.so"},
      {"libz.so.1", "libz.so.1"},
      {"/tmp/libunrar.so", "/tmp/libunrar.so"},
      {".dll", "lib.so"},
  };
  for (const auto& [name, mapped] : table) EXPECT_EQ(os::SharedObjectName(name), mapped) << name;
}

TEST(DynamicLibrary, MissingLibraryGivesNoHandle) {
  EXPECT_EQ(os::LoadLibraryA("NoSuchLibrary.dll"), nullptr);
  // A failed load yields a null handle, and both calls must answer it with a failure value.
  EXPECT_EQ(os::GetProcAddress(nullptr, "RAROpenArchive"), nullptr);
  EXPECT_FALSE(os::FreeLibrary(nullptr));
}

TEST(DynamicLibrary, FindsTheFunctionsOfALoadedLibraryAndReleasesIt) {
  const os::HMODULE library = os::LoadLibraryA(DOUBLE_LIBRARY_PATH);
  // Stops the test here, because the lookups below need a real handle.
  ASSERT_NE(library, nullptr) << DOUBLE_LIBRARY_PATH;
  EXPECT_NE(os::GetProcAddress(library, "RAROpenArchive"), nullptr);
  EXPECT_EQ(os::GetProcAddress(library, "RARNoSuchFunction"), nullptr);
  EXPECT_TRUE(os::FreeLibrary(library));
}
